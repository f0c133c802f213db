// Closing the window after a training flight ends the program, in both
// builds, run whole over the synthetic data set on an X server of the
// test's own and driven only through X, as a new player would: past the
// intro, TRAINING, START TRAINING, a flight of some seconds that changes
// views, picks targets and fires, Escape back to the training menu, a few
// moves of the pointer over it, then the window manager's close request,
// sent once. The program must end with 0 within 10 s of it; one that does
// not lost the request or hangs, and the test says where each of its threads
// waits (from gdb, when the machine has it) before killing it.
#include "support/GameRun.h"
#include "support/ProcessRunner.h"
#include "support/SyntheticScreens.h"
#include "support/TrainingFlightRun.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// What the player does in the air, over and over until the flight has
// lasted long enough: views, targets, the gun and the weapon key.
struct FlightAction {
    unsigned long keysym;
    milliseconds hold;
};
constexpr FlightAction kFlightActions[] = {
    {XK_F2, milliseconds(250)},  {XK_t, milliseconds(250)},     {XK_space, milliseconds(1200)},
    {XK_F3, milliseconds(250)},  {XK_F7, milliseconds(250)},    {XK_F1, milliseconds(250)},
    {XK_w, milliseconds(250)},   {XK_space, milliseconds(800)}, {XK_F6, milliseconds(250)},
    {XK_t, milliseconds(250)},   {XK_F2, milliseconds(250)},    {XK_space, milliseconds(800)},
};
constexpr size_t kFlightActionCount = sizeof kFlightActions / sizeof kFlightActions[0];

// Seconds of flight before Escape: the lifetime of many frames of every
// view, target and round drawn, long enough for what the flight leaves
// behind to be there at the close.
constexpr auto kFlightTime = seconds(20);

// Whether the picture shows the training menu's backdrop, in the frame's
// corner below the title (entry 1 of the menu's palette: 8, 14, 30 in 6 bits).
bool showsTrainingMenu(const vftest::Image& image)
{
    if (image.empty()) return false;
    const auto eightBit = [](int v) { return v * 255 / 63; };
    return vftest::near(vftest::framePixel(image, 10, 40), eightBit(8), eightBit(14), eightBit(30), 6) &&
           vftest::near(vftest::framePixel(image, 310, 120), eightBit(8), eightBit(14), eightBit(30), 6);
}

// Where every thread of process `pid` waits, from gdb; empty without gdb.
std::string threadStacks(int pid)
{
    if (!fs::exists("/usr/bin/gdb")) return {};
    vftest::ProcessOptions options;
    options.timeout = seconds(90);
    const vftest::ProcessResult gdb = vftest::runProcess(
        "/usr/bin/gdb", {"-p", std::to_string(pid), "-batch", "-nx", "-ex", "thread apply all bt"}, options);
    return gdb.out;
}

using CloseAfterFlight = vftest::TrainingFlightRun;

TEST_P(CloseAfterFlight, TheWindowClosedOnTheTrainingMenuAfterAFlightEndsTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(takeTheControls("close"));
    vftest::TrainingFlightDriver& hands = *this->hands;

    enum Step { ReachingTheFlight, Flying, Ending, BackOnTheMenu, Closing, Hung };
    const char* const stepNames[] = {"reaching the training flight", "flying", "ending the flight",
                                     "waiting for the training menu", "closing", "hung after the close"};
    Step step = ReachingTheFlight;
    SteadyClock::time_point stepStarted = SteadyClock::now();
    size_t action = 0;
    int pointerMoves = 0;
    SteadyClock::time_point closedAt{};
    std::string stacks;
    const std::string& out = hands.said;
    const vftest::Image& lastImage = hands.lastImage;

    const auto next = [&](Step to) {
        step = to;
        stepStarted = SteadyClock::now();
    };

    vftest::ProcessOptions options = vftest::gameRunOptions(dir.path(), server.display());
    options.timeout = seconds(290);
    options.whileRunning = [&](int pid) {
        const SteadyClock::time_point now = SteadyClock::now();
        if (step == Closing) {
            // The close request goes once, as a person closes a window once.
            // Where every thread waits is taken just before the bound runs
            // out and the program is killed.
            if (now - closedAt > vftest::CloseRequest::kBound - seconds(1) && stacks.empty())
                stacks = threadStacks(pid);
            if (!hands.close.step(*x, 0, pid, now)) {
                next(Hung);
                return false;
            }
            return true;
        }
        if (!hands.look(pid, now, milliseconds(200))) return true;
        const unsigned long window = hands.window;
        switch (step) {
        case ReachingTheFlight:
            if (hands.reachTrainingFlight(window, lastImage, out, now)) next(Flying);
            return true;
        case Flying: {
            const FlightAction& a = kFlightActions[action % kFlightActionCount];
            if (hands.pressKey(a.keysym, now, a.hold)) ++action;
            if (!hands.held && action >= kFlightActionCount && now - stepStarted > kFlightTime) next(Ending);
            return true;
        }
        case Ending:
            if (hands.pressKey(XK_Escape, now, milliseconds(250))) next(BackOnTheMenu);
            return true;
        case BackOnTheMenu:
            // The menu answers the pointer before the window is closed.
            if (!showsTrainingMenu(lastImage) || now - hands.lastAction < milliseconds(300)) return true;
            if (pointerMoves < 4) {
                input->moveTo(300 + 400 * pointerMoves, 500 + 100 * (pointerMoves % 2));
                ++pointerMoves;
                hands.lastAction = now;
                return true;
            }
            hands.close.step(*x, window, pid, now);
            closedAt = now;
            next(Closing);
            return true;
        case Closing:
        case Hung:
            return false;
        }
        return true;
    };
    const vftest::ProcessResult result = vftest::runGameSaying(vftest::programPath(GetParam()), options, said);
    hands.said = vftest::readWholeFile(said);
    ASSERT_NE(step, Hung) << hands.close.describe() << "; its threads:\n"
                          << (stacks.empty() ? std::string("(no gdb)") : stacks) << "\n"
                          << out << result.err;
    ASSERT_FALSE(result.timedOut) << "stuck " << stepNames[step] << " (" << hands.stage() << ")\n"
                                  << out << result.err;
    EXPECT_EQ(step, Closing) << stepNames[step] << "\n" << out;
    EXPECT_EQ(result.signal, 0) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(out.find("Fired SYNGUN"), std::string::npos) << "the gun fired in the flight\n" << out;
    EXPECT_NE(out.find("Terminating: System request."), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Builds, CloseAfterFlight, ::testing::Values("vantorfall", "vantorfall_vr"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "vantorfall" ? std::string("Desktop")
                                                                            : std::string("Vr");
                         });

} // namespace
