#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class AssetManager;
class HXSmokeSet;
struct GlTexture;

// The textures of smoke: every frame of the smoke types of the game's smoke
// set file turned into an RGBA texture through the game palette, and twenty
// soft round puffs generated from a fixed seed, so that every run makes the
// same ones. Billboards draw them; nothing is made per frame.
//
// The objects in flight share one process-wide set; every aircraft loads a
// set of its own.
class SmokeTextureSet {
public:
    // The puffs load makes: count and side in pixels.
    static constexpr int kPuffCount = 20;
    static constexpr int kPuffSize = 64;
    // The seed of the puffs' random numbers.
    static constexpr uint32_t kPuffSeed = 1337;

    SmokeTextureSet();
    ~SmokeTextureSet();
    SmokeTextureSet(const SmokeTextureSet&) = delete;
    SmokeTextureSet& operator=(const SmokeTextureSet&) = delete;

    // The process-wide set: null until ensureShared made it; ensureShared
    // makes it when there is none and loads it when it is not loaded yet.
    // destroyShared clears and deletes it (at exit).
    static SmokeTextureSet* shared();
    static SmokeTextureSet& ensureShared();
    static void destroyShared();

    // The game palette (its own path, else the bare "PALETTE.IFF"), the smoke
    // set file's frames as textures (none when the file is missing), then
    // the puffs. Does not set `loaded`.
    void load();
    // Appends `count` puffs of size x size pixels: white, their alpha a
    // round cloud of 4 x 4 pixel cells, smaller and fainter from one puff to
    // the next. Nothing when count < 1 or size < 1.
    void makePuffs(int count, int size);
    // Releases every texture (GL texture and texels, once each), the smoke
    // data and the lists.
    void clear();

    // 256 RGBA entries; after load, colour 255 and the key grey (211, 211,
    // 211) are transparent.
    uint8_t palette[256 * 4] = {};
    AssetManager* assetManager;
    uint8_t loaded = 0;
    std::unique_ptr<HXSmokeSet> smokeData;
    // Every texture made from the smoke shapes, in load order.
    std::vector<std::unique_ptr<GlTexture>> allTextures;
    // Per smoke type, in file order, the textures of its frames in order
    // (pointing into allTextures). A frame whose shape has no pixels, or is
    // too large for a texture, has none, so later frames move up.
    std::vector<std::vector<GlTexture*>> shapeSetTextures;
    std::vector<std::unique_ptr<GlTexture>> puffs;
};
