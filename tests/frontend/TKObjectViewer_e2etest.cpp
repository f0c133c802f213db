// Both game programs run whole on an X server of their own: from the main
// menu, a real click on the object viewer's button opens the viewer with the
// synthetic data set's cube turning in it, a click on its exit button
// returns to the menu, and Escape on the menu ends the program with 0.
#include "display/PalettedDisplay.h"
#include "support/GameRun.h"
#include "support/ObjViewWriter.h"
#include "support/SyntheticGameRun.h"
#include "support/ProcessRunner.h"
#include "support/SyntheticDataSet.h"
#include "support/TempDir.h"
#include "support/XTestInput.h"
#include "support/XWindowControl.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using vftest::framePixel;

// Whether the pixel shows entry `index` of the data set's game palette
// (i, 2i, 63 - i, modulo 64, in 6 bits).
bool shows(const vftest::Image::Pixel& p, int index)
{
    const auto eight = [](int v) { return v * 255 / 63; };
    return vftest::near(p, eight(index % 64), eight(2 * index % 64), eight(63 - index % 64), 6);
}

class ViewerRun : public vftest::SyntheticGameRun {};

TEST_P(ViewerRun, TheViewerButtonOpensTheViewerItsExitReturnsAndEscapeEnds)
{
    server.use();
    vftest::XTestInput input;
    ASSERT_TRUE(input.ok());
    vftest::XWindowControl x(server.display());
    const fs::path bindings = dir / "default_bindings.cfg";

    // The steps of the run; each action waits a moment after the previous one
    // so that it falls in a frame of its own.
    enum Step {
        WaitingForIntro,
        WaitingForMenu,
        PointingAtViewer,
        WaitingForViewer,
        PointingAtExit,
        WaitingForMenuAgain,
        Leaving,
    };
    Step step = WaitingForIntro;
    int action = 0;  // the actions taken in this step
    SteadyClock::time_point lastAction{};
    vftest::Image viewerShot, menuShot, lastImage;
    bool cubeSeen = false;

    unsigned long gameWindow = 0;  // the game's window, once found
    vftest::HeldKeyWatch clickHold;  // keeps a click's button down until the game has seen it
    // A click at frame point (fx, fy), one step every 250 ms; true once done.
    const auto clickAt = [&](int fx, int fy) {
        const SteadyClock::time_point now = SteadyClock::now();
        if (now - lastAction < milliseconds(250)) return false;
        lastAction = now;
        return input.clickFramePointStep(action, gameWindow, fx, fy, &clickHold, &x);
    };

    vftest::ProcessOptions options = vftest::gameRunOptions(dir.path(), server.display());
    options.timeout = std::chrono::seconds(420);  // a busy machine runs software GL slowly
    options.whileRunning = [&](int pid) {
        if (!fs::exists(bindings)) return true;
        const unsigned long window = x.findWindowOfProcess(pid);
        if (!window) return true;
        gameWindow = window;
        const vftest::Image image = x.capture(window);
        if (image.empty()) return true;
        lastImage = image;
        // The board, and the sky in the colour the menu's own palette range gives it.
        const bool menuShows = shows(framePixel(image, 48, 60), vftest::kSyntheticBoardColour) &&
                               vftest::near(framePixel(image, 300, 100), 16 * 255 / 63, 32 * 255 / 63, 56 * 255 / 63, 6);
        const bool introShows = vftest::showsSyntheticIntro(image);
        const bool viewerShows = shows(framePixel(image, 160, 5), vftest::kSyntheticViewerFrameColour) &&
                                 shows(framePixel(image, 30, 40), vftest::kSyntheticViewerBackgroundColour);
        const SteadyClock::time_point now = SteadyClock::now();
        switch (step) {
        case WaitingForIntro:
            // The intro plays first; Escape ends it, again if a press was lost. Only while the
            // intro still shows: the menu can take seconds to come up on a loaded machine, and
            // a second Escape queued for it would end the program.
            if (!menuShows) {
                if (introShows && now - lastAction > std::chrono::seconds(2)) {
                    input.tap(XK_Escape);
                    lastAction = now;
                }
                return true;
            }
            step = WaitingForMenu;
            lastAction = now;
            return true;
        case WaitingForMenu:
            if (menuShows && now - lastAction > milliseconds(500)) step = PointingAtViewer;
            return true;
        case PointingAtViewer:
            // Button 4 (the object viewer): x 55 to 266, y 103 to 118.
            if (clickAt(150, 110)) step = WaitingForViewer;
            return true;
        case WaitingForViewer: {
            if (!viewerShows) {
                if (now - lastAction > std::chrono::seconds(10) && menuShows) step = PointingAtViewer;
                return true;
            }
            // The cube, entry 40 and lit, more red than blue, in the middle.
            const vftest::Image::Pixel middle = framePixel(image, 160, 85);
            if (middle[0] > middle[2] + 20) {
                cubeSeen = true;
                viewerShot = image;
                step = PointingAtExit;
            }
            return true;
        }
        case PointingAtExit:
            // The exit: x 272 to 302, y 170 to 185.
            if (clickAt(285, 177)) step = WaitingForMenuAgain;
            return true;
        case WaitingForMenuAgain:
            if (menuShows) {
                menuShot = image;
                step = Leaving;
                lastAction = now;
            } else if (viewerShows && now - lastAction > std::chrono::seconds(10)) {
                step = PointingAtExit;
            }
            return true;
        case Leaving:
            if (now - lastAction > std::chrono::seconds(2)) {
                input.tap(XK_Escape);
                lastAction = now;
            }
            return true;
        }
        return true;
    };
    const vftest::ProcessResult result = vftest::runProcess(vftest::programPath(GetParam()), {}, options);
    if (!lastImage.empty()) vftest::saveScreenshot(lastImage, std::string(GetParam()) + "_viewer_last");
    ASSERT_FALSE(result.timedOut) << "step " << step << "\n" << result.out << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(step, Leaving);
    EXPECT_TRUE(cubeSeen) << "the viewer never showed the cube";
    EXPECT_FALSE(menuShot.empty()) << "the menu never came back";
    if (!viewerShot.empty()) vftest::saveScreenshot(viewerShot, std::string(GetParam()) + "_viewer");
    // The viewer read its list and art and found both objects.
    EXPECT_NE(result.out.find("Listing content of PAK archives 'OBJVIEW.PAK: file 4'"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("not found in TRE"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("No model to draw"), std::string::npos) << result.out;
    // Escape ended the program, not the window's close.
    EXPECT_EQ(result.out.find("Terminating: System request."), std::string::npos) << result.out;
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, ViewerRun, ::testing::Values("vantorfall", "vantorfall_vr"));

} // namespace
