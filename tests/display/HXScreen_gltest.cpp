// glWindowPos2i (GL 1.4, its prototype declared for every test file by the
// build) draws test patterns at window coordinates.
#include <gtest/gtest.h>

#include "data/Config.h"
#include "display/GlShaderFunctions.h"
#include "display/HXScreen.h"
#include "platform/GlProcLookup.h"
#include "support/GlWindow.h"
#include "support/OutputCapture.h"
#include "support/ScopedEnv.h"

#include <SDL_opengl.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace vftest;

namespace {

// Opens the screen with the given [video] settings. The window is 4:3, so the
// viewport is the whole drawable.
class HXScreenTest : public ::testing::Test {
protected:
    // Settings are loaded before init because init reads the [video] keys. The 0 in setenv keeps
    // an audio driver already chosen. The ASSERT inside this helper only returns from open, so
    // callers carry on even when it fails.
    void open(const std::string& settings, int w = 400, int h = 300)
    {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        Config::instance()->loadFromMemory(settings.data(), settings.size());
        OutputCapture capture;
        screen.init(w, h, false);
        capture.stop();
        output = capture.out();
        ASSERT_NE(screen.glContext(), nullptr) << output;
        redirectOffScreen(screen.window());
    }

    // Reads the back buffer over the whole drawable, because the tests inspect what they drew
    // before any present.
    Image frame() const { return readFramebuffer(0, 0, screen.width(), screen.height(), GL_BACK); }

    // Fills the viewport with one colour.
    static void fillViewport(float r, float g, float b)
    {
        // The quad spans clip coordinates -1 to 1, so it covers exactly the current viewport and
        // leaves the bars alone.
        glColor3f(r, g, b);
        glBegin(GL_QUADS);
        glVertex2f(-1, -1);
        glVertex2f(1, -1);
        glVertex2f(1, 1);
        glVertex2f(-1, 1);
        glEnd();
        // Resets the colour to white so later drawing in the same test is not tinted.
        glColor3f(1, 1, 1);
    }

    // Writes a pattern in which every pixel differs from its neighbours.
    void drawPattern() const
    {
        const int w = screen.width();
        const int h = screen.height();
        std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
                // With multipliers 7, 3, 13 and 29, pixel (0,0) is (0,0,0), (1,0) is (7,1,29) and
                // (0,1) is (3,13,29). A pass that moves or averages pixels therefore shows up.
                p[0] = static_cast<unsigned char>(x * 7 + y * 3);
                p[1] = static_cast<unsigned char>(y * 13 + x);
                p[2] = static_cast<unsigned char>((x + y) * 29);
            }
        // Rows of w*3 bytes need not be a multiple of 4, so the default four-byte row alignment
        // would skew the image.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // glWindowPos2i sets the raster position in window coordinates, ignoring viewport and
        // matrices, so the pattern fills the whole drawable, bars included.
        glWindowPos2i(0, 0);
        glDrawPixels(w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    }

    HXScreen screen;
    std::string output;
};

GLint currentProgram()
{
    // Starts at -1 so a failed query cannot pass for 0, which means no program is bound.
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return program;
}

} // namespace

TEST_F(HXScreenTest, OpensTheWindowAndBuildsTheProgramEvenWithEffectsOff)
{
    open("");
    EXPECT_NE(output.find("[HXScreen] post-process shader ready\n"), std::string::npos) << output;
    EXPECT_STREQ(SDL_GetWindowTitle(screen.window()), "Vantorfall");
    EXPECT_EQ(screen.width(), 400);
    EXPECT_EQ(screen.height(), 300);
    EXPECT_EQ(screen.windowWidth(), 400);
    EXPECT_EQ(screen.windowHeight(), 300);
    EXPECT_TRUE(screen.shaderReady());
    EXPECT_NE(screen.postProcessProgram(), 0u);
    EXPECT_EQ(screen.pixelScale(), 1.0f);
    EXPECT_FALSE(screen.cpcPalette() || screen.scanlines() || screen.fxaa());
    // The window must be resizable, since resizing is handled by the texture test further down.
    EXPECT_TRUE(SDL_GetWindowFlags(screen.window()) & SDL_WINDOW_RESIZABLE);

    screen.setTitle("Main menu");
    EXPECT_STREQ(SDL_GetWindowTitle(screen.window()), "Main menu");
}

TEST_F(HXScreenTest, SettingsChooseTheEffects)
{
    open("");
    struct Case {
        const char* settings;
        bool cpc, scanlines, fxaa;
        float scale;
        bool passOn;
    };
    // passOn is true exactly when some effect is on or the scale is above 1. Booleans accept 1, on
    // and Yes in any case, but not 2.
    const Case cases[] = {
        {"fx_cpc_palette=1", true, false, false, 1.0f, true},
        {"fx_scanlines=on", false, true, false, 1.0f, true},
        {"fx_fxaa=Yes", false, false, true, 1.0f, true},
        {"fx_pixel_scale=3", false, false, false, 3.0f, true},
        {"fx_pixel_scale=1", false, false, false, 1.0f, false},
        // A scale below 1 would divide by zero in the shader: taken as 1.
        {"fx_pixel_scale=0", false, false, false, 1.0f, false},
        {"fx_pixel_scale=-4", false, false, false, 1.0f, false},
        {"fx_pixel_scale=2x", false, false, false, 1.0f, false},
        {"fx_fxaa=2", false, false, false, 1.0f, false},
    };
    for (const Case& c : cases) {
        // Every case starts from a block that turns all four effects off. Its own key comes later
        // and overrides the earlier one.
        const std::string settings = std::string("[VIDEO]\nfx_cpc_palette=0\nfx_scanlines=0\nfx_fxaa=0\nfx_pixel_scale=1\n") +
                                     c.settings + "\n";
        Config::instance()->loadFromMemory(settings.data(), settings.size());
        OutputCapture quiet;
        // Re-running initPostProcess on the open screen re-reads the settings without reopening
        // the window.
        screen.initPostProcess();
        quiet.stop();
        EXPECT_EQ(screen.cpcPalette(), c.cpc) << c.settings;
        EXPECT_EQ(screen.scanlines(), c.scanlines) << c.settings;
        EXPECT_EQ(screen.fxaa(), c.fxaa) << c.settings;
        EXPECT_EQ(screen.pixelScale(), c.scale) << c.settings;
        // Each pass is applied to a frame begun with beginFrame, as in the game loop.
        screen.beginFrame();
        EXPECT_EQ(screen.applyPostProcess(), c.passOn) << c.settings;
    }
}

TEST_F(HXScreenTest, BeginFrameSetsTheFourThreeViewportOfTheDrawable)
{
    // A 1024-square drawable: the 4:3 viewport is 1024 wide and 1024*3/4 = 768 high, centred at
    // (1024-768)/2 = 128 from the bottom.
    open("", 1024, 1024);
    screen.beginFrame();
    GLint vp[4] = {};
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[0], 0);
    EXPECT_EQ(vp[1], 128);
    EXPECT_EQ(vp[2], 1024);
    EXPECT_EQ(vp[3], 768);

    // The bars stay black: only the viewport gets drawn.
    fillViewport(1, 1, 1);
    const Image img = frame();
    // Rows 128 to 895 are the viewport; 127 and 896 are the first bar rows either side.
    EXPECT_TRUE(near(img.atGl(500, 127), 0, 0, 0)) << describe(img.atGl(500, 127));
    EXPECT_TRUE(near(img.atGl(500, 128), 255, 255, 255));
    EXPECT_TRUE(near(img.atGl(500, 895), 255, 255, 255));
    EXPECT_TRUE(near(img.atGl(500, 896), 0, 0, 0));
}

TEST_F(HXScreenTest, WithDefaultSettingsThePassIsOffAndTheImageUnchanged)
{
    open("");
    screen.beginFrame();
    drawPattern();
    const Image before = frame();
    EXPECT_FALSE(screen.applyPostProcess());
    EXPECT_EQ(currentProgram(), 0);
    // With the pass off, no post-process texture is made, so its name stays 0.
    EXPECT_EQ(screen.postProcessTexture(), 0u);
    EXPECT_EQ(frame().rgba, before.rgba);

    // present swaps that image onto the screen and clears for the next frame.
    screen.present();
    // After present, the back buffer has been cleared to black, while the window shows the pattern
    // drawn before.
    EXPECT_TRUE(near(frame().at(10, 10), 0, 0, 0));
    const Image shown = captureWindow(screen.window());
    ASSERT_EQ(shown.width, 400);
    EXPECT_EQ(shown.at(123, 45), before.at(123, 45));
    EXPECT_EQ(shown.at(399, 299), before.at(399, 299));
}

TEST_F(HXScreenTest, PixelScaleTwoAloneSwitchesThePassOnWithUniformBlocks)
{
    open("[video]\nfx_pixel_scale=2\n");
    EXPECT_EQ(screen.pixelScale(), 2.0f);
    screen.beginFrame();
    drawPattern();
    const Image before = frame();
    ASSERT_TRUE(screen.applyPostProcess());
    // The pixel-scale pass draws with its program and unbinds it before returning.
    EXPECT_EQ(currentProgram(), 0);  // the program is unbound again after the pass
    const Image after = frame();
    saveScreenshot(after, "pixel_scale_2");

    int changed = 0;
    // Steps over the 400x300 frame in 2x2 blocks, 200 by 150 of them.
    for (int y = 0; y < 300; y += 2)
        for (int x = 0; x < 400; x += 2) {
            const Image::Pixel p = after.atGl(x, y);
            ASSERT_EQ(after.atGl(x + 1, y), p) << x << "," << y;
            ASSERT_EQ(after.atGl(x, y + 1), p) << x << "," << y;
            ASSERT_EQ(after.atGl(x + 1, y + 1), p) << x << "," << y;
            // Each block takes the colour of one of its own pixels.
            const bool fromBlock = p == before.atGl(x, y) || p == before.atGl(x + 1, y) ||
                                   p == before.atGl(x, y + 1) || p == before.atGl(x + 1, y + 1);
            ASSERT_TRUE(fromBlock) << x << "," << y << " " << describe(p);
            if (p != before.atGl(x, y)) ++changed;
        }
    // Every source pixel differs from its neighbours, so uniform blocks force some change; a count
    // of 0 would mean the image was copied through.
    EXPECT_GT(changed, 0);
}

TEST_F(HXScreenTest, PaletteMapsMidGreyToPaletteGreyInEveryDitherCell)
{
    open("[video]\nfx_cpc_palette=on\n");
    screen.beginFrame();
    fillViewport(0.5f, 0.5f, 0.5f);
    ASSERT_TRUE(screen.applyPostProcess());
    const Image img = frame();
    // The 8x8 area spans two dither tiles each way, so every threshold cell is checked before the
    // whole frame is.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_TRUE(near(img.atGl(100 + x, 100 + y), 128, 128, 128, 1)) << describe(img.atGl(100 + x, 100 + y));
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            ASSERT_TRUE(near(img.atGl(x, y), 128, 128, 128, 1)) << x << "," << y;
}

TEST_F(HXScreenTest, PaletteDithersDarkGreyWithTheBayerTable)
{
    // Grey 64/255 lies between palette black (0.0157) and grey (0.502): the
    // dither threshold decides per cell. Bayer values 9 and up push it to grey.
    open("[video]\nfx_cpc_palette=1\n");
    screen.beginFrame();
    fillViewport(64.0f / 255.0f, 64.0f / 255.0f, 64.0f / 255.0f);
    ASSERT_TRUE(screen.applyPostProcess());
    const Image img = frame();
    // Indexed [y % 4][x % 4]. Cells holding 9 to 15 (7 of 16) turn grey 128; the others turn
    // palette black 4. Examples: (0,0) holds 0 and becomes 4, (3,0) holds 10 and becomes 128.
    const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int expected = bayer[y % 4][x % 4] >= 9 ? 128 : 4;
            EXPECT_TRUE(near(img.atGl(x, y), expected, expected, expected, 1))
                << x << "," << y << " " << describe(img.atGl(x, y));
        }
}

TEST_F(HXScreenTest, PaletteKeepsPureColoursAndPicksTheNearest)
{
    open("[video]\nfx_cpc_palette=1\n");
    struct Case {
        float r, g, b;
        int er, eg, eb;
    };
    const Case cases[] = {
        {1, 0, 0, 255, 0, 0},
        {0, 0, 1, 0, 0, 255},
        {1, 1, 1, 255, 255, 255},
        {0, 0, 0, 4, 4, 4},
        {0.5f, 0, 0.5f, 128, 0, 128},
    };
    for (const Case& c : cases) {
        screen.beginFrame();
        fillViewport(c.r, c.g, c.b);
        ASSERT_TRUE(screen.applyPostProcess());
        const Image img = frame();
        // A 4x4 block at the viewport centre covers one whole dither tile, so a dithered result
        // would show in it.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_TRUE(near(img.atGl(200 + x, 150 + y), c.er, c.eg, c.eb, 1))
                    << c.r << "," << c.g << "," << c.b << " -> " << describe(img.atGl(200 + x, 150 + y));
    }
}

TEST_F(HXScreenTest, ScanlinesDarkenEveryOtherRowToSixtyPercent)
{
    open("[video]\nfx_scanlines=yes\n");
    screen.beginFrame();
    fillViewport(1, 1, 1);
    ASSERT_TRUE(screen.applyPostProcess());
    const Image img = frame();
    saveScreenshot(img, "scanlines");
    for (int y = 0; y < 300; ++y) {
        // Rows are counted from the bottom: even rows stay at 255, odd rows drop to 0.6*255 = 153.
        const int expected = (y % 2) ? 153 : 255;
        ASSERT_TRUE(near(img.atGl(0, y), expected, expected, expected, 1)) << y << " " << describe(img.atGl(0, y));
        ASSERT_EQ(img.atGl(399, y), img.atGl(0, y));
    }
}

TEST_F(HXScreenTest, ScanlinesFollowThePixelScale)
{
    open("[video]\nfx_scanlines=1\nfx_pixel_scale=2\n");
    screen.beginFrame();
    fillViewport(1, 1, 1);
    ASSERT_TRUE(screen.applyPostProcess());
    const Image img = frame();
    for (int y = 0; y < 16; ++y) {
        // With scale 2 rows pair up: rows 0 and 1 stay bright, rows 2 and 3 go dark, and so on.
        const int expected = ((y / 2) % 2) ? 153 : 255;
        EXPECT_TRUE(near(img.atGl(7, y), expected, expected, expected, 1)) << y << " " << describe(img.atGl(7, y));
    }
}

TEST_F(HXScreenTest, FxaaLeavesFlatAreasAlone)
{
    open("[video]\nfx_fxaa=1\n");
    screen.beginFrame();
    fillViewport(0.2f, 0.6f, 0.4f);
    const Image before = frame();
    ASSERT_TRUE(screen.applyPostProcess());
    // A flat fill has no edges, so the whole frame must come back byte for byte.
    EXPECT_EQ(frame().rgba, before.rgba);
}

TEST_F(HXScreenTest, PassRedrawsOnlyTheViewportAndBlanksTheBars)
{
    open("[video]\nfx_scanlines=1\n", 640, 300);  // viewport 400 wide at x = 120
    screen.beginFrame();
    // Widening the viewport to the whole drawable lets the white fill reach the bars. The 4:3
    // viewport of a 300-high drawable is 400 wide at (640-400)/2 = 120, covering columns 120 to
    // 519.
    glViewport(0, 0, 640, 300);
    fillViewport(1, 1, 1);  // paint the bars too
    screen.beginFrame();    // back to the 4:3 viewport (clears)
    fillViewport(1, 0, 0);
    ASSERT_TRUE(screen.applyPostProcess());
    const Image img = frame();
    // Columns 119 and 520 are the first bar columns either side; the pass must leave them black.
    EXPECT_TRUE(near(img.atGl(119, 0), 0, 0, 0)) << describe(img.atGl(119, 0));
    EXPECT_TRUE(near(img.atGl(120, 0), 255, 0, 0)) << describe(img.atGl(120, 0));
    EXPECT_TRUE(near(img.atGl(519, 0), 255, 0, 0));
    EXPECT_TRUE(near(img.atGl(520, 0), 0, 0, 0));
}

TEST_F(HXScreenTest, PostProcessTextureFollowsTheDrawableAfterAResize)
{
    open("[video]\nfx_pixel_scale=2\n");
    screen.beginFrame();
    fillViewport(0, 0, 1);
    screen.present();  // makes the texture at the first size

    SDL_SetWindowSize(screen.window(), 600, 450);
    int w = 0, h = 0;
    // Waits up to 200 times 5 ms for the drawable to report the new size before going on.
    for (int i = 0; i < 200 && (w != 600 || h != 450); ++i) {
        SDL_PumpEvents();
        SDL_Delay(5);
        SDL_GL_GetDrawableSize(screen.window(), &w, &h);
    }
    ASSERT_EQ(w, 600);
    ASSERT_EQ(h, 450);
    screen.present();  // as the game loop would: the swap takes up the new size

    // 600x450 is 4:3, so the new viewport is the whole drawable.
    screen.beginFrame();
    // Left half red, right half green, over the new 600x450 viewport.
    glColor3f(1, 0, 0);
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(0, -1);
    glVertex2f(0, 1);
    glVertex2f(-1, 1);
    glColor3f(0, 1, 0);
    glVertex2f(0, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(0, 1);
    glEnd();
    ASSERT_TRUE(screen.applyPostProcess());

    GLint tw = 0, th = 0;
    // The texture's level-0 size shows whether it was remade at the new drawable size.
    glBindTexture(GL_TEXTURE_2D, screen.postProcessTexture());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
    EXPECT_EQ(tw, 600);
    EXPECT_EQ(th, 450);

    const Image img = readFramebuffer(0, 0, 600, 450, GL_BACK);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {298, 449}, {10, 400}})
        EXPECT_TRUE(near(img.atGl(x, y), 255, 0, 0)) << x << "," << y << " " << describe(img.atGl(x, y));
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{300, 0}, {599, 449}, {590, 10}})
        EXPECT_TRUE(near(img.atGl(x, y), 0, 255, 0)) << x << "," << y << " " << describe(img.atGl(x, y));
    // The recorded size stays the one init saw.
    EXPECT_EQ(screen.width(), 400);
}

TEST_F(HXScreenTest, PowerOnEffectRunsOneHundredEightyFrames)
{
    open("");
    Image line, band, gap, last;
    // The inline values follow f = call/180: call 9 gives 0.05, 27 gives 0.15 and 45 gives 0.25.
    for (int call = 1; call <= 180; ++call) {
        screen.powerOnEffect();
        ASSERT_FALSE(screen.powerOnDone()) << call;
        if (call == 9) line = frame();      // f = 0.05: a centre line half as wide as the screen
        if (call == 27) band = frame();     // f = 0.15: a band over the middle half
        if (call == 45) gap = frame();      // f = 0.25: black
        if (call == 100) saveScreenshot(frame(), "power_on_100");
        if (call == 180) last = frame();    // f ~ 1: only the scanline overlay, at almost 0.3
    }
    saveScreenshot(line, "power_on_9");
    saveScreenshot(band, "power_on_27");
    saveScreenshot(last, "power_on_180");

    // Centre line: x from -0.5 to 0.5, about one pixel row each side of y = 0.
    EXPECT_TRUE(near(line.atGl(200, 150), 255, 255, 255)) << describe(line.atGl(200, 150));
    EXPECT_TRUE(near(line.atGl(101, 149), 255, 255, 255));
    EXPECT_TRUE(near(line.atGl(298, 150), 255, 255, 255));
    EXPECT_TRUE(near(line.atGl(90, 150), 0, 0, 0));
    EXPECT_TRUE(near(line.atGl(310, 150), 0, 0, 0));
    EXPECT_TRUE(near(line.atGl(200, 153), 0, 0, 0));
    EXPECT_TRUE(near(line.atGl(200, 146), 0, 0, 0));

    // Band: y from -0.5 to 0.5 over the full width.
    EXPECT_TRUE(near(band.atGl(0, 150), 255, 255, 255));
    EXPECT_TRUE(near(band.atGl(399, 80), 255, 255, 255));
    EXPECT_TRUE(near(band.atGl(200, 220), 255, 255, 255));
    EXPECT_TRUE(near(band.atGl(200, 70), 0, 0, 0));
    EXPECT_TRUE(near(band.atGl(200, 230), 0, 0, 0));

    // Only red, green and blue are checked; alpha is skipped.
    for (size_t i = 0; i < gap.rgba.size(); i += 4) ASSERT_EQ(gap.rgba[i] | gap.rgba[i + 1] | gap.rgba[i + 2], 0);

    // Last frame: the scanline texture's grey (0.7 to 1.0 of white) at almost 0.3 opacity.
    int darkest = 255, brightest = 0;
    for (int y = 0; y < 300; ++y) {
        const int v = last.atGl(200, y)[0];
        darkest = std::min(darkest, v);
        brightest = std::max(brightest, v);
        ASSERT_EQ(last.atGl(0, y), last.atGl(399, y)) << y;
    }
    // 0.7 to 1.0 of white at 0.3 opacity is about 54 to 77 out of 255, within these bounds.
    EXPECT_GE(darkest, 50);
    EXPECT_LE(brightest, 80);

    // The 181st call ends it and draws nothing.
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    screen.powerOnEffect();
    EXPECT_TRUE(screen.powerOnDone());
    EXPECT_TRUE(near(frame().at(200, 150), 255, 0, 0));
}

TEST_F(HXScreenTest, ASecondScreenRunsItsOwnPowerOnEffectFromTheStart)
{
    // The VR build's flat fallback makes a second screen after the first:
    // the second's effect starts over, whatever the first one did.
    open("");
    // 181 calls take this screen's effect to its end before the second screen starts.
    for (int call = 1; call <= 181; ++call) screen.powerOnEffect();
    ASSERT_TRUE(screen.powerOnDone());

    HXScreen second;  // no window: its effect still runs its course
    for (int call = 1; call <= 180; ++call) {
        second.powerOnEffect();
        ASSERT_FALSE(second.powerOnDone()) << call;
    }
    second.powerOnEffect();
    EXPECT_TRUE(second.powerOnDone());
}

// With no display to open, SDL would go on to its off-screen driver and the
// game would run in a window nobody sees: that is a failure to start.
TEST(HXScreenGl, NoDisplayIsAFailureNotAWindowNobodySees)
{
    // Shuts SDL down so the init below picks a video driver again, not the one an earlier test
    // left.
    SDL_Quit();  // SDL chooses its video driver afresh
    // Points X at a display number on which no server is expected, and unsets the Wayland display
    // and the driver choice so SDL tries drivers itself.
    const ScopedEnv display("DISPLAY", ":65000");
    const ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    const ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    HXScreen screen;
    OutputCapture capture;
    screen.init(400, 300, false);
    capture.stop();
    EXPECT_EQ(capture.out(), "Unable to initialize SDL: no display could be opened (only the offscreen video driver "
                             "started)\n");
    EXPECT_EQ(screen.window(), nullptr);
    EXPECT_EQ(screen.glContext(), nullptr);
    // Leaves SDL shut down for the next test.
    SDL_Quit();
}

// The off-screen driver named by the user is theirs to have.
TEST(HXScreenGl, TheOffscreenDriverAskedForByNameIsTaken)
{
    SDL_Quit();
    const ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    HXScreen screen;
    OutputCapture capture;
    screen.init(400, 300, false);
    capture.stop();
    // Asking for the offscreen driver by name is not refused, and a GL context is still made on
    // it.
    EXPECT_EQ(capture.out().find("Unable to initialize SDL"), std::string::npos) << capture.out();
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
    EXPECT_NE(screen.glContext(), nullptr);
    SDL_Quit();
}

TEST(HXScreenGl, MissingShaderEntryPointsLeaveThePassOff)
{
    const char* missing = "glCreateShader";
    // Answers null for glCreateShader alone and passes every other name to SDL's lookup.
    GlProcLookup::setLookup([missing](const char* name) -> void* {
        return std::strcmp(name, missing) == 0 ? nullptr : SDL_GL_GetProcAddress(name);
    });
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string settings = "[video]\nfx_scanlines=1\n";
    Config::instance()->loadFromMemory(settings.data(), settings.size());
    HXScreen screen;
    OutputCapture capture;
    screen.init(400, 300, false);
    capture.stop();
    // The window and context still open, but the failed lookup leaves the shader unready. So no
    // pass runs even with scanlines on.
    EXPECT_EQ(capture.out(), "[GL] Failed to load: glCreateShader\n[HXScreen] Failed to load OpenGL extensions\n");
    EXPECT_FALSE(screen.shaderReady());
    ASSERT_NE(screen.glContext(), nullptr);
    EXPECT_FALSE(screen.applyPostProcess());
    // The empty function clears the replacement lookup before later tests run.
    GlProcLookup::setLookup({});
}

TEST(HXScreenGl, LookupStopsAtTheFirstMissingEntryPoint)
{
    GlProcLookup::setLookup([](const char* name) -> void* {
        return std::strcmp(name, "glGetUniformLocation") == 0 ? nullptr : SDL_GL_GetProcAddress(name);
    });
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    HXScreen screen;
    OutputCapture capture;
    screen.init(320, 240, false);
    capture.stop();
    // Only glGetUniformLocation is reported, and nothing after it.
    EXPECT_EQ(capture.out(), "[GL] Failed to load: glGetUniformLocation\n[HXScreen] Failed to load OpenGL extensions\n");
    GlProcLookup::setLookup({});
}

TEST(HXScreenGl, ContextOlderThanGl2HasNoShaderEntryPoints)
{
    // On X11 the lookup never answers null, so the version decides.
    setenv("MESA_GL_VERSION_OVERRIDE", "1.5", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_Window* window = SDL_CreateWindow("old", 0, 0, 64, 64, SDL_WINDOW_OPENGL);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))).substr(0, 3), "1.5");
    // The lookup still answers for glCreateShader, so only the version check keeps these functions
    // from being used.
    EXPECT_NE(SDL_GL_GetProcAddress("glCreateShader"), nullptr);  // the stub that makes the check needed
    EXPECT_FALSE(GlProcLookup::contextVersionAtLeast(2, 0));
    EXPECT_TRUE(GlProcLookup::contextVersionAtLeast(1, 5));

    OutputCapture capture;
    EXPECT_FALSE(loadGlShaderFunctions());
    capture.stop();
    EXPECT_EQ(capture.out(), "[GL] Failed to load: glCreateShader\n");
    // The failed load leaves the function pointer null.
    EXPECT_EQ(gl20::glCreateShader, nullptr);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
}

TEST(HXScreenGl, AllSixteenEntryPointsLoadInAGl2Context)
{
    GlWindow win(32, 32);
    ASSERT_TRUE(win.ok()) << win.error();
    OutputCapture capture;
    EXPECT_TRUE(loadGlShaderFunctions());
    capture.stop();
    // A successful load prints nothing.
    EXPECT_EQ(capture.out(), "");
    EXPECT_NE(gl20::glCreateShader, nullptr);
    EXPECT_NE(gl20::glUniform1f, nullptr);
}
