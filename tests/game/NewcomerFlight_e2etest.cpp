// A newcomer's first flight through the whole desktop program over the
// synthetic data set, on an X server of the test's own, by real keys: past
// the intro and the training menu into the training flight, which puts the
// aircraft in the air; the player then does nothing but hold the throttle
// key, the stick left level. A minute of flight time later (the flight says
// so itself, by the game's own clock, however slowly a loaded machine draws)
// the aircraft is still flying, clear of the ground, and has never crashed;
// Escape ends the flight and closing the window ends the program with 0.
#include "support/GameRun.h"
#include "support/ProcessRunner.h"
#include "support/TrainingFlightRun.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace NewcomerFlight_e2etest {

namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using NewcomerFlight = vftest::TrainingFlightRun;

TEST_F(NewcomerFlight, HoldingOnlyTheThrottleWithTheStickLevelStillFliesAMinuteLater)
{
    ASSERT_NO_FATAL_FAILURE(takeTheControls("newcomer"));
    vftest::TrainingFlightDriver& hands = *this->hands;
    vftest::XTestInput& input = *this->input;

    enum Step { ReachingTheFlight, HoldingTheThrottle, Ending, Closing };
    const char* const stepNames[] = {"reaching the training flight", "holding the throttle", "ending the flight",
                                     "closing"};
    Step step = ReachingTheFlight;
    SteadyClock::time_point throttleFrom{};
    bool throttleHeld = false;
    const std::string& out = hands.said;
    const vftest::Image& lastImage = hands.lastImage;

    vftest::ProcessOptions options = vftest::gameRunOptions(dir.path(), server.display());
    // A minute of the flight's own clock, which a loaded machine's slow
    // frames stretch to several of the wall clock's.
    options.timeout = std::chrono::seconds(600);
    options.whileRunning = [&](int pid) {
        const SteadyClock::time_point now = SteadyClock::now();
        if (!hands.look(pid, now, milliseconds(500))) return true;
        switch (step) {
        case ReachingTheFlight:
            if (hands.reachTrainingFlight(hands.window, lastImage, out, now)) {
                keep(lastImage, "1_start");
                throttleFrom = now;
                step = HoldingTheThrottle;
            }
            return true;
        case HoldingTheThrottle:
            // The throttle-up key, held down for the whole flight; nothing
            // else is touched.
            if (!throttleHeld && now - throttleFrom > milliseconds(300)) {
                input.key(XK_equal, true);
                throttleHeld = true;
            }
            if (out.find("The aircraft crashed") != std::string::npos ||
                out.find("Flight time 1 min") != std::string::npos) {
                keep(lastImage, "2_a_minute_later");
                input.key(XK_equal, false);
                hands.lastAction = now;
                step = Ending;
            }
            return true;
        case Ending:
            if (hands.endFlightAndClose(now)) step = Closing;
            return true;
        case Closing:  // look() watches the program end
            return true;
        }
        return true;
    };
    const vftest::ProcessResult result = vftest::runGameSaying(vftest::programPath("vantorfall"), options, said);
    hands.said = vftest::readWholeFile(said);
    keep(lastImage, "3_last");
    ASSERT_FALSE(hands.close.unanswered()) << hands.close.describe() << "\n" << out << result.err;
    ASSERT_FALSE(result.timedOut) << "stuck " << stepNames[step] << " (" << hands.stage() << ")\n" << out << result.err;
    EXPECT_EQ(step, Closing) << stepNames[step];
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(out.find("The aircraft crashed"), std::string::npos) << out;
    const size_t report = out.find("Flight time 1 min: ");
    ASSERT_NE(report, std::string::npos) << out;
    int height = 0, speed = 0;
    char state[16] = {};
    ASSERT_EQ(std::sscanf(out.c_str() + report, "Flight time 1 min: %15[a-z], %d m above the ground, %d m/s", state,
                          &height, &speed),
              3)
        << out.substr(report, 120);
    EXPECT_STREQ(state, "flying");
    EXPECT_GT(height, 300) << "well clear of the hills";
    EXPECT_GT(speed, 100) << "it has gathered speed";
}

} // namespace

}  // namespace NewcomerFlight_e2etest
