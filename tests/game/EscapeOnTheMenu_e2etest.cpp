// Escape in the desktop program over the synthetic data set, by real keys on
// an X server of the test's own. Escape skips the intro; pressed again at
// once, as an impatient player does while the picture still fades, it does
// not reach the menu, which would end the game. Once the menu has stood for
// a moment, Escape on it ends the game, which says so, with 0.
#include "support/GameRun.h"
#include "support/ProcessRunner.h"
#include "support/SyntheticGameRun.h"
#include "support/TrainingFlightDriver.h"
#include "support/XTestInput.h"
#include "support/XWindowControl.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

class EscapeOnTheMenu : public vftest::SyntheticGameRun {};

TEST_F(EscapeOnTheMenu, EscapePressedTwiceToSkipTheIntroLeavesTheMenuAndALaterOneEndsTheGame)
{
    server.use();
    vftest::XTestInput input;
    ASSERT_TRUE(input.ok());
    vftest::XWindowControl x(server.display());
    const fs::path said = dir / "said.txt";
    vftest::TrainingFlightDriver hands(input, x, dir.path(), said);

    enum Step { WaitingForTheIntro, WaitingForTheMenu, Watching, Leaving };
    const char* const stepNames[] = {"waiting for the intro", "waiting for the menu", "watching the menu", "leaving"};
    Step step = WaitingForTheIntro;
    SteadyClock::time_point menuFrom{}, lastPress{};
    bool menuStayed = false;
    const vftest::Image& lastImage = hands.lastImage;
    const auto tapEscape = [&] {
        input.key(XK_Escape, true);
        std::this_thread::sleep_for(milliseconds(120));
        input.key(XK_Escape, false);
        lastPress = SteadyClock::now();
    };

    vftest::ProcessOptions options = vftest::gameRunOptions(dir.path(), server.display());
    options.timeout = std::chrono::seconds(180);
    options.whileRunning = [&](int pid) {
        const SteadyClock::time_point now = SteadyClock::now();
        // A new picture at every look.
        if (!hands.look(pid, now, milliseconds(0))) return true;
        switch (step) {
        case WaitingForTheIntro:
            if (!lastImage.empty() && vftest::showsSyntheticIntro(lastImage)) {
                // Once to skip it, and once more a quarter of a second later.
                tapEscape();
                std::this_thread::sleep_for(milliseconds(250));
                tapEscape();
                step = WaitingForTheMenu;
            }
            return true;
        case WaitingForTheMenu:
            if (!lastImage.empty() && vftest::showsSyntheticMenu(lastImage)) {
                menuFrom = now;
                step = Watching;
            }
            return true;
        case Watching:
            if (now - menuFrom > std::chrono::seconds(3)) {
                menuStayed = vftest::showsSyntheticMenu(lastImage);
                tapEscape();
                step = Leaving;
            }
            return true;
        case Leaving:
            // A press lost on a loaded machine: pressed again.
            if (now - lastPress > std::chrono::seconds(4)) tapEscape();
            return true;
        }
        return true;
    };
    const vftest::ProcessResult result = vftest::runGameSaying(vftest::programPath("vantorfall"), options, said);
    const std::string out = vftest::readWholeFile(said);
    ASSERT_FALSE(result.timedOut) << "stuck " << stepNames[step] << "\n" << out << result.err;
    EXPECT_EQ(step, Leaving) << "the game ended while " << stepNames[step] << "\n" << out;
    EXPECT_TRUE(menuStayed);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(out.find("Leaving the game (Escape on the main menu)"), std::string::npos) << out;
}

} // namespace
