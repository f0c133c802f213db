#pragma once
#include "data/PakArchive.h"

#include <memory>
#include <string>
#include <unordered_map>

class AssetManager;
class RLEShape;
class ShapeSet;

// A conversation background: its layers back to front, each with the palette
// range it is drawn with.
struct ConvLocation {
    std::vector<RLEShape*> layers;
    std::vector<const uint8_t*> layerPalettes;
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
// the location, face and figure records named in "CONVDATA.IFF".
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
    // paths; a missing archive leaves its part of the store empty.
    void init();

    bool isInitialised() const { return initialised; }

    // The face of that name; never null. A name the store does not know is
    // reported once and answered with the shared dummy face, which gets a
    // fresh set of one blank shape.
    ConvFace* getFace(const std::string& name);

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

private:
    void openArchive(PakArchive& archive, const std::string& path, const char* name);

    bool initialised = false;
};
