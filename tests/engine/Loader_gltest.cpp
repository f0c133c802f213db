/*
 * Checks the loading screen that Loader draws into a live 1920x1080 GL window. Each frame is read
 * back and compared pixel by pixel against SDL_ttf's own rendering of the same font. Every fixture
 * test runs in a fresh temporary directory, and the font is copied into assets/fonts only when
 * installFont is called, so text, the progress bar, notices and GL state can be checked both with
 * and without it. The tests call init, setProgress, addMessage, addNotice, start and the drawing
 * calls in turn, then inspect the image.
 */
#include <gtest/gtest.h>

#include "engine/Loader.h"
#include "support/GlWindow.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

#include <SDL_opengl.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace vftest;

namespace {

// The reference font. textMismatches renders from this file, so the copy that installFont makes
// gives the loader the very same glyphs.
const char* const unifont = "/usr/share/fonts/opentype/unifont/unifont.otf";

// The loading screen is 1920x1080; drawn over a viewport of that size every
// surface pixel lands on one window pixel.
class LoaderScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A window of another size would scale the frame and shift every pixel coordinate used
        // below, so the test stops here.
        ASSERT_TRUE(win.ok()) << win.error();
        ASSERT_EQ(win.width(), 1920);
        ASSERT_EQ(win.height(), 1080);
    }

    void installFont()
    {
        std::filesystem::create_directories(dir / "assets/fonts");
        // copy_file fails if the target already exists, so call this at most once per test.
        std::filesystem::copy_file(unifont, dir / "assets/fonts/AcPlus_IBM_VGA_9x16.ttf");
    }

    // Counts the pixels of the rectangle at (x, y) (top-down) whose being lit
    // differs from the text as SDL_ttf renders it solid at size 36.
    int textMismatches(const Image& img, const std::string& text, int x, int y, int* textHeight = nullptr,
                       bool yellow = false) const
    {
        // The font is opened per call and closed right after rendering. A -1 from either failure
        // makes both EXPECT_EQ(..., 0) and EXPECT_GT(..., 0) fail, so no check passes by accident.
        TTF_Font* font = TTF_OpenFont(unifont, 36);
        if (!font) return -1;
        SDL_Surface* s = TTF_RenderUTF8_Solid(font, text.c_str(), SDL_Color{255, 255, 255, 255});
        TTF_CloseFont(font);
        if (!s) return -1;
        if (textHeight) *textHeight = s->h;
        int mismatches = 0;
        SDL_LockSurface(s);
        for (int row = 0; row < s->h; ++row)
            for (int col = 0; col < s->w; ++col) {
                // The solid renderer gives an 8-bit paletted surface, one byte per pixel at row *
                // pitch + col. Index 0 is background and any other index is glyph.
                const bool lit = static_cast<const uint8_t*>(s->pixels)[row * s->pitch + col] != 0;
                const Image::Pixel p = img.at(x + col, y + row);
                // Plain text counts as shown when all three channels exceed 128. Notice text must
                // be within 2 of (255, 220, 0).
                const bool shown = yellow ? near(p, 255, 220, 0, 2) : p[0] > 128 && p[1] > 128 && p[2] > 128;
                if (lit != shown) ++mismatches;
            }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
        return mismatches;
    }

    GlWindow win{1920, 1080};
    TempDir dir;
    // Members are built in order, so the window exists before the chdir and the loader is
    // constructed inside the temporary directory. They are destroyed in reverse, so the loader
    // goes before the old directory is restored.
    ScopedChdir chdir{dir.path()};
    Loader loader;
};

bool allBlack(const Image& img)
{
    // Steps four bytes per RGBA pixel and ignores alpha. Any nonzero red, green or blue means the
    // image is not black.
    for (size_t i = 0; i < img.rgba.size(); i += 4)
        if (img.rgba[i] | img.rgba[i + 1] | img.rgba[i + 2]) return false;
    return true;
}

} // namespace

TEST_F(LoaderScreenTest, ShowsRoundedProgressTitleLogAndBar)
{
    installFont();
    loader.init();
    // 37.6 must show as 38, which proves rounding rather than truncation. In the bar it gives 1716
    // * 0.376 = 645.2, so 645 green columns, from x 102 to 746.
    loader.setProgress(37.6f);
    for (int i = 1; i <= 25; ++i) loader.addMessage("Inserted entry " + std::to_string(i));
    loader.drawLoadingScreen();
    const Image img = win.readBack();
    saveScreenshot(img, "loading_screen");

    int textHeight = 0;
    EXPECT_EQ(textMismatches(img, "Loading... 38", 100, 150, &textHeight), 0);
    // The title line sits at y 150. The mismatch for 37 proves the comparison can tell two numbers
    // apart.
    EXPECT_GT(textMismatches(img, "Loading... 37", 100, 150), 0);
    EXPECT_EQ(textMismatches(img, "Vantorfall", 50, 50), 0);
    ASSERT_GT(textHeight, 0);

    // The log keeps the last 20 lines, oldest first, one text height plus 5 apart.
    const int step = textHeight + 5;
    // Of the 25 entries the first five are dropped, so entry 6 is on the first log row just below
    // the title and entry 25 is on the twentieth.
    EXPECT_EQ(textMismatches(img, "Inserted entry 6", 100, 150 + step), 0);
    EXPECT_GT(textMismatches(img, "Inserted entry 5", 100, 150 + step), 0);
    EXPECT_EQ(textMismatches(img, "Inserted entry 25", 100, 150 + 20 * step), 0);

    // Bar: grey frame (100, 1040, 1720 x 20), green inside from x 102, 645 wide.
    const auto grey = [&](int x, int y) { return near(img.at(x, y), 100, 100, 100, 1); };
    const auto green = [&](int x, int y) { return near(img.at(x, y), 0, 255, 0, 1); };
    // The frame is two pixels thick: rows 1040-1041 and 1058-1059 and columns 100-101 are grey,
    // leaving a 1716 by 16 inside that starts at (102, 1042).
    EXPECT_TRUE(grey(100, 1040)) << describe(img.at(100, 1040));
    EXPECT_TRUE(grey(1819, 1059)) << describe(img.at(1819, 1059));
    // Just outside the frame, on the left, right and below, the screen stays black.
    EXPECT_TRUE(near(img.at(99, 1050), 0, 0, 0));
    EXPECT_TRUE(near(img.at(1820, 1050), 0, 0, 0));
    EXPECT_TRUE(near(img.at(500, 1060), 0, 0, 0));
    EXPECT_TRUE(grey(500, 1041));
    EXPECT_TRUE(green(500, 1042));
    EXPECT_TRUE(green(500, 1057));
    EXPECT_TRUE(grey(500, 1058));
    EXPECT_TRUE(grey(101, 1050));
    EXPECT_TRUE(green(102, 1050)) << describe(img.at(102, 1050));
    EXPECT_TRUE(green(746, 1050)) << describe(img.at(746, 1050));
    EXPECT_TRUE(grey(747, 1050)) << describe(img.at(747, 1050));
}

TEST_F(LoaderScreenTest, BarWidthFollowsProgress)
{
    installFont();
    loader.init();
    struct Case {
        float progress;
        int lastGreen;  // -1: no green at all
    };
    // Green fills progress percent of the 1716 inner columns. 50 gives 858 columns, so the last
    // green is at 959. 100 fills to 1817, right next to the grey right border at 1818.
    for (const Case c : {Case{0.0f, -1}, Case{50.0f, 102 + 858 - 1}, Case{100.0f, 102 + 1716 - 1}}) {
        loader.setProgress(c.progress);
        loader.drawLoadingScreen();
        const Image img = win.readBack();
        if (c.lastGreen < 0) {
            // At 0 progress the unfilled inside shows grey at column 102, not green.
            EXPECT_TRUE(near(img.at(102, 1050), 100, 100, 100, 1)) << c.progress;
        } else {
            EXPECT_TRUE(near(img.at(c.lastGreen, 1050), 0, 255, 0, 1)) << c.progress;
            EXPECT_TRUE(near(img.at(c.lastGreen + 1, 1050), 100, 100, 100, 1)) << c.progress;
        }
    }
}

TEST_F(LoaderScreenTest, WithoutTheFontTheFrameIsBlack)
{
    loader.init();
    loader.setProgress(80.0f);
    loader.addMessage("Requesting BIGTRE.TRE");
    // Red is cleared first, so an all-black result shows the loader painted the frame black rather
    // than leaving it untouched.
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    loader.drawLoadingScreen();
    EXPECT_TRUE(allBlack(win.readBack()));
}

TEST_F(LoaderScreenTest, DrawsNothingOnceDone)
{
    installFont();
    loader.init();
    loader.start([](Loader* l) { l->setProgress(100.0f); });
    // Polls up to 500 times at 2 ms each, about a second, for the worker to finish.
    for (int i = 0; i < 500 && !loader.isDone(); ++i) SDL_Delay(2);
    ASSERT_TRUE(loader.isDone());
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Once the loader is done, this call must leave the red clear intact, both in the bar area and
    // in the corner.
    loader.drawLoadingScreen();
    const Image img = win.readBack();
    EXPECT_TRUE(near(img.at(960, 1050), 255, 0, 0));
    EXPECT_TRUE(near(img.at(0, 0), 255, 0, 0));
}

TEST_F(LoaderScreenTest, LeavesMatricesAndStateAsFound)
{
    installFont();
    loader.init();
    // Blend is turned on and culling off before drawing, so the checks show that the loader
    // restores the caller's flags rather than fixed defaults.
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    GLint depthBefore = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
    loader.drawLoadingScreen();
    GLint depthAfter = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    EXPECT_EQ(depthAfter, depthBefore);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    // After the draw, texturing is off and the texture environment is MODULATE. glGetError also
    // catches any invalid call made while drawing.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint env = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    EXPECT_EQ(env, GL_MODULATE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Uses no window: only the reset of the state and the SDL_ttf start are checked.
TEST(LoaderInit, StartsSdlTtfAndClearsTheLog)
{
    Loader loader;
    loader.start([](Loader* l) {
        l->setProgress(40.0f);
        l->addMessage("a line");
    });
    loader.init();  // joins the finished worker first
    EXPECT_EQ(TTF_WasInit(), 1);
    EXPECT_FALSE(loader.isDone());
    EXPECT_EQ(loader.getProgress(), 0.0f);
    EXPECT_TRUE(loader.getMessages().empty());
}

TEST_F(LoaderScreenTest, NoticesAreDrawnInYellowBelowTheTitleUntilTheNextStart)
{
    installFont();
    loader.init();
    EXPECT_FALSE(loader.drawNotices()) << "nothing to say, nothing drawn";
    const std::vector<std::string> lines = {"PALETTE.IFF is missing or damaged: the game has no colours and stays dark.",
                                            "Copy the game's files into ./assets."};
    for (const std::string& line : lines) loader.addNotice(line);
    ASSERT_TRUE(loader.drawNotices());
    const Image img = win.readBack();
    saveScreenshot(img, "loader_notices");

    int textHeight = 0;
    EXPECT_EQ(textMismatches(img, "Vantorfall", 50, 50, &textHeight), 0);
    TTF_Font* font = TTF_OpenFont(unifont, 36);
    ASSERT_NE(font, nullptr);
    // Notices are spaced by the font's line skip plus 5, not by the rendered text height used for
    // the log.
    const int step = TTF_FontLineSkip(font) + 5;
    TTF_CloseFont(font);
    EXPECT_EQ(textMismatches(img, lines[0], 100, 150, nullptr, true), 0);
    EXPECT_EQ(textMismatches(img, lines[1], 100, 150 + step, nullptr, true), 0);
    // The second line does not match at the first line's place, so the two notices are drawn on
    // separate rows.
    EXPECT_GT(textMismatches(img, lines[1], 100, 150, nullptr, true), 0);
    loader.endNotices();

    // The next start begins without them.
    loader.start([](Loader*) {});
    while (!loader.isDone()) std::this_thread::yield();
    EXPECT_TRUE(loader.getNotices().empty());
}

// A set written by the data-set tool alone (no script copying a font in)
// holds the notice screen's font: the notice is readable, not a blank page.
TEST_F(LoaderScreenTest, NoticesShowOnADataSetTheDataSetToolWroteAlone)
{
    // installFont is not called here, so the only font is whatever vf_make_dataset wrote under
    // assets. Matching against unifont checks that it renders the same glyphs at size 36.
    const ProcessResult made = runProcess(programPath("vf_make_dataset"), {(dir / "assets").string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    loader.init();
    const std::string line = "BIGTRE.TRE is damaged.";
    loader.addNotice(line);
    ASSERT_TRUE(loader.drawNotices());
    const Image img = win.readBack();
    saveScreenshot(img, "loader_notices_of_the_tool_set");
    EXPECT_FALSE(allBlack(img));
    EXPECT_EQ(textMismatches(img, "Vantorfall", 50, 50), 0);
    EXPECT_EQ(textMismatches(img, line, 100, 150, nullptr, true), 0);
    loader.endNotices();
}
