// Both game programs run whole, as child processes on an X server of their
// own: the intro of the synthetic data set plays at start-up, Escape ends it,
// and the main menu shows.
#include "display/PalettedDisplay.h"
#include "support/CloseRequest.h"
#include "support/GameRun.h"
#include "support/SyntheticGameRun.h"
#include "support/ProcessRunner.h"
#include "support/SyntheticDataSet.h"
#include "support/TempDir.h"
#include "support/XTestInput.h"
#include "support/XWindowControl.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

using vftest::framePixel;

// A 6-bit palette value as the display shows it.
int eightBit(int v)
{
    return v * 255 / 63;
}

class IntroRun : public vftest::SyntheticGameRun {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(prepare(""));
        // Shots long enough to be seen whatever the machine's pace.
        dir.write("assets/MID_1.IFF", vftest::syntheticIntro(400, 400));
    }
};

TEST_P(IntroRun, TheIntroPlaysAtStartUpAndEscapeGivesTheMenu)
{
    server.use();
    vftest::XTestInput input;
    ASSERT_TRUE(input.ok());
    vftest::XWindowControl x(server.display());
    const fs::path bindings = dir / "default_bindings.cfg";

    enum Step { WaitingForIntro, Leaving, WaitingForMenu, Closing };
    Step step = WaitingForIntro;
    vftest::Image introShot;
    vftest::Image menuShot;
    SteadyClock::time_point pressedAt{};
    vftest::CloseRequest close;
    bool down = false;
    vftest::Image lastImage;
    vftest::ProcessOptions options = vftest::gameRunOptions(dir.path(), server.display());
    options.whileRunning = [&](int pid) {
        // Once asked to close, the program has 10 s to end.
        if (close.sent()) return close.step(x, 0, pid, SteadyClock::now());
        if (!fs::exists(bindings)) return true;
        const unsigned long window = x.findWindowOfProcess(pid);
        if (!window) return true;
        const SteadyClock::time_point now = SteadyClock::now();
        if (down && now - pressedAt > std::chrono::milliseconds(250)) {
            input.key(XK_Escape, false);
            down = false;
        }
        const vftest::Image image = x.capture(window);
        if (image.empty()) return true;
        lastImage = image;
        // Row 40 of the frame: the sky in the first shot, the board's rows on the menu.
        const vftest::Image::Pixel sky = framePixel(image, 10, 40);
        const bool introShows = vftest::near(sky, eightBit(8), eightBit(16), eightBit(40), 6);
        // The board's colour in the data set's game palette (entry i is i, 2i, 63 - i, modulo 64).
        const int board = vftest::kSyntheticBoardColour;
        const bool menuShows = vftest::near(framePixel(image, 48, 60), eightBit(board % 64), eightBit(2 * board % 64),
                                            eightBit(63 - board % 64), 6);
        switch (step) {
        case WaitingForIntro:
            if (!introShows) return true;
            introShot = image;
            step = Leaving;
            [[fallthrough]];
        case Leaving:
            // Pressed while the intro shows; again when a press was lost.
            if (introShows && !down && now - pressedAt > std::chrono::seconds(2)) {
                input.moveTo(1024, 600);
                input.key(XK_Escape, true);
                down = true;
                pressedAt = now;
            } else if (!introShows && !down) {
                step = WaitingForMenu;
            }
            return true;
        case WaitingForMenu:
            if (menuShows) {
                menuShot = image;
                step = Closing;
            }
            return true;
        case Closing:
            return close.step(x, window, pid, now);
        }
        return true;
    };
    options.timeout = std::chrono::seconds(180);
    const vftest::ProcessResult result = vftest::runProcess(vftest::programPath(GetParam()), {}, options);
    if (!lastImage.empty()) vftest::saveScreenshot(lastImage, std::string(GetParam()) + "_last");
    ASSERT_FALSE(result.timedOut) << "step " << step << ", last picture " << lastImage.width << "x" << lastImage.height
                                  << " sky " << (lastImage.empty() ? "-" : vftest::describe(framePixel(lastImage, 10, 40)))
                                  << "\n" << result.out << result.err;
    EXPECT_FALSE(close.unanswered()) << close.describe();
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(step, Closing);
    EXPECT_FALSE(introShot.empty()) << "the intro's sky was never seen";
    EXPECT_FALSE(menuShot.empty()) << "the menu's board was never seen";
    vftest::saveScreenshot(introShot, std::string(GetParam()) + "_intro");
    vftest::saveScreenshot(menuShot, std::string(GetParam()) + "_menu");
    // The intro read its file and its texts; nothing it names is missing.
    EXPECT_NE(result.out.find("IFF SAX:opening ./assets/MID_1.IFF"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("Unable to open IFF archive"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("not a PAK archive"), std::string::npos) << result.out;
    EXPECT_EQ(vftest::countOf(result.out, "Terminating: System request.\n"), 1u) << result.out;
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, IntroRun, ::testing::Values("vantorfall", "vantorfall_vr"));

} // namespace
