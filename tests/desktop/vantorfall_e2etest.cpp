// The desktop build run whole, as a child process on an X server of its own,
// in a fresh working folder: the window's size from the settings (or the
// defaults), the size the engine draws with, the settings file left as it
// was, the window's close request ending the game, and a window that cannot
// open ending start-up.
#include "support/GameRun.h"
#include "support/PrivateXServer.h"
#include "support/ProcessRunner.h"
#include "support/SyntheticDataSet.h"
#include "support/TempDir.h"
#include "support/XWindowControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

using vftest::countOf;
using vftest::readFileText;

// The columns of one row of a capture in the menu board's colour: first and
// one past the last (the backdrop behind the board has other colours).
struct Span {
    int begin = -1;
    int end = -1;
};

Span boardSpan(const vftest::Image& image, int row)
{
    Span span;
    for (int x = 0; x < image.width; ++x) {
        if (vftest::hasSyntheticBoardColour(image.at(x, row))) {
            if (span.begin < 0) span.begin = x;
            span.end = x + 1;
        }
    }
    return span;
}

class Vantorfall : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.ok()) << server.error();
        ASSERT_TRUE(vftest::installLoadingScreenFont(dir.path()))
            << "the loading screen's font (Debian package fonts-unifont)";
    }

    vftest::ProcessOptions options() const { return vftest::gameRunOptions(dir.path(), server.display()); }

    // Runs the game until it runs and, given `ready`, shows a picture that
    // `ready` accepts; captures its window, then closes it as a window
    // manager does until the program has gone.
    vftest::ProcessResult runAndClose(const vftest::GamePictureReady& ready)
    {
        return vftest::runGameAndClose(
            "vantorfall", options(), server.display(),
            [&](vftest::XWindowControl& x, unsigned long window) {
                windowTitle = x.title(window);
                shot = x.capture(window);
            },
            ready);
    }

    void expectClosedCleanly(const vftest::ProcessResult& result)
    {
        ASSERT_FALSE(result.timedOut) << result.out << result.err;
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        const std::string end = "Terminating: System request.\n";
        ASSERT_GE(result.out.size(), end.size()) << result.out;
        EXPECT_EQ(result.out.substr(result.out.size() - end.size()), end);
        EXPECT_EQ(countOf(result.out, "Terminating: "), 1u);
        EXPECT_EQ(windowTitle, "Vantorfall");
    }

    // The menu board of the synthetic data set sits centred in the 320-wide
    // frame; the engine scales that frame to the size it read from the
    // settings. Drawn with the window's own size, the board is centred in
    // the window and takes the same share of its width at any size.
    void expectBoardCentred(double& widthShare)
    {
        ASSERT_FALSE(shot.empty());
        const Span board = boardSpan(shot, shot.height / 2);
        ASSERT_GE(board.begin, 0) << "no board in the middle row";
        EXPECT_NEAR(board.begin, shot.width - board.end, 2) << board.begin << ".." << board.end;
        widthShare = static_cast<double>(board.end - board.begin) / shot.width;
    }

    vftest::PrivateXServer server{"1920x1200x24"};
    vftest::TempDir dir;
    std::string windowTitle;
    vftest::Image shot;
};

TEST_F(Vantorfall, WithoutSettingsTheWindowIs800By600AndTheEngineDrawsAtThatSize)
{
    vftest::writeSyntheticDataSet(dir / "assets");
    const vftest::ProcessResult result = runAndClose(vftest::showsSyntheticMenu);
    expectClosedCleanly(result);
    EXPECT_EQ(result.out.find("Unable to load asset"), std::string::npos) << result.out;
    EXPECT_EQ(shot.width, 800);
    EXPECT_EQ(shot.height, 600);
    vftest::saveScreenshot(shot, "vantorfall_800x600");
    double share = 0;
    expectBoardCentred(share);
    // The board spans 232 of the frame's 320 columns.
    EXPECT_NEAR(share, 232.0 / 320.0, 0.01);
    EXPECT_FALSE(fs::exists(dir / "assets/config.ini")) << "no settings file is written";
}

TEST_F(Vantorfall, TheSettingsFileChoosesTheWindowAndIsLeftUnchanged)
{
    const std::string settings =
        "; a player's settings\n"
        "[Window]\nwidth=1024\nheight=768\nfullscreen=false\n"
        "[Input]\nbindings_file=none\n";
    dir.write("assets/config.ini", settings);
    vftest::writeSyntheticDataSet(dir / "assets");
    const vftest::ProcessResult result = runAndClose(vftest::showsSyntheticMenu);
    expectClosedCleanly(result);
    EXPECT_EQ(shot.width, 1024);
    EXPECT_EQ(shot.height, 768);
    double share = 0;
    expectBoardCentred(share);
    EXPECT_NEAR(share, 232.0 / 320.0, 0.01);
    EXPECT_EQ(readFileText(dir / "assets/config.ini"), settings);
}

TEST_F(Vantorfall, WithoutDataItLoadsToTheEndAndAClosedWindowEndsIt)
{
    const vftest::ProcessResult result = runAndClose({});
    expectClosedCleanly(result);
    for (const char* name : {"BIGTRE.TRE", "LILTRE.TRE", "VOCLIST.TRE"}) {
        EXPECT_EQ(countOf(result.out, std::string("Unable to load asset '") + name + "' (Did you set the TK base folder ?).\n"),
                  1u)
            << result.out;
    }
    EXPECT_EQ(countOf(result.err, "Failed to open ISO file: ./TK.DAT\n"), 1u) << result.err;
    // The desktop build has no headset to look for.
    EXPECT_EQ(result.out.find("[OpenXR]"), std::string::npos) << result.out;
    EXPECT_EQ(shot.width, 800);
    EXPECT_EQ(shot.height, 600);
}

TEST_F(Vantorfall, AWindowThatCannotOpenEndsStartUpWithAnError)
{
    const struct {
        const char* driver;
        const char* reason;  // what the screen reports
    } cases[] = {
        {"no-such-driver", "Unable to initialize SDL: "},
        // A video driver without OpenGL: SDL starts, the window does not.
        {"dummy", "SDL_CreateWindow failed: "},
    };
    for (const auto& c : cases) {
        vftest::ProcessOptions o = options();
        o.env["SDL_VIDEODRIVER"] = c.driver;
        o.timeout = std::chrono::seconds(60);
        const vftest::ProcessResult result = vftest::runProcess(vftest::programPath("vantorfall"), {}, o);
        ASSERT_FALSE(result.timedOut) << c.driver;
        EXPECT_EQ(result.signal, 0) << c.driver << result.err;
        EXPECT_EQ(result.exitCode, 1) << c.driver << result.out << result.err;
        EXPECT_EQ(result.out.rfind(c.reason, 0), 0u) << c.driver << result.out;
        EXPECT_EQ(result.err, "The game window could not be opened (800x600); the game cannot start.\n") << c.driver;
        // Nothing after the window: no power-on effect, no loading, no engine.
        EXPECT_EQ(result.out.find("Unable to load asset"), std::string::npos) << c.driver << result.out;
        EXPECT_FALSE(fs::exists(dir / "default_bindings.cfg")) << c.driver;
    }
}

} // namespace
