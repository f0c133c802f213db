#pragma once
#include "data/IffChunk.h"
#include "data/PakArchive.h"
#include "formats/OwnedShapeSet.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class AssetManager;
class RLEShape;
class ShapeSet;

// A conversation background: its layers back to front, each with the palette
// range it is drawn with. A layer palette points at a range inside a palette
// archive's entry; its size is kept beside it, so that reading the range never
// runs past the entry.
struct ConvLocation {
    std::vector<RLEShape*> layers;
    std::vector<const uint8_t*> layerPalettes;
    std::vector<size_t> layerPaletteSizes;
    std::string name;
};

// A talking head.
struct ConvFace {
    std::string name;
    ShapeSet* shapes = nullptr;
};

// A standing character with its palette and position on screen.
struct ConvFigure {
    std::string name;
    ShapeSet* shapes = nullptr;
    uint64_t paletteId = 0;
    uint16_t x = 0;
    uint16_t y = 0;
};

// A face's palette entry in "CONVPALS.PAK".
struct ConvFacePalette {
    std::string name;
    uint8_t paletteId = 0;
};

// The process-wide store of the art that conversations and animations are
// drawn from: the conversation and option shape and palette archives, and
// the location, face and figure records named in "CONVDATA.IFF". The store
// owns the records it holds, with their shape sets and layers.
class ConvAssetManager {
public:
    // The process-wide store, created on first use; never null.
    static ConvAssetManager* instance();
    static void destroyInstance();

    ConvAssetManager();
    ~ConvAssetManager();
    ConvAssetManager(const ConvAssetManager&) = delete;
    ConvAssetManager& operator=(const ConvAssetManager&) = delete;

    // Once per process: opens the four archives through the asset manager's
    // paths (a missing archive leaves its part of the store empty), then reads
    // "CONVDATA.IFF".
    void init();

    bool isInitialised() const { return initialised; }

    // Reads the records of a CONVDATA file whose bytes the caller owns (the
    // archives it names must be open already). Every damage is survived: a
    // record that names nothing usable gets blank pictures.
    void parseConvData(const IffChunk& chunk);

    // Lookups by name (byte for byte). None returns null: a name the store
    // does not know is reported once and answered with a shared dummy record,
    // which grows by one blank layer or gets a fresh blank set per miss.
    ConvLocation* getLocation(std::string name);
    ConvFace* getFace(std::string name);
    // 0 for a name without a face palette record (no message).
    uint8_t getFacePalette(std::string name);
    ConvFigure* getFigure(std::string name);

    PakArchive optShapes;
    PakArchive optPalettes;
    ConvLocation* currentLocation = nullptr;
    AssetManager* assets = nullptr;
    std::unordered_map<std::string, ConvFace*> faces;
    std::unordered_map<std::string, ConvFacePalette> facePalettes;
    std::unordered_map<std::string, ConvLocation*> locations;
    std::unordered_map<std::string, ConvFigure*> figures;
    PakArchive convShapes;
    PakArchive convPalettes;

    // The range of a location made for a missing name: no colours at all.
    static const uint8_t kEmptyPaletteRange[4];

private:
    void openArchive(PakArchive& archive, const std::string& path, const char* name);

    void readBackground(const IffChunk& chunk);
    void readBackgroundInfo(const uint8_t* data, size_t size);
    void readBackgroundLayers(const IffChunk& chunk);
    void addLocationLayer(uint8_t source, uint8_t pictureIndex, uint8_t paletteIndex);
    RLEShape* readLayerPicture(const PakEntry& entry, uint8_t pictureIndex);
    void readFace(const uint8_t* data, size_t size);
    void readFigure(const uint8_t* data, size_t size);
    void readFigurePalette(const uint8_t* data, size_t size);
    void readFacePalette(const uint8_t* data, size_t size);

    // Records, sets and shapes this store made; dummies included.
    RLEShape* keepShape(RLEShape* shape);
    ShapeSet* keepSet(OwnedShapeSet set);
    ShapeSet* blankSet();

    std::vector<std::unique_ptr<ConvLocation>> ownedLocations;
    std::vector<std::unique_ptr<ConvFace>> ownedFaces;
    std::vector<std::unique_ptr<ConvFigure>> ownedFigures;
    std::vector<OwnedShapeSet> ownedSets;
    std::vector<std::unique_ptr<RLEShape>> ownedShapes;
    // Exploded entries of the nested archives the pictures were read from:
    // the shapes point into them.
    std::vector<std::unique_ptr<uint8_t[]>> nestedBlocks;

    ConvLocation dummyLocation;
    ConvFace dummyFace;
    ConvFigure dummyFigure;

    bool initialised = false;
};
