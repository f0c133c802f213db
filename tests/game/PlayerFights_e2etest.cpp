// The player's fight through the whole desktop program over the synthetic
// data set, on an X server of the test's own, by keys alone: past the intro,
// a click on the menu's training button and one on the training menu's
// start fly the training mission; in the air, with the flight paused (the
// commands still act), the target key picks the parked tank, the space bar
// fires the gun at it, the weapon key steps from the gun's sights to the
// missiles, the space bar fires them; once the flight goes on the tank is
// destroyed and credited to the player; Escape ends the flight and closing
// the window ends the program with 0.
// The program's standard output goes to a file, a line at a time, that the
// test reads while the game runs: each step waits for what the game says
// (or shows), within generous bounds, never for a fixed time.
#include "support/GameRun.h"
#include "support/ProcessRunner.h"
#include "support/TrainingFlightRun.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace PlayerFights_e2etest {

namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using PlayerFights = vftest::TrainingFlightRun;

TEST_F(PlayerFights, TrainingFlightDestroysTheTankWithGunAndMissileByKeysAlone)
{
    ASSERT_NO_FATAL_FAILURE(takeTheControls("fight"));
    vftest::TrainingFlightDriver& hands = *this->hands;
    vftest::XTestInput& input = *this->input;

    enum Step {
        ReachingTheFlight,
        Pausing,
        Targeting,
        Firing,
        Choosing,
        FiringMissile,
        Resuming,
        WaitingForKill,
        Ending,
        Closing,
    };
    const char* const stepNames[] = {"reaching the training flight", "pausing", "targeting the tank", "firing the gun",
                                     "choosing the missile", "firing the missile",           "resuming",
                                     "waiting for the kill", "ending the flight",            "closing"};
    Step step = ReachingTheFlight;
    int weaponPresses = 0;
    unsigned long& held = hands.held;
    SteadyClock::time_point& lastAction = hands.lastAction;
    SteadyClock::time_point& pressedAt = hands.pressedAt;
    SteadyClock::time_point changedAt = SteadyClock::now();  // when the picture last changed
    std::vector<uint8_t> pictureBefore;  // the last picture looked at
    const std::string& out = hands.said;
    const vftest::Image& lastImage = hands.lastImage;
    const auto pressKey = [&](unsigned long keysym, SteadyClock::time_point now, milliseconds hold) {
        return hands.pressKey(keysym, now, hold);
    };
    const auto saidSince = [&](const std::string& line) { return hands.saidSince(line); };

    vftest::ProcessOptions options = vftest::gameRunOptions(dir.path(), server.display());
    options.timeout = std::chrono::seconds(280);
    options.whileRunning = [&](int pid) {
        const SteadyClock::time_point now = SteadyClock::now();
        if (!hands.look(pid, now, milliseconds(200))) return true;
        if (hands.freshImage && lastImage.rgba != pictureBefore) {
            changedAt = now;
            pictureBefore = lastImage.rgba;
        }
        switch (step) {
        case ReachingTheFlight:
            if (hands.reachTrainingFlight(hands.window, lastImage, out, now,
                                          [&](const vftest::Image& menu) { keep(menu, "1_menu"); })) {
                keep(lastImage, "2_flight");
                step = Pausing;
            }
            return true;
        case Pausing:
            // The commands act while the flight is paused, and nothing
            // moves meanwhile: the tank stays ahead however slow the
            // machine is.
            if (pressKey(XK_p, now, milliseconds(250))) step = Targeting;
            return true;
        case Targeting:
            // The target key goes through what is near, nearest first, and
            // says which it chose: pressed until the tank is.
            if (held) {
                pressKey(XK_t, now, milliseconds(250));  // let go first
            } else if (saidSince("Target SYNTANK")) {
                step = Firing;
            } else if (saidSince("Target ") || saidSince("No target")) {
                hands.heardFrom = out.size();
            } else if (now - lastAction > std::chrono::seconds(3)) {
                pressKey(XK_t, now, milliseconds(250));
            }
            return true;
        case Firing:
            if (!held && now - lastAction > milliseconds(300)) {
                input.key(XK_space, true);
                held = XK_space;
                pressedAt = now;
            }
            if (held == XK_space && (saidSince("Fired SYNGUN at ") || now - pressedAt > std::chrono::seconds(3))) {
                if (now - pressedAt < milliseconds(800)) return true;
                input.key(XK_space, false);
                held = 0;
                lastAction = now;
                keep(lastImage, "3_gun");
                step = Choosing;
            }
            return true;
        case Choosing:
            if (saidSince("Weapon SYNMSL, HUD SRM")) {
                step = FiringMissile;
                return true;
            }
            if (weaponPresses < 12 && pressKey(XK_w, now, milliseconds(250))) ++weaponPresses;
            return true;
        case FiringMissile:
            if (saidSince("Fired SYNMSL at ")) {
                if (held) {
                    input.key(held, false);
                    held = 0;
                    lastAction = now;
                }
                step = Resuming;
                return true;
            }
            pressKey(XK_space, now, milliseconds(250));
            return true;
        case Resuming:
            if (pressKey(XK_p, now, milliseconds(250))) step = WaitingForKill;
            return true;
        case WaitingForKill:
            // A missile that left without the tank will not kill it: the
            // checks below say so.
            if (saidSince("Fired SYNMSL at nothing") || saidSince("Kill credited to PLAYER")) {
                keep(lastImage, "4_kill");
                step = Ending;
            } else if (held || (now - changedAt > std::chrono::seconds(2) && now - lastAction > std::chrono::seconds(3))) {
                // The picture stands still: a press of P lost on a loaded
                // machine left the flight, and the missile, paused.
                pressKey(XK_p, now, milliseconds(250));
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
    // Standard output a line at a time into the file the test reads.
    const vftest::ProcessResult result = vftest::runGameSaying(vftest::programPath("vantorfall"), options, said);
    hands.said = vftest::readWholeFile(said);
    keep(lastImage, "5_last");
    ASSERT_FALSE(hands.close.unanswered()) << hands.close.describe() << "\n" << out << result.err;
    ASSERT_FALSE(result.timedOut) << "stuck " << stepNames[step] << " (" << hands.stage() << ")\n" << out << result.err;
    EXPECT_EQ(step, Closing) << stepNames[step] << "\n" << out;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(out.find("Fired SYNGUN at SYNTANK"), std::string::npos) << out;
    EXPECT_NE(out.find("Weapon SYNGUN, HUD STRF"), std::string::npos) << "the gun's second sight on the way";
    EXPECT_NE(out.find("Fired SYNMSL at SYNTANK"), std::string::npos) << "the seeker saw the tank\n" << out;
    // The tank's kill, and any other ground object the missile or the
    // rounds took with it (the map parks a tank of its own in the field).
    const vftest::CreditedKills kills = vftest::lastCreditedKills(out);
    EXPECT_EQ(kills.air, 0) << out;
    EXPECT_GE(kills.ground, 1) << out;
    EXPECT_NE(out.find("Kill credited to PLAYER: 0 air, " + std::to_string(kills.ground) + " ground, score " +
                       std::to_string(100 * kills.ground)),
              std::string::npos)
        << out;
}

} // namespace

}  // namespace PlayerFights_e2etest
