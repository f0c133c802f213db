/*
 * Tests TextureImage's conversion of 8-bit indices through a 1024-byte RGBA palette into
 * GlTexture::pixels without a GL context. It also tests the free helpers used with it: the
 * transparent-texel bleed, palette range reading, six-bit scaling and key-colour skipping.
 * paletteWith builds palettes and texel reads results back. The bleed is checked on random images
 * against referenceBleed, a literal pass-by-pass version. Some tests touch process-wide state: one
 * resets RendererHooks::registered(), and another installs GameHooks and expects the SceneRenderer
 * singleton still uninitialised.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "data/ByteStream.h"
#include "display/RendererHooks.h"
#include "display/TextureImage.h"
#include "game/GameHooks.h"
#include "render/SceneRenderer.h"
#include "support/OutputCapture.h"

namespace {

using Rgba = std::array<uint8_t, 4>;

// Entries not listed stay 0, 0, 0, 0, which is transparent black.
std::vector<uint8_t> paletteWith(std::initializer_list<std::pair<int, Rgba>> entries)
{
    std::vector<uint8_t> p(1024, 0);
    for (const auto& [index, rgba] : entries) std::memcpy(p.data() + index * 4, rgba.data(), 4);
    return p;
}

// Texel i of the converted buffer, four bytes per texel.
Rgba texel(const GlTexture& t, size_t i)
{
    return {t.pixels[i * 4], t.pixels[i * 4 + 1], t.pixels[i * 4 + 2], t.pixels[i * 4 + 3]};
}

// The bleed as written down: `passes` passes, each over the previous result.
void referenceBleed(std::vector<uint8_t>& px, size_t w, size_t h, int passes)
{
    // Each pass reads from the snapshot `in`, so a texel filled earlier in a pass does not feed
    // its neighbours during that same pass. Only alpha-0 texels change, and only their RGB, so the
    // set of opaque texels never grows. That means every pass after the first repeats the first
    // one's result. The opaque texels among the eight neighbours are averaged with integer
    // division; when there are none, the texel is left as it was.
    for (int p = 0; p < passes; ++p) {
        const std::vector<uint8_t> in = px;
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x) {
                const size_t at = (y * w + x) * 4;
                if (in[at + 3] != 0) continue;
                int sum[3] = {0, 0, 0}, n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const long nx = long(x) + dx, ny = long(y) + dy;
                        if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= long(w) || ny >= long(h)) continue;
                        const size_t q = (ny * w + nx) * 4;
                        if (in[q + 3] == 0) continue;
                        for (int c = 0; c < 3; ++c) sum[c] += in[q + c];
                        ++n;
                    }
                if (n)
                    for (int c = 0; c < 3; ++c) px[at + c] = static_cast<uint8_t>(sum[c] / n);
            }
    }
}

} // namespace

TEST(TextureImage, ConvertsThroughThePaletteAndBleedsInMode1)
{
    // Entry 255 is transparent with its own colour; entry 7 is opaque red.
    const auto palette = paletteWith({{255, {9, 8, 7, 0}}, {7, {255, 0, 0, 255}}});
    const uint8_t pixels[4] = {255, 7, 7, 7};
    struct Case {
        int mode;
        Rgba first;
    };
    // In mode 1, texel 0 keeps alpha 0 but takes the average of its three red neighbours, (255, 0,
    // 0). In mode 0 it keeps its palette colour (9, 8, 7).
    const Case cases[] = {{1, {255, 0, 0, 0}}, {0, {9, 8, 7, 0}}};
    for (const Case& c : cases) {
        TextureImage image;
        ASSERT_TRUE(image.create("TEXTURE12", 2, 2, c.mode));
        // The name is held in 8 bytes, so "TEXTURE12" comes back as its first eight characters.
        EXPECT_EQ(std::string(image.name, 8), "TEXTURE1");
        image.palette = palette.data();
        image.setPixels(pixels, 4);
        const GlTexture& t = image.texture();
        EXPECT_EQ(texel(t, 0), c.first) << "mode " << c.mode;
        for (size_t i = 1; i < 4; ++i) EXPECT_EQ(texel(t, i), (Rgba{255, 0, 0, 255}));
        EXPECT_EQ(std::string(t.name), "TEXTURE1");
        // texture() converted the pixels, and after that the image no longer reports itself dirty.
        EXPECT_FALSE(image.isDirty());
    }
}

TEST(TextureImage, BleedReachesOnlyTexelsTouchingAnOpaqueOne)
{
    // 4x1: opaque blue, then three transparent texels of their own colours.
    std::vector<uint8_t> px = {0, 0, 200, 255, 1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 0};
    // Texel 1 touches opaque blue and takes its colour, with alpha still 0. Texel 2 sees only
    // texel 1, still transparent, and texel 3, so it stays as it was even after 8 passes.
    bleedTransparentTexels(px.data(), 4, 1, 8);
    const std::vector<uint8_t> expected = {0, 0, 200, 255, 0, 0, 200, 0, 2, 2, 2, 0, 3, 3, 3, 0};
    EXPECT_EQ(px, expected);

    // Averages round toward zero over the opaque neighbours only.
    std::vector<uint8_t> avg = {10, 0, 0, 255, 0, 0, 0, 0, 21, 0, 0, 255};
    // (10 + 21) / 2 = 15.5, stored as 15. The middle texel is the one checked.
    bleedTransparentTexels(avg.data(), 3, 1, 1);
    EXPECT_EQ(avg[4], 15);

    // Nothing happens without texels, with an empty size or no pass.
    bleedTransparentTexels(nullptr, 4, 4, 8);
    std::vector<uint8_t> same = px;
    bleedTransparentTexels(same.data(), 4, 0, 8);
    bleedTransparentTexels(same.data(), 4, 1, 0);
    EXPECT_EQ(same, px);
}

TEST(TextureImage, AnyNumberOfBleedPassesEqualsTheLiteralPasses)
{
    std::mt19937 rng(3);
    for (int n = 0; n < 50; ++n) {
        // The seed is fixed, so every run checks the same 50 images of 1 to 9 texels per side,
        // about a third of their texels opaque.
        const size_t w = 1 + rng() % 9, h = 1 + rng() % 9;
        std::vector<uint8_t> px(w * h * 4);
        for (auto& b : px) b = static_cast<uint8_t>(rng());
        for (size_t i = 0; i < w * h; ++i) px[i * 4 + 3] = (rng() % 3 == 0) ? 255 : 0;
        for (int passes : {1, 2, 8}) {
            std::vector<uint8_t> ours = px, ref = px;
            bleedTransparentTexels(ours.data(), w, h, passes);
            referenceBleed(ref, w, h, passes);
            ASSERT_EQ(ours, ref) << w << "x" << h << " passes " << passes;
        }
    }
}

TEST(TextureImage, AnimationShowsEveryTenthUpdate)
{
    std::vector<uint8_t> palette(1024, 0);
    // The red channel equals the index, so pixels[0] tells which frame is shown.
    for (int i = 0; i < 256; ++i) {
        palette[i * 4] = static_cast<uint8_t>(i);
        palette[i * 4 + 3] = 255;
    }
    TextureImage image;
    image.create("ANIM", 1, 1, 0);
    image.palette = palette.data();
    const uint8_t frames[3] = {10, 11, 12};
    image.replaceData(frames, 3);
    image.frameCount = 3;
    GlTexture& t = image.texture();
    std::vector<int> shown = {t.pixels[0]};
    for (int round = 0; round < 4; ++round) {
        // The first ten updates still show frame 0 (index 10). Each further ten advance one frame,
        // and the fourth ten wrap back to frame 0.
        for (int i = 0; i < 10; ++i) image.updateAnimation();
        shown.push_back(t.pixels[0]);
    }
    EXPECT_EQ(shown, (std::vector<int>{10, 10, 11, 12, 10}));
}

TEST(TextureImage, FramesMissingFromTheDataAreSkipped)
{
    std::vector<uint8_t> palette(1024, 0);
    for (int i = 0; i < 256; ++i) {
        palette[i * 4] = static_cast<uint8_t>(i);
        palette[i * 4 + 3] = 255;
    }
    TextureImage image;
    image.create("ANIM", 2, 2, 1);
    image.palette = palette.data();
    // Two whole frames and half of a third; the file claims 5.
    std::vector<uint8_t> data = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3};
    // A 2x2 image in mode 1 takes 4 bytes per frame; every palette entry is opaque, so the bleed
    // changes nothing.
    image.replaceData(data.data(), data.size());
    image.frameCount = 5;
    // Converts frame 0 before the updates start, which gives the texture its first contents.
    GlTexture& t = image.texture();
    std::vector<int> shown;
    for (int step = 0; step < 10; ++step) {
        for (int i = 0; i < 10; ++i) image.updateAnimation();
        shown.push_back(t.pixels[0]);
    }
    // Frames 0 and 1 show; frames 2 to 4 are skipped, leaving the last shown.
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 2, 2, 2, 1, 2, 2, 2, 2}));
}

TEST(TextureImage, SizesAreBoundedAndShortDataIsCopiedAsFarAsItGoes)
{
    TextureImage huge;
    // 70000 squared texels are refused, and the image stays empty: width 0, no pixel bytes,
    // nothing to convert.
    EXPECT_FALSE(huge.create("HUGE", 70000, 70000, 0));
    EXPECT_EQ(huge.width, 0u);
    EXPECT_EQ(huge.pixelSize(), 0u);
    EXPECT_TRUE(huge.texture().pixels.empty());
    TextureImage wide;
    EXPECT_FALSE(wide.create("WIDE", TextureImage::kMaxSide + 1, 1, 0));
    TextureImage tooMany;
    // Each refused create returns false.
    EXPECT_FALSE(tooMany.create("MANY", 4096, 4096, 0));

    TextureImage image;
    ASSERT_TRUE(image.create("SHORT", 4, 2, 0));
    const std::vector<uint8_t> fill(8, 5);
    // The 4x2 image is filled with eight 5s first, so the next, shorter call shows what it leaves
    // alone.
    image.setPixels(fill.data(), fill.size());
    const uint8_t three[3] = {1, 2, 3};
    // Copies only the 3 given bytes; the last five keep their 5s, so the pixel buffer keeps its
    // full 8 bytes.
    image.setPixels(three, 3);
    EXPECT_EQ(std::vector<uint8_t>(image.pixels(), image.pixels() + 8),
              (std::vector<uint8_t>{1, 2, 3, 5, 5, 5, 5, 5}));

    // Fewer indices than texels: the rest convert to transparent black.
    const auto palette = paletteWith({{1, {50, 60, 70, 255}}});
    image.palette = palette.data();
    const uint8_t one = 1;
    // replaceData takes the data to be this single index; texel 0 then takes entry 1's colour.
    image.replaceData(&one, 1);
    GlTexture& t = image.texture();
    EXPECT_EQ(texel(t, 0), (Rgba{50, 60, 70, 255}));
    for (size_t i = 1; i < 8; ++i) EXPECT_EQ(texel(t, i), (Rgba{0, 0, 0, 0}));
}

TEST(TextureImage, BorrowedPixelsAreReadAndHandedBack)
{
    const auto palette = paletteWith({{3, {1, 2, 3, 255}}, {4, {4, 5, 6, 255}}});
    std::vector<uint8_t> surface = {3, 4, 4, 3};
    TextureImage image;
    image.create("SURF", 2, 2, 0);
    image.palette = palette.data();
    // The image now reads the caller's buffer itself: pixels() returns surface.data().
    image.borrowPixels(surface.data(), surface.size());
    EXPECT_EQ(image.pixels(), surface.data());
    GlTexture& t = image.texture();
    EXPECT_EQ(texel(t, 1), (Rgba{4, 5, 6, 255}));
    surface[0] = 4;
    // markDirty makes the next texture() call convert the changed surface, as the check on texel 0
    // shows.
    image.markDirty();
    image.texture();
    EXPECT_EQ(texel(t, 0), (Rgba{4, 5, 6, 255}));
    // After dropping, the image no longer points at the surface but keeps its 2x2 size of 4
    // pixels.
    image.dropBorrowedPixels();
    EXPECT_NE(image.pixels(), surface.data());
    EXPECT_EQ(image.pixelSize(), 4u);
}

TEST(TextureImage, WithoutTheRendererHooksHasNoPaletteAndMakesNoTexture)
{
    // Resets the process-wide hook registration to its empty default. Later tests that need the
    // renderer call GameHooks::install() again.
    RendererHooks::registered() = {};
    TextureImage image;
    image.create("BARE", 1, 1, 0);
    EXPECT_EQ(image.palette, nullptr);
    const uint8_t nine = 9;
    image.setPixels(&nine, 1);
    GlTexture& t = image.texture();
    // With no palette the texel converts to all zeros, and glTexture stays 0.
    EXPECT_EQ(texel(t, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(t.glTexture, 0u);
}

TEST(TextureImage, TakesTheRendererPaletteAndWaitsForItsInitialisation)
{
    GameHooks::install();
    SceneRenderer* renderer = SceneRenderer::instance();
    // This test needs the shared renderer singleton to be still uninitialised in this process.
    ASSERT_FALSE(renderer->initialised);
    TextureImage image;
    image.create("PAL", 1, 1, 0);
    // The image holds the renderer's own palette pointer, so writes to that palette reach it, as
    // the next lines rely on.
    EXPECT_EQ(image.palette, renderer->palette());
    // Right after create the state is prepared, without the created flag.
    EXPECT_EQ(image.glTexture().state, GlTexture::kStatePrepared);
    // The renderer's palette is read at conversion time.
    renderer->palette()[9 * 4] = 77;
    renderer->palette()[9 * 4 + 3] = 255;
    const uint8_t nine = 9;
    image.setPixels(&nine, 1);
    GlTexture& t = image.texture();
    EXPECT_EQ(texel(t, 0), (Rgba{77, 0, 0, 255}));
    // No GL texture can be made before the renderer is initialised: the state
    // does not claim one, so a later call still creates it.
    EXPECT_EQ(t.glTexture, 0u);
    EXPECT_EQ(t.state, GlTexture::kStatePrepared);
    // Release also empties the CPU-side pixels.
    t.release();
    EXPECT_TRUE(t.pixels.empty());
}

TEST(TextureImage, PaletteRanges)
{
    // Each case's bytes are a 16-bit little-endian first index, a 16-bit count, then three 6-bit
    // values per entry. Every entry written gets alpha 255.
    struct Case {
        std::vector<uint8_t> bytes;
        std::vector<std::pair<int, Rgba>> expected;  // entries that must change
        size_t position;                             // bytes consumed
    };
    // In the second case, entry 0 is (63, 0, 32) and entry 1 is (1, 2, 3), scaled as
    // sixBitToEightBit does. In the case of one entry out of three, 7 bytes are consumed: the
    // whole triple is read and the stray byte after it is not. The one-byte case is too short even
    // for the first index and consumes nothing.
    const Case cases[] = {
        // 250 + 7 passes 256: only the two numbers are read.
        {{250, 0, 7, 0, 1, 2, 3}, {}, 4},
        {{0, 0, 2, 0, 63, 0, 32, 1, 2, 3}, {{0, {255, 0, 129, 255}}, {1, {4, 8, 12, 255}}}, 10},
        // 254 + 2 fits exactly.
        {{254, 0, 2, 0, 1, 1, 1, 2, 2, 2}, {{254, {4, 4, 4, 255}}, {255, {8, 8, 8, 255}}}, 10},
        // A negative first index reads nothing more.
        {{0xFF, 0xFF, 1, 0, 5, 5, 5}, {}, 4},
        // The data holds one of the three entries claimed: the range ends with it.
        {{10, 0, 3, 0, 63, 63, 63, 1}, {{10, {255, 255, 255, 255}}}, 7},
        // Values above 63 wrap in 8 bits.
        {{0, 0, 1, 0, 64, 255, 0}, {{0, {3, 8, 0, 255}}}, 7},
        // Not even the count.
        {{5}, {}, 0},
    };
    for (const Case& c : cases) {
        // The 0xAA fill marks untouched entries, so a write to any entry not listed fails the
        // comparison.
        std::vector<uint8_t> palette(1024, 0xAA);
        std::vector<uint8_t> expected = palette;
        for (const auto& [index, rgba] : c.expected) std::memcpy(expected.data() + index * 4, rgba.data(), 4);
        ByteStream stream(c.bytes.data(), c.bytes.size());
        vftest::OutputCapture capture;
        readPaletteRange(palette.data(), stream);
        capture.stop();
        EXPECT_EQ(palette, expected) << "case with " << c.bytes.size() << " bytes";
        EXPECT_EQ(stream.getPosition(), c.position);
    }
}

TEST(TextureImage, SixBitScaling)
{
    // Each output equals in * 255 / 63 rounded down and kept to 8 bits. For example, 32 gives
    // 129.5, stored as 129; 64 gives 259, which wraps to 3; 255 gives 1032, which wraps to 8.
    const std::pair<uint8_t, uint8_t> table[] = {{0, 0}, {1, 4}, {32, 129}, {63, 255}, {64, 3}, {255, 8}};
    for (auto [in, out] : table) EXPECT_EQ(sixBitToEightBit(in), out) << int(in);
}

TEST(TextureImage, KeyColorsAreSkippedOnRequest)
{
    std::vector<uint8_t> source(1024, 0);
    const Rgba entries[] = {{255, 0, 255, 0}, {255, 0, 254, 255}, {0, 255, 0, 255}, {255, 0, 143, 7},
                            {0, 191, 0, 255}, {0, 191, 1, 255}};
    // Only the first six source entries are set; the rest stay zero.
    for (size_t i = 0; i < std::size(entries); ++i) std::memcpy(source.data() + i * 4, entries[i].data(), 4);
    // Both destinations start as 0x55 bytes, so a skipped entry shows up as untouched.
    std::vector<uint8_t> kept(1024, 0x55), all(1024, 0x55);
    copyPaletteSkippingKeyColors(kept.data(), source.data(), true);
    copyPaletteSkippingKeyColors(all.data(), source.data(), false);
    EXPECT_EQ(all, source);
    // Entries 1 and 5, each one blue step from the skipped entries 0 and 4, are copied. Entry 3 is
    // skipped although its alpha is 7.
    const bool skipped[] = {true, false, true, true, true, false};
    for (size_t i = 0; i < std::size(entries); ++i) {
        const Rgba got = {kept[i * 4], kept[i * 4 + 1], kept[i * 4 + 2], kept[i * 4 + 3]};
        const Rgba untouched = {0x55, 0x55, 0x55, 0x55};
        EXPECT_EQ(got, skipped[i] ? untouched : entries[i]) << i;
    }
    // From byte 24 on, meaning entry 6 onward, every all-zero entry is copied.
    EXPECT_EQ(std::vector<uint8_t>(kept.begin() + 24, kept.end()), std::vector<uint8_t>(source.begin() + 24, source.end()));
}
