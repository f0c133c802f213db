#include "render/SmokeTextureSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "data/AssetManager.h"
#include "data/HXPalette.h"
#include "data/RLEShape.h"
#include "data/ShapeSet.h"
#include "data/TreArchive.h"
#include "display/GlTexture.h"
#include "display/TextureImage.h"
#include "formats/HXSmokeSet.h"
#include "formats/SpriteFrames.h"

namespace {

std::unique_ptr<SmokeTextureSet> g_shared;

// Uniform numbers in [0, 1) with 24 bits, from the top of each output.
class PuffRandom {
public:
    explicit PuffRandom(uint32_t seed) : engine_(seed) {}
    float next() { return static_cast<float>(engine_() >> 8) * (1.0f / 16777216.0f); }

private:
    std::mt19937 engine_;
};

// The alpha of one cell of puff `e` (0 for the first puff, 1 for the last)
// of radius `radius` cells and strength `strength`, at distance `d` from the
// centre. The cell is inside when it lies within the radius jittered by the
// first random number; inside, a second one decides whether it is a hole,
// which is likelier towards the edge and in later puffs. Levels come in
// thirds: full in the core, 0.6 in the body, 0.35 at the rim.
uint8_t puffCell(PuffRandom& random, float d, float radius, float strength, float e)
{
    const float v = std::max(0.0f, radius + (random.next() - 0.5f) * 0.9f);
    const float w = v - 1.0f;
    const float hole = std::clamp(std::clamp((d - w) / 1.5f, 0.0f, 1.0f) * 0.25f + e * 0.55f, 0.0f, 0.9f);
    if (!(d <= v + 0.25f)) return 0;
    if (hole > random.next()) return 0;
    const float level = d < v - 2.0f ? 1.0f : d < w ? 0.6f : 0.35f;
    const float value = std::round(level * strength * 3.0f) / 3.0f;
    return static_cast<uint8_t>(std::round(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

} // namespace

SmokeTextureSet::SmokeTextureSet() : assetManager(AssetManager::instance()) {}

SmokeTextureSet::~SmokeTextureSet() { clear(); }

SmokeTextureSet* SmokeTextureSet::shared() { return g_shared.get(); }

SmokeTextureSet& SmokeTextureSet::ensureShared()
{
    if (!g_shared) g_shared = std::make_unique<SmokeTextureSet>();
    if (!g_shared->loaded) {
        g_shared->load();
        g_shared->loaded = 1;
    }
    return *g_shared;
}

void SmokeTextureSet::destroyShared()
{
    if (g_shared) g_shared->clear();
    g_shared.reset();
}

void SmokeTextureSet::load()
{
    HXPalette gamePalette;
    gamePalette.loadGamePalette(*assetManager);
    // Colour 255 and the key grey are see-through in every smoke frame.
    const std::vector<uint8_t> framePalette = spriteFramePalette(gamePalette.colors());
    std::memcpy(palette, framePalette.data(), sizeof palette);

    if (const TreEntry* entry = assetManager->getEntryByName("..\\..\\DATA\\OBJECTS\\SMOKESET.IFF")) {
        smokeData = std::make_unique<HXSmokeSet>();
        smokeData->parse(entry->data, entry->size);
        for (const auto& set : smokeData->shapeSets) {
            std::vector<GlTexture*> frames;
            for (size_t i = 0; set && i < set->count(); ++i) {
                std::unique_ptr<GlTexture> frame = spriteFrame(*set->getShape(i), palette, false);
                // A shape whose box has no pixels (or more than a texture
                // takes) makes no texture.
                if (frame->width == 0 || frame->height == 0) continue;
                frames.push_back(frame.get());
                allTextures.push_back(std::move(frame));
            }
            shapeSetTextures.push_back(std::move(frames));
        }
    }
    makePuffs(kPuffCount, kPuffSize);
}

void SmokeTextureSet::makePuffs(int count, int size)
{
    if (count < 1 || size < 1 || static_cast<uint64_t>(size) > TextureImage::kMaxSide) return;
    const int grid = size > 7 ? size / 4 : 1;
    const float centre = grid * 0.5f;
    // Radii in grid cells: 7.36 for the first puff and 2.88 for the last at size 64.
    const float firstRadius = size * 0.46f * 0.25f;
    const float lastRadius = size * 0.18f * 0.25f;
    PuffRandom random(kPuffSeed);
    std::vector<uint8_t> cells(size_t(grid) * size_t(grid));

    for (int k = 0; k < count; ++k) {
        const float e = count < 2 ? 1.0f : static_cast<float>(k) / static_cast<float>(count - 1);
        const float radius = (1.0f - e) * firstRadius + e * lastRadius;
        const float strength = std::clamp(1.0f - 0.7f * e, 0.0f, 1.0f);

        for (int y = 0; y < grid; ++y) {
            for (int x = 0; x < grid; ++x) {
                const float d = std::hypot(x + 0.5f - centre, y + 0.5f - centre);
                cells[size_t(y) * grid + x] = puffCell(random, d, radius, strength, e);
            }
        }

        auto puff = std::make_unique<GlTexture>();
        puff->width = uint64_t(size);
        puff->height = uint64_t(size);
        puff->pixels.resize(size_t(size) * size_t(size) * 4);
        // Later puffs fade: puff k keeps about 1 / (k + 1) of its alpha.
        const unsigned n = static_cast<unsigned>(k) + 1;
        uint8_t* texel = puff->pixels.data();
        for (int py = 0; py < size; ++py) {
            const size_t row = size_t(std::min(py / 4, grid - 1)) * grid;
            for (int px = 0; px < size; ++px, texel += 4) {
                const unsigned alpha = cells[row + std::min(px / 4, grid - 1)];
                texel[0] = texel[1] = texel[2] = 255;
                texel[3] = static_cast<uint8_t>((n / 2 + alpha) / n);
            }
        }
        puffs.push_back(std::move(puff));
    }
}

void SmokeTextureSet::clear()
{
    // Releasing frees each texture's texels together with its GL texture;
    // nothing else frees them.
    for (auto& texture : allTextures)
        if (texture) texture->release();
    for (auto& texture : puffs)
        if (texture) texture->release();
    allTextures.clear();
    puffs.clear();
    shapeSetTextures.clear();
    smokeData.reset();
}
