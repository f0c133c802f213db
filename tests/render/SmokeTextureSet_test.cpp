/*
 * Tests SmokeTextureSet, which makes RGBA puff textures from a fixed seed and turns the frames of
 * a smoke set file into RGBA textures through the game palette. Test data is written into a
 * temporary archive that is mounted as DATA, so load finds the palette and, when present, the
 * smoke file. Frame textures are owned by allTextures and reached per smoke type through the raw
 * pointers in shapeSetTextures. Clearing goes through the registered RendererHooks, which one test
 * replaces to count releases, and a process-wide shared set is made and loaded by ensureShared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "data/AssetManager.h"
#include "display/GlTexture.h"
#include "display/RendererHooks.h"
#include "formats/HXSmokeSet.h"
#include "render/SmokeTextureSet.h"
#include "support/MountedData.h"
#include "support/PaletteWriter.h"
#include "support/RleWriter.h"
#include "support/ShapeChunkWriter.h"
#include "support/SmokeSetWriter.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"

// The smoke textures: the twenty puffs made from the seed 1337, and the
// frames of the smoke set file turned into textures through the palette.

namespace {

using Bytes = std::vector<uint8_t>;

// 64-bit FNV-1a over every pixel byte of every texture in order, so any changed byte or texture
// order changes the result.
uint64_t fnv1a(const std::vector<std::unique_ptr<GlTexture>>& textures)
{
    uint64_t h = 1469598103934665603ull;
    for (const auto& t : textures)
        for (uint8_t b : t->pixels) h = (h ^ b) * 1099511628211ull;
    return h;
}

// Pixels are 4 bytes, with alpha at offset 3: (32, 32) in a 64-wide texture is byte (32 · 64 + 32)
// · 4 + 3 = 8323.
uint8_t alphaAt(const GlTexture& t, uint64_t x, uint64_t y) { return t.pixels[(y * t.width + x) * 4 + 3]; }

uint8_t maxAlpha(const GlTexture& t)
{
    uint8_t most = 0;
    // Starting at 3 and stepping by 4 visits just the alpha bytes.
    for (size_t i = 3; i < t.pixels.size(); i += 4) most = std::max(most, t.pixels[i]);
    return most;
}

// A palette of 8-bit entries: entry i is (i, 255 - i, i * 7 mod 256), entry
// 7 the key grey (211, 211, 211), all opaque.
Bytes gamePalette()
{
    // Entry 7 is overwritten so that the key grey is present in the palette load reads.
    Bytes triples = vftest::PaletteWriter::ramp8();
    triples[7 * 3] = triples[7 * 3 + 1] = triples[7 * 3 + 2] = 211;
    return vftest::PaletteWriter().cmap(triples).palForm();
}

// Mounts one archive holding the given files.
void mount(const vftest::TempDir& dir, const std::vector<std::pair<std::string, Bytes>>& files)
{
    // Each path is stored as given, so tests use the exact paths load looks up.
    vftest::TreWriter tre;
    for (const auto& [path, bytes] : files) tre.file(path, bytes);
    vftest::mountArchive(dir, tre, "DATA");
}

const char* const kPalettePath = "..\\..\\DATA\\PALETTE\\PALETTE.IFF";
const char* const kSmokePath = "..\\..\\DATA\\OBJECTS\\SMOKESET.IFF";

} // namespace

TEST(SmokeTextureSet, PuffsAreTheSameFromRunToRun)
{
    SmokeTextureSet a;
    SmokeTextureSet b;
    a.makePuffs(20, 64);
    // Two separate sets must produce identical pixels, so the puffs depend on nothing but the
    // seed.
    b.makePuffs(20, 64);
    ASSERT_EQ(a.puffs.size(), 20u);
    ASSERT_EQ(b.puffs.size(), 20u);
    for (size_t k = 0; k < 20; ++k) {
        EXPECT_EQ(a.puffs[k]->width, 64u);
        EXPECT_EQ(a.puffs[k]->height, 64u);
        EXPECT_EQ(a.puffs[k]->pixels, b.puffs[k]->pixels) << k;
        // Making puffs uploads nothing.
        EXPECT_EQ(a.puffs[k]->billboardUploaded, 0);
    }
    // The seed's output as first recorded: a change in the generator, the
    // draw order or the arithmetic shows here.
    EXPECT_EQ(fnv1a(a.puffs), 0xc0687d9a24f88f43ull) << std::hex << fnv1a(a.puffs);
}

TEST(SmokeTextureSet, FirstPuffIsWhiteInThirdsAndSolidInTheMiddle)
{
    SmokeTextureSet set;
    set.makePuffs(20, 64);
    const GlTexture& first = *set.puffs[0];
    std::set<uint8_t> alphas;
    for (size_t i = 0; i < first.pixels.size(); i += 4) {
        EXPECT_EQ(first.pixels[i], 255);
        EXPECT_EQ(first.pixels[i + 1], 255);
        EXPECT_EQ(first.pixels[i + 2], 255);
        alphas.insert(first.pixels[i + 3]);
    }
    // Only four alpha levels appear, the thirds of 255.
    for (uint8_t a : alphas) EXPECT_TRUE(a == 0 || a == 85 || a == 170 || a == 255) << int(a);
    EXPECT_EQ(alphaAt(first, 32, 32), 255);
    EXPECT_EQ(alphaAt(first, 0, 0), 0);
    // Cells of 4 x 4 pixels.
    for (uint64_t y = 0; y < 64; ++y)
        for (uint64_t x = 0; x < 64; ++x) ASSERT_EQ(alphaAt(first, x, y), alphaAt(first, x / 4 * 4, y / 4 * 4));
    // The recorded histogram of the first puff's cells (empty, rim, body,
    // core): about the areas of its rings, the rim thinned by holes.
    std::vector<int> cells(4);
    for (uint64_t y = 0; y < 64; y += 4)
        for (uint64_t x = 0; x < 64; x += 4) ++cells[alphaAt(first, x, y) / 85];
    EXPECT_EQ(cells, (std::vector<int>{80, 47, 38, 91}));
}

TEST(SmokeTextureSet, LaterPuffsAreSmallerAndFainter)
{
    SmokeTextureSet set;
    set.makePuffs(20, 64);
    // The last puff: strength 0.3 gives the level 1/3 (85) at most, faded to
    // (10 + 85) / 20.
    EXPECT_EQ(maxAlpha(*set.puffs[19]), 4);
    const auto covered = [](const GlTexture& t) {
        size_t n = 0;
        for (size_t i = 3; i < t.pixels.size(); i += 4) n += t.pixels[i] != 0;
        return n;
    };
    EXPECT_GT(covered(*set.puffs[0]), covered(*set.puffs[19]));
    // Each puff's peak alpha is never above the one before it.
    for (size_t k = 1; k < 20; ++k) EXPECT_LE(maxAlpha(*set.puffs[k]), maxAlpha(*set.puffs[k - 1])) << k;
}

TEST(SmokeTextureSet, PuffSizesAndCounts)
{
    // Below 8 pixels the grid is one cell: every pixel alike.
    SmokeTextureSet small;
    // With a side of 7 every pixel shares one cell, so every alpha equals the first.
    small.makePuffs(3, 7);
    ASSERT_EQ(small.puffs.size(), 3u);
    for (const auto& puff : small.puffs) {
        // 7 · 7 pixels at 4 bytes each is 196 bytes.
        ASSERT_EQ(puff->pixels.size(), 7u * 7 * 4);
        for (size_t i = 3; i < puff->pixels.size(); i += 4) EXPECT_EQ(puff->pixels[i], puff->pixels[3]);
    }
    // A single puff is the last kind (e = 1).
    SmokeTextureSet one;
    one.makePuffs(1, 64);
    ASSERT_EQ(one.puffs.size(), 1u);
    EXPECT_LE(maxAlpha(*one.puffs[0]), 85);

    SmokeTextureSet none;
    none.makePuffs(0, 64);
    // None of these calls adds a puff: no count, a negative count, no size, a negative size, or a
    // size too large.
    none.makePuffs(-3, 64);
    none.makePuffs(5, 0);
    none.makePuffs(5, -1);
    none.makePuffs(1, 1 << 20);  // no texture is that large
    EXPECT_TRUE(none.puffs.empty());
}

TEST(SmokeTextureSet, LoadWithoutSmokeFileMakesOnlyPuffs)
{
    vftest::TempDir dir;
    mount(dir, {{kPalettePath, gamePalette()}});
    SmokeTextureSet set;
    set.load();
    EXPECT_EQ(set.smokeData, nullptr);
    EXPECT_TRUE(set.allTextures.empty());
    EXPECT_TRUE(set.shapeSetTextures.empty());
    EXPECT_EQ(set.puffs.size(), 20u);
    // Calling load directly leaves loaded at 0; ensureShared is the path that sets it.
    EXPECT_EQ(set.loaded, 0);
    // The palette as read, with 255 and the key grey see-through.
    EXPECT_EQ(set.palette[10 * 4], 10);
    EXPECT_EQ(set.palette[10 * 4 + 1], 245);
    EXPECT_EQ(set.palette[10 * 4 + 3], 255);
    EXPECT_EQ(set.palette[7 * 4 + 3], 0);
    EXPECT_EQ(set.palette[255 * 4 + 3], 0);
}

TEST(SmokeTextureSet, LoadTurnsEveryFrameIntoATexture)
{
    vftest::TempDir dir;
    // Type 0: one frame of 3 x 2 pixels: colour 10, the key grey 7,
    // transparent 255, colour 20, 10, 7. Type 1: two plain frames.
    vftest::RleImage frame = vftest::RleImage::filled(3, 2, 10);
    frame.set(1, 0, 7);
    frame.set(2, 0, 255);
    frame.set(0, 1, 20);
    frame.set(2, 1, 7);
    // One type with the hand-built frame, one with two plain pictures of 2 × 3 and 4 × 1.
    const Bytes smoke = vftest::smokefile::smokeFile(
        {vftest::smokefile::typeBody({frame}),
         vftest::smokefile::typeBody({vftest::shapechunk::picture(2, 3, 30), vftest::shapechunk::picture(4, 1, 31)})});
    mount(dir, {{kPalettePath, gamePalette()}, {kSmokePath, smoke}});
    SmokeTextureSet set;
    set.load();
    ASSERT_NE(set.smokeData, nullptr);
    ASSERT_EQ(set.shapeSetTextures.size(), 2u);
    ASSERT_EQ(set.shapeSetTextures[0].size(), 1u);
    ASSERT_EQ(set.shapeSetTextures[1].size(), 2u);
    ASSERT_EQ(set.allTextures.size(), 3u);
    // The per-type lists point into allTextures in file order: type 0's frame is index 0 and type
    // 1's second frame index 2.
    EXPECT_EQ(set.shapeSetTextures[0][0], set.allTextures[0].get());
    EXPECT_EQ(set.shapeSetTextures[1][1], set.allTextures[2].get());
    EXPECT_EQ(set.puffs.size(), 20u);

    const GlTexture& t = *set.shapeSetTextures[0][0];
    ASSERT_EQ(t.width, 3u);
    ASSERT_EQ(t.height, 2u);
    // Colour 20 becomes (20, 235, 140); 255 becomes (255, 0, 249) since 255 · 7 = 1785 and 1785
    // mod 256 = 249; the key grey keeps its RGB but gets alpha 0.
    const Bytes expected = {
        10, 245, 70, 255,  211, 211, 211, 0,  255, 0, 249, 0,  // 10, key grey, 255
        20, 235, 140, 255, 10, 245, 70, 255,  211, 211, 211, 0,
    };
    EXPECT_EQ(t.pixels, expected);
    EXPECT_EQ(set.shapeSetTextures[1][0]->width, 2u);
    EXPECT_EQ(set.shapeSetTextures[1][0]->height, 3u);
    EXPECT_EQ(set.shapeSetTextures[1][1]->width, 4u);
}

TEST(SmokeTextureSet, ShapesWithoutPixelsMakeNoTexture)
{
    vftest::TempDir dir;
    const Bytes good = vftest::encodeRleShape(vftest::RleImage::filled(2, 2, 12));
    const Bytes empty = vftest::RleWriter().header(-1, 0, 0, -1).end().take();      // 0 x 0
    const Bytes negative = vftest::RleWriter().header(-9, 0, 0, -9).end().take();   // -8 x -8
    const Bytes huge = vftest::RleWriter().header(30000, 30000, 30000, 30000).end().take();
    const Bytes smoke =
        vftest::smokefile::smokeFile({vftest::smokefile::typeBodyOfShapes({empty, good, negative, huge, good})});
    mount(dir, {{kPalettePath, gamePalette()}, {kSmokePath, smoke}});
    SmokeTextureSet set;
    set.load();
    ASSERT_EQ(set.shapeSetTextures.size(), 1u);
    // Only the two good shapes become textures, and they sit next to each other in the list.
    EXPECT_EQ(set.shapeSetTextures[0].size(), 2u);
    for (const GlTexture* t : set.shapeSetTextures[0]) {
        EXPECT_EQ(t->width, 2u);
        EXPECT_EQ(t->pixels.size(), 2u * 2 * 4);
    }
}

TEST(SmokeTextureSet, ClearReleasesEachTextureOnce)
{
    vftest::TempDir dir;
    mount(dir, {{kPalettePath, gamePalette()}, {kSmokePath, vftest::smokefile::smokeFileOf(2)}});
    std::vector<uint32_t> deleted;
    RendererHooks& hooks = RendererHooks::registered();
    // The hooks are process-wide, so the old ones are saved and restored at the end.
    const RendererHooks saved = hooks;
    hooks.remove = [&](GlTexture& t) { deleted.push_back(t.glTexture); };
    {
        SmokeTextureSet set;
        set.load();
        ASSERT_EQ(set.allTextures.size(), 3u);
        // As if drawn: each texture has a GL texture of its own.
        uint32_t name = 100;
        // Distinct names from 100 up make a second release of any texture show as a duplicate: 3
        // frames plus 20 puffs give 23.
        for (auto& t : set.allTextures) t->glTexture = name++;
        for (auto& t : set.puffs) t->glTexture = name++;
        set.clear();
        EXPECT_TRUE(set.allTextures.empty());
        EXPECT_TRUE(set.shapeSetTextures.empty());
        EXPECT_TRUE(set.puffs.empty());
        EXPECT_EQ(set.smokeData, nullptr);
        ASSERT_EQ(deleted.size(), 23u);
        std::sort(deleted.begin(), deleted.end());
        // After sorting, adjacent_find reaching the end means no name was released twice.
        EXPECT_EQ(std::adjacent_find(deleted.begin(), deleted.end()), deleted.end());
        // Clearing again, and destroying, release nothing more.
        set.clear();
    }
    // Neither the second clear nor the destructor released anything more.
    EXPECT_EQ(deleted.size(), 23u);
    hooks = saved;
}

TEST(SmokeTextureSet, SharedSetIsMadeAndLoadedOnce)
{
    vftest::TempDir dir;
    mount(dir, {{kPalettePath, gamePalette()}, {kSmokePath, vftest::smokefile::smokeFileOf(1)}});
    // The shared set must not exist yet.
    EXPECT_EQ(SmokeTextureSet::shared(), nullptr);
    SmokeTextureSet& first = SmokeTextureSet::ensureShared();
    EXPECT_EQ(first.loaded, 1);
    EXPECT_EQ(first.puffs.size(), 20u);
    EXPECT_EQ(first.allTextures.size(), 1u);
    SmokeTextureSet& second = SmokeTextureSet::ensureShared();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.puffs.size(), 20u);
    EXPECT_EQ(SmokeTextureSet::shared(), &first);
    SmokeTextureSet::destroyShared();
    EXPECT_EQ(SmokeTextureSet::shared(), nullptr);
    // A second destroy with no shared set is allowed.
    SmokeTextureSet::destroyShared();
}
