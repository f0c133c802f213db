#pragma once
#include "formats/AreaCloud.h"
#include "formats/AreaMesh.h"
#include "formats/AreaObject.h"
#include "formats/BorderTriangle.h"
#include "formats/TerrainBlock.h"
#include "formats/TexturePack.h"

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AssetManager;
class PakArchive;
class SceneRenderer;
class TextureImage;
struct PakEntry;

// The terrain of one area of the world: 18 x 18 blocks of 20 km covering x and
// z from -180000 to +180000 m, each at three detail levels, with the area's
// object placements, overlay meshes, border skirt, clouds and texture packs.
// Read once from the area's PAK file when a mission loads; then read-only, and
// asked for the ground height by everything that flies or drives.
//
// The blocks live inside the object (about 12 MB), so an area is always made
// with new.
class HXArea {
public:
    static constexpr int kBlocksPerSide = 18;
    static constexpr int kBlockCount = kBlocksPerSide * kBlocksPerSide;
    static constexpr int kLevelCount = 3;
    static constexpr float kBlockSize = 20000.0f;
    static constexpr float kHalfExtent = 180000.0f;
    // Metres added to every height the ground queries return.
    static constexpr float kGroundClearance = 5.0f;

    HXArea();
    ~HXArea();
    HXArea(const HXArea&) = delete;
    HXArea& operator=(const HXArea&) = delete;

    // Reads the area file of that bare name through the asset manager's file
    // cache. Names that are not bare (separators, "..", a drive) are not found.
    void load(const char* name);
    void parse(const char* name, const uint8_t* data, size_t size);

    // Terrain height under a world point, 0 outside the blocks that were read.
    float groundHeight(float x, float z) const;
    float blockHeight(int block, float x, float z) const;
    // Texture by global index: the first pack's images, then the second's.
    TextureImage* texture(size_t index) const;

    void readHeader(const PakEntry& entry);
    void readBlocks(int level, const PakEntry& entry, int side);
    // Appends the placements of the area file's placement entry to objects.
    void readObjects();
    // Appends one overlay mesh (nothing for an empty entry).
    void readMesh(const PakEntry& entry);
    // The skirt from the level-0 edge vertices out to height 0 at +-720000 m;
    // none while an edge block is unread.
    void buildBorderMesh();
    void generateClouds(unsigned count, float baseAltitude);

    // Palette index of the first colour of a terrain type's band; -1 for a
    // type that has none.
    static int colorBandBase(uint8_t type);

    static constexpr float kBorderExtent = 720000.0f;
    static constexpr unsigned kMaxClouds = 500;
    static constexpr float kCloudBaseAltitude = 15000.0f;

    std::vector<AreaObject> objects;
    std::vector<AreaMesh> meshes;
    std::vector<AreaCloud> clouds;
    float blockAverages[kBlockCount] = {};
    // No ground query answers more than this: the highest vertex read at
    // level 0 (the query's level) with the clearance, at least 0. Until the
    // blocks are read, no bound at all.
    float highestGround = FLT_MAX;
    AssetManager* assetManager = nullptr;
    SceneRenderer* renderer = nullptr;
    // Element 0: "TXMPACK.PAK", element 1: "ACCPACK.PAK"; null for a pack
    // the data does not hold.
    std::vector<std::unique_ptr<TexturePack>> texturePacks;
    std::unique_ptr<PakArchive> archive;
    TerrainBlock blocks[kLevelCount][kBlockCount];
    char name[16] = {};
    std::vector<BorderTriangle> borderTriangles;

private:
    void readTexturePack(const std::string& path, const char* archiveName);
    void readBlockAverages(const PakEntry& entry);
};
