// The VR build run whole, as a child process on an X server of its own, in a
// fresh working folder: start-up with and without game data, and the window's
// close request ending it.
#include "support/GameRun.h"
#include "support/PrivateXServer.h"
#include "support/ProcessRunner.h"
#include "support/SyntheticDataSet.h"
#include "support/TempDir.h"
#include "support/XTestInput.h"
#include "support/XWindowControl.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kSettings =
    "; settings of an e2e run\n"
    "[Window]\nwidth=1200\nheight=800\n"
    "[Input]\nbindings_file=none\n";

using vftest::countOf;
using vftest::readFileText;

class VantorfallVr : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.ok()) << server.error();
        dir.write("assets/config.ini", std::string(kSettings));
        ASSERT_TRUE(vftest::installLoadingScreenFont(dir.path()))
            << "the loading screen's font (Debian package fonts-unifont)";
    }

    // Runs the game until it runs and, given `ready`, shows a picture that
    // `ready` accepts; calls `look` with its window, then closes the window
    // the way a window manager does, again every few
    // seconds until the program has gone.
    vftest::ProcessResult runAndClose(const vftest::GamePictureReady& ready, const vftest::GameWindowLook& look = {})
    {
        return vftest::runGameAndClose(
            "vantorfall_vr", vftest::gameRunOptions(dir.path(), server.display()), server.display(),
            [&](vftest::XWindowControl& x, unsigned long window) {
                windowTitle = x.title(window);
                if (look) look(x, window);
            },
            ready);
    }

    vftest::PrivateXServer server{"2048x1200x24"};
    vftest::TempDir dir;
    std::string windowTitle;
};

TEST_F(VantorfallVr, WithoutDataItStartsLoadsToTheEndAndAClosedWindowEndsIt)
{
    const vftest::ProcessResult result = runAndClose({});
    ASSERT_FALSE(result.timedOut) << result.out << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;

    const std::string& out = result.out;
    EXPECT_EQ(countOf(out, "[OpenXR] initOpenXR() a échoué, fallback vers HXScreen.\n"), 1u) << out;
    for (const char* name : {"BIGTRE.TRE", "LILTRE.TRE", "VOCLIST.TRE"}) {
        EXPECT_EQ(countOf(out, std::string("Unable to load asset '") + name + "' (Did you set the TK base folder ?).\n"), 1u)
            << out;
        EXPECT_EQ(countOf(result.err, std::string("Failed to open file: ./assets/") + name + "\n"), 1u) << result.err;
    }
    EXPECT_EQ(countOf(result.err, "Failed to open ISO file: ./TK.DAT\n"), 1u) << result.err;
    // The fallback line comes before loading starts, the end comes last.
    EXPECT_LT(out.find("[OpenXR]"), out.find("Unable to load asset"));
    EXPECT_EQ(out.substr(out.size() - std::string("Terminating: System request.\n").size()),
              "Terminating: System request.\n");
    EXPECT_EQ(countOf(out, "Terminating: "), 1u);

    // Loading ran to its end: the bindings are written once the engine starts.
    const std::string bindings = readFileText(dir / "default_bindings.cfg");
    EXPECT_NE(bindings.find("8,0,-1,41,1"), std::string::npos) << bindings;
    EXPECT_NE(bindings.find("2056,5,0,1,-1"), std::string::npos) << bindings;
    EXPECT_EQ(readFileText(dir / "assets/config.ini"), kSettings);
    EXPECT_EQ(windowTitle, "Vantorfall");
}

TEST_F(VantorfallVr, WithTheSyntheticDataSetTheMenuIsShown)
{
    // The settings the desktop build's run script writes: its 800x600 window.
    dir.write("assets/config.ini", std::string("[Window]\nwidth=800\nheight=600\n[Input]\nbindings_file=none\n"));
    vftest::writeSyntheticDataSet(dir / "assets");
    vftest::Image shot;
    const vftest::ProcessResult result =
        runAndClose(vftest::showsSyntheticMenu,
                    [&](vftest::XWindowControl& x, unsigned long window) { shot = x.capture(window); });
    ASSERT_FALSE(result.timedOut) << result.out << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(result.out.find("Unable to load asset"), std::string::npos) << result.out;
    EXPECT_EQ(result.err.find("Failed to open file"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("Terminating: System request.\n"), std::string::npos) << result.out;

    ASSERT_FALSE(shot.empty());
    vftest::saveScreenshot(shot, "vantorfall_vr_menu");
    EXPECT_TRUE(vftest::showsSyntheticMenu(shot));
    std::set<uint32_t> colours;
    size_t lit = 0;
    for (size_t i = 0; i + 3 < shot.rgba.size(); i += 4) {
        const uint32_t c = uint32_t{shot.rgba[i]} << 16 | uint32_t{shot.rgba[i + 1]} << 8 | shot.rgba[i + 2];
        colours.insert(c);
        if (c != 0) ++lit;
    }
    // The board, the buttons and the cursor in the data set's palette.
    EXPECT_GE(colours.size(), 3u);
    EXPECT_GT(lit, size_t(shot.width) * size_t(shot.height) / 20);

    // Where the board is: the flat fallback draws the frame over its whole
    // 1920x1080 window, whatever size the settings give (800x600 here): a
    // 1440x1080 picture between bars, with the board (232x100 of the
    // frame's 320x200) centred in it.
    ASSERT_EQ(shot.width, 1920);
    ASSERT_EQ(shot.height, 1080);
    int left = shot.width, right = -1, top = shot.height, bottom = -1;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (vftest::hasSyntheticBoardColour(shot.at(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "no board drawn";
    EXPECT_NEAR((left + right) / 2.0, 960.0, 4.0) << left << ".." << right;
    EXPECT_NEAR(right + 1 - left, 232 * 1440 / 320, 8) << left << ".." << right;
    // Its 100 rows take the window's whole height's share.
    EXPECT_NEAR(bottom + 1 - top, 100 * 1080 / 200, 8) << top << ".." << bottom;
}

TEST_F(VantorfallVr, EscapeEndsTheIntroThenTheMenuAndTheEmptyStackEndsTheProgram)
{
    vftest::writeSyntheticDataSet(dir / "assets");
    server.use();
    vftest::XTestInput input;
    ASSERT_TRUE(input.ok());
    vftest::XWindowControl x(server.display());

    vftest::ProcessOptions options = vftest::gameRunOptions(dir.path(), server.display());
    Clock::time_point pressedAt{};
    bool down = false;
    int presses = 0;
    options.whileRunning = [&](int pid) {
        if (!fs::exists(dir / "default_bindings.cfg") || !x.findWindowOfProcess(pid)) return true;
        const Clock::time_point now = Clock::now();
        // Held long enough for a frame to see it, then released; again every
        // second until the program has gone (a press during a fade is dropped).
        if (!down && now - pressedAt > std::chrono::seconds(1)) {
            input.moveTo(1000, 600);
            input.key(XK_Escape, true);
            down = true;
            pressedAt = now;
            ++presses;
        } else if (down && now - pressedAt > std::chrono::milliseconds(250)) {
            input.key(XK_Escape, false);
            down = false;
        }
        // Two minutes of presses: a loaded machine may take long to bring
        // the intro and the menu up.
        return presses < 120;
    };
    const vftest::ProcessResult result = vftest::runProcess(vftest::programPath("vantorfall_vr"), {}, options);
    ASSERT_FALSE(result.timedOut) << result.out << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    // The main loop ran out of activities: main returned, nothing terminated it.
    EXPECT_EQ(result.out.find("Terminating"), std::string::npos) << result.out;
    EXPECT_GE(presses, 1);
}

} // namespace
