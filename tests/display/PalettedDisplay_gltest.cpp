#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "data/AssetManager.h"
#include "data/Config.h"
#include "display/HXScreen.h"
#include "display/PalettedDisplay.h"
#include "platform/Clock.h"
#include "render/SceneRenderer.h"
#include "support/GlWindow.h"
#include "support/PaletteWriter.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"

namespace {

using vftest::describe;
using vftest::near;

void setEntry(std::vector<uint8_t>& palette, int index, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    const uint8_t rgba[4] = {r, g, b, a};
    std::memcpy(palette.data() + index * 4, rgba, 4);
}

// Columns 0 and 319 transparent (index 4), 1..31 red, 32..287 green,
// 288..318 blue, with the top ten rows of the middle white.
void drawTestFrame(PalettedDisplay& display, bool edgesTransparent)
{
    std::vector<uint8_t> palette(1024, 0);
    setEntry(palette, 1, 255, 0, 0);
    setEntry(palette, 2, 0, 255, 0);
    setEntry(palette, 3, 0, 0, 255);
    setEntry(palette, 5, 255, 255, 255);
    if (edgesTransparent)
        setEntry(palette, 4, 9, 9, 9, 0);
    else
        setEntry(palette, 4, 255, 0, 0);
    display.setPalette(palette.data());
    IndexedSurface& s = display.surface();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            uint8_t c = x < 32 ? 1 : x < 288 ? 2 : 3;
            if (x == 0 || x == 319) c = 4;
            if (y < 10 && x >= 100 && x < 220) c = 5;
            s.pixels()[y * 320 + x] = c;
        }
}

// A screen that records what each present would show and shows it.
class RecordingScreen : public HXScreen {
public:
    explicit RecordingScreen(const vftest::GlWindow& window) : window_(window) {}
    void present() override
    {
        frames.push_back(window_.readBack());
        window_.swap();
    }
    std::vector<vftest::Image> frames;

private:
    const vftest::GlWindow& window_;
};

// The frame the fades start from: colour 7, a violet, over the whole surface.
void showVioletFrame(PalettedDisplay& display, int width, int height)
{
    display.init(width, height);
    display.ambilightActive = false;
    std::vector<uint8_t> palette(1024, 0);
    setEntry(palette, 7, 200, 100, 250);
    display.setPalette(palette.data());
    display.surface().fill(7);
    display.renderFrame();
}

} // namespace

TEST(PalettedDisplayGl, FourThirdsImageWithAmbilightBars)
{
    vftest::GlWindow window(1200, 800);
    ASSERT_TRUE(window.ok()) << window.error();
    ASSERT_EQ(window.width(), 1200);
    PalettedDisplay display;
    display.init(1200, 800);
    EXPECT_TRUE(display.ambilightActive);
    drawTestFrame(display, true);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    display.renderFrame();
    const vftest::Image img = window.readBack();

    // Bars: the image's outer colours at opacity 0.55 over black (140 of 255).
    const int row = 400;
    // (its first columns sample the transparent edge texel)
    for (int x : {10, 30, 66, 67}) EXPECT_TRUE(near(img.at(x, row), 140, 0, 0, 4)) << x << " " << describe(img.at(x, row));
    // The image starts at 67 (its first texels transparent, so the bar's
    // 68th column shows through) and is 1066 wide, to 1132.
    for (int x : {72, 300}) EXPECT_TRUE(near(img.at(x, row), x < 150 ? 255 : 0, x < 150 ? 0 : 255, 0)) << x;
    EXPECT_TRUE(near(img.at(1129, row), 0, 0, 255)) << describe(img.at(1129, row));
    // The right bar starts at 1132, under the image's transparent last texel.
    for (int x : {1132, 1133, 1160}) EXPECT_TRUE(near(img.at(x, row), 0, 0, 140, 4)) << x << " " << describe(img.at(x, row));
    // The right bar is one column short of the window's edge.
    EXPECT_TRUE(near(img.at(1199, row), 0, 0, 0)) << describe(img.at(1199, row));
    // The image's first row is at the top, and it spans the full height.
    EXPECT_TRUE(near(img.at(600, 0), 255, 255, 255)) << describe(img.at(600, 0));
    EXPECT_TRUE(near(img.at(600, 799), 0, 255, 0)) << describe(img.at(600, 799));

    // State left behind: texturing and blending off, culling and depth on.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

    // With the active flag cleared for a frame, no bars.
    display.ambilightActive = false;
    glClear(GL_COLOR_BUFFER_BIT);
    display.renderFrame();
    const vftest::Image plain = window.readBack();
    EXPECT_TRUE(near(plain.at(30, row), 0, 0, 0)) << describe(plain.at(30, row));
    EXPECT_TRUE(near(plain.at(1160, row), 0, 0, 0));
}

TEST(PalettedDisplayGl, NarrowWindowGetsTheFullWidthAndNoBars)
{
    vftest::GlWindow window(800, 800);
    ASSERT_TRUE(window.ok()) << window.error();
    PalettedDisplay display;
    display.init(800, 800);
    drawTestFrame(display, false);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    display.renderFrame();
    const vftest::Image img = window.readBack();
    EXPECT_TRUE(near(img.at(0, 400), 255, 0, 0)) << describe(img.at(0, 400));
    EXPECT_TRUE(near(img.at(795, 400), 0, 0, 255)) << describe(img.at(795, 400));
    EXPECT_TRUE(near(img.at(799, 400), 255, 0, 0)) << describe(img.at(799, 400));  // the last texel
    EXPECT_TRUE(near(img.at(400, 0), 255, 255, 255));
    EXPECT_TRUE(near(img.at(400, 799), 0, 255, 0));
}

TEST(PalettedDisplayGl, SuperEagleUploadsTheDoubledImageFiltered)
{
    vftest::GlWindow window(320, 240);
    ASSERT_TRUE(window.ok()) << window.error();
    const std::string ini = "[video]\nsuper_eagle_2x=1\nwidescreen_ambilight=0\nambilight_sample_width=30\n";
    ASSERT_TRUE(Config::instance()->loadFromMemory(ini.data(), ini.size()));
    PalettedDisplay display;
    display.init(320, 240);
    EXPECT_TRUE(display.superEagle);
    EXPECT_FALSE(display.ambilightEnabled);
    EXPECT_FALSE(display.ambilightActive);
    EXPECT_EQ(display.ambilightSampleWidth, 30);
    drawTestFrame(display, false);
    display.renderFrame();
    glBindTexture(GL_TEXTURE_2D, display.displayTexture());
    GLint w = 0, h = 0, filter = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 400);
    EXPECT_EQ(filter, GL_LINEAR);
}

TEST(PalettedDisplayGl, FadeOutPresentsThirtyDarkeningFramesAndDropsEventsButTheQuitRequest)
{
    vftest::GlWindow window(400, 300);
    ASSERT_TRUE(window.ok()) << window.error();
    PalettedDisplay display;
    showVioletFrame(display, 400, 300);
    RecordingScreen screen(window);
    display.setScreen(&screen);

    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    SDL_PushEvent(&event);
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);

    // On the test's clock a frame costs no time to draw: every step shows.
    Clock::setManual(true);
    const uint64_t start = Clock::ticks();
    display.fadeOut(30, 6);
    const uint64_t elapsed = Clock::ticks() - start;
    Clock::setManual(false);
    EXPECT_GE(elapsed, 180u);
    ASSERT_EQ(screen.frames.size(), 30u);
    int previousRed = 256;
    for (const vftest::Image& frame : screen.frames) {
        const auto p = frame.at(200, 150);
        EXPECT_LT(p[0], previousRed);
        previousRed = p[0];
    }
    EXPECT_TRUE(near(screen.frames.front().at(200, 150), 193, 96, 241)) << describe(screen.frames.front().at(200, 150));
    EXPECT_TRUE(near(screen.frames.back().at(200, 150), 0, 0, 0)) << describe(screen.frames.back().at(200, 150));
    // The kept frame ends black with its alpha.
    EXPECT_EQ(display.frame()[0], 0xFF000000u);
    // The key and the other event are gone; the two quit requests come back
    // as one, for the engine to act on. What the window system sends of its
    // own (a loaded machine delivers the new window's events late) is no
    // concern of the fade's.
    SDL_PumpEvents();
    int quits = 0, keys = 0, others = 0;
    while (SDL_PollEvent(&event) == 1) {
        quits += event.type == SDL_QUIT;
        keys += event.type == SDL_KEYDOWN;
        others += event.type == SDL_USEREVENT;
    }
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(keys, 0);
    EXPECT_EQ(others, 0);
}

// A frame that takes longer to draw than a step lasts (software OpenGL in a
// large window) must not stretch the fade: it keeps to its planned time,
// skipping the steps whose moment has passed, and always ends on black.
TEST(PalettedDisplayGl, FadeOutKeepsToItsTimeWhenFramesAreSlowToDraw)
{
    vftest::GlWindow window(320, 240);
    ASSERT_TRUE(window.ok()) << window.error();
    PalettedDisplay display;
    showVioletFrame(display, 320, 240);

    struct SlowScreen : RecordingScreen {
        using RecordingScreen::RecordingScreen;
        void present() override
        {
            RecordingScreen::present();
            Clock::advanceMs(40.0);  // what drawing one frame costs here
        }
    } screen(window);
    display.setScreen(&screen);

    const struct {
        int steps, delayMs;
        size_t mostFrames;
    } cases[] = {{30, 6, 6}, {20, 10, 7}, {30, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.steps) + " steps of " + std::to_string(c.delayMs) + " ms");
        display.surface().fill(7);
        display.renderFrame();
        screen.frames.clear();
        Clock::setManual(true);
        const uint64_t start = Clock::ticks();
        display.fadeOut(c.steps, c.delayMs);
        const uint64_t took = Clock::ticks() - start;
        Clock::setManual(false);
        // Its planned time, and at most two slow frames more: the one under
        // way when the time is up, and the black one that ends the fade.
        EXPECT_LE(took, static_cast<uint64_t>(c.steps * c.delayMs + 2 * 40));
        ASSERT_GE(screen.frames.size(), 2u);
        EXPECT_LE(screen.frames.size(), c.mostFrames);
        int previousRed = 256;
        for (const vftest::Image& frame : screen.frames) {
            EXPECT_LT(frame.at(160, 120)[0], previousRed);
            previousRed = frame.at(160, 120)[0];
        }
        EXPECT_TRUE(near(screen.frames.back().at(160, 120), 0, 0, 0)) << describe(screen.frames.back().at(160, 120));
    }
}

TEST(PalettedDisplayGl, FadeOutWithNoStepsOnlyDrawsBlack)
{
    vftest::GlWindow window(320, 240);
    ASSERT_TRUE(window.ok()) << window.error();
    PalettedDisplay display;
    display.init(320, 240);
    RecordingScreen screen(window);
    display.setScreen(&screen);
    std::vector<uint8_t> palette(1024, 255);
    display.setPalette(palette.data());
    display.renderFrame();
    display.fadeOut(0, 6);
    EXPECT_TRUE(screen.frames.empty());
    EXPECT_EQ(display.frame()[0], 0xFF000000u);
    EXPECT_TRUE(near(window.readBack().at(160, 120), 0, 0, 0));
}

// The display palette comes from the archives, else from the bare file; the
// 3D renderer takes the archive's palette only.
void checkPaletteSources(bool tre, bool bareFile, const std::vector<uint8_t>& entry1, bool rendererHasIt)
{
    vftest::GlWindow window(64, 64);
    ASSERT_TRUE(window.ok()) << window.error();
    vftest::TempDir dir;
    const std::vector<uint8_t> archived = vftest::PaletteWriter().palt(vftest::PaletteWriter::ramp6()).paltForm();
    const std::vector<uint8_t> bare = vftest::PaletteWriter().cmap(vftest::PaletteWriter::uniform(10, 20, 30)).palForm();
    if (tre) dir.write("BIGTRE.TRE", vftest::TreWriter().file("..\\..\\DATA\\PALETTE\\PALETTE.IFF", archived).build());
    if (bareFile) dir.write("PALETTE.IFF", bare);
    AssetManager* assets = AssetManager::instance();
    assets->setBaseFolder(dir.path().string());
    if (tre) assets->loadTreArchives({"BIGTRE.TRE"});

    PalettedDisplay display;
    display.init(64, 64);
    EXPECT_EQ(std::vector<uint8_t>(display.palette() + 4, display.palette() + 8), entry1);
    if (tre) {
        EXPECT_EQ(display.palette()[255 * 4 + 3], 0);
    }

    SceneRenderer::instance()->init(64, 64);
    const uint8_t* rp = SceneRenderer::instance()->palette();
    if (rendererHasIt)
        EXPECT_EQ(std::memcmp(rp, display.palette(), 1024), 0);
    else
        EXPECT_EQ(std::vector<uint8_t>(rp, rp + 1024), std::vector<uint8_t>(1024, 0));
}

TEST(PalettedDisplayGl, PaletteFromTheArchives)
{
    checkPaletteSources(true, true, {4, 8, 250, 255}, true);
}

TEST(PalettedDisplayGl, PaletteFromTheBareFileWhenTheArchivesLackIt)
{
    checkPaletteSources(false, true, {10, 20, 30, 255}, false);
}

TEST(PalettedDisplayGl, NoPaletteLeavesItBlack)
{
    checkPaletteSources(false, false, {0, 0, 0, 0}, false);
}
