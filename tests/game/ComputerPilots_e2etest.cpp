// The mission's computer pilots fly in the whole desktop program, over the
// synthetic data set, on an X server of the test's own, shown by keys
// alone: past the intro, the menu's training button and the training menu's
// start fly the training mission, which places the wingman 120 m to the
// right of the player and the enemy 20 km ahead, 2 km higher, flying at the
// player.
//
// The player leaves the stick alone. Its aircraft starts in the air at
// 20 m/s and gathers speed, flying straight ahead.
//
// The wingman: the right-hand view (F3) looks along the player's right
// wing, where the wingman flies; found by its jet's own colour, it is still
// in the view seconds of flight after it was first seen there (the
// flight's clock is the one the enemy's lines say). A wingman that did not
// fly would be left behind by the player and leave the view within those
// seconds.
//
// The enemy: the target key picks it (the program says "Target SYNFOE"),
// the target camera turned round (F7 twice) shows it from behind with the
// player ahead of it, and the enemy's own lines say that it chose the
// player and how far away the player is, once a second of its clock. The
// distance shrinks faster than the player alone could close it: starting at
// 20 m/s, the player's aircraft gains at most its thrust over its mass plus
// gravity each second, so it covers at most so much; the rest is the enemy
// flying at the player. An enemy that did not fly would fail that.
//
// The flight runs all the while, never paused. Each step waits for what
// the game shows or says within generous bounds, never for a fixed time;
// the pictures of each step are kept in the build's artefacts ("pilots").
#include "support/GameRun.h"
#include "support/ProcessRunner.h"
#include "support/SyntheticGameFiles.h"
#include "support/TrainingFlightRun.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace ComputerPilots_e2etest {

namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// A colour's share of each channel: the same for a palette entry however
// brightly the flight's light draws a face of it.
using Shares = std::array<double, 3>;

Shares sharesOf(int r, int g, int b)
{
    const double sum = r + g + b;
    return {r / sum, g / sum, b / sum};
}

// The game palette's entry `index`, in 6 bits: (i mod 64, 2i mod 64, 63 - i mod 64).
Shares paletteShares(int index)
{
    const int i = index % 64;
    return sharesOf(i, 2 * index % 64, 63 - i);
}

// Where a jet shows in a picture: its pixels of its colour, lit or shaded.
struct Sighting {
    int pixels = 0;
    double x = 0.0;  // the centre of its pixels
    double y = 0.0;
};

Sighting find(const vftest::Image& image, int colour)
{
    const Shares wanted = paletteShares(colour);
    Sighting s;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
            // Too dark to tell its hue from rounding.
            if (p[0] + p[1] + p[2] < 60) continue;
            const Shares shares = sharesOf(p[0], p[1], p[2]);
            if (std::fabs(wanted[0] - shares[0]) > 0.025 || std::fabs(wanted[1] - shares[1]) > 0.025 ||
                std::fabs(wanted[2] - shares[2]) > 0.025)
                continue;
            ++s.pixels;
            s.x += x;
            s.y += y;
        }
    }
    if (s.pixels) {
        s.x /= s.pixels;
        s.y /= s.pixels;
    }
    return s;
}

// Enough pixels for a jet rather than a stray edge.
constexpr int kSeen = 20;
// Seconds of flight between two sightings of the wingman in the right
// view. Its slot is 120 m out beside the right wing; the view, 36 degrees
// to either side, takes in 87 m of that line either way. The player flies
// at 20 m/s at the least (it starts so and only gathers speed), so a
// wingman that stayed where it started would leave the view within 4.4 s
// of flight and never come back; one seen again 5 s after it was first seen
// flew along.
constexpr double kBesideFor = 5.0;

std::string describe(const Sighting& s)
{
    std::ostringstream text;
    text << s.pixels << " pixels about (" << static_cast<int>(s.x) << ", " << static_cast<int>(s.y) << ")";
    return text.str();
}

// One of the enemy's lines about its air target: its name, the distance
// and the enemy's clock in seconds.
struct EnemyLine {
    std::string target;
    double distance = 0.0;
    double clock = 0.0;
};

std::vector<EnemyLine> enemyLines(const std::string& out)
{
    std::vector<EnemyLine> lines;
    const std::string head = std::string("AI ") + vftest::kSyntheticEnemyName + "#";
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(head, 0) != 0 || line.find(" selector target=") == std::string::npos) continue;
        const size_t target = line.find("target=") + 7;
        const size_t d = line.find(" d=");
        const size_t clock = line.find(" elapsed=");
        if (d == std::string::npos || clock == std::string::npos) continue;
        lines.push_back({line.substr(target, line.find(' ', target) - target), std::atof(line.c_str() + d + 3),
                         std::atof(line.c_str() + clock + 9)});
    }
    return lines;
}

// The largest thrust over mass of the aircraft the flight loaded (each says
// so as it loads): the player's among them.
double largestThrustOverMass(const std::string& out)
{
    double largest = 0.0;
    size_t at = 0;
    while ((at = out.find("TKJetpPlane::loadFromEntity", at)) != std::string::npos) {
        const size_t mass = out.find("mass_kg=", at);
        const size_t thrust = out.find("thrust_max_n=", at);
        at += 1;
        if (mass == std::string::npos || thrust == std::string::npos) break;
        const double m = std::atof(out.c_str() + mass + 8);
        if (m > 0.0) largest = std::max(largest, std::atof(out.c_str() + thrust + 13) / m);
    }
    return largest;
}

using ComputerPilots = vftest::TrainingFlightRun;

TEST_F(ComputerPilots, TheWingmanKeepsBesideThePlayerAndTheEnemyFliesAtItInTheRunningProgram)
{
    ASSERT_NO_FATAL_FAILURE(takeTheControls("pilots"));
    vftest::TrainingFlightDriver& hands = *this->hands;

    enum Step {
        ReachingTheFlight,
        LookingRight,
        Targeting,
        TurningTheTargetCamera,
        WatchingTheEnemy,
        Ending,
        Closing,
    };
    const char* const stepNames[] = {"reaching the training flight", "looking for the wingman", "targeting the enemy",
                                     "turning the target camera",    "watching the enemy",      "ending the flight",
                                     "closing"};
    Step step = ReachingTheFlight;
    unsigned long& held = hands.held;
    SteadyClock::time_point& lastAction = hands.lastAction;
    SteadyClock::time_point lastView{};
    const std::string& out = hands.said;
    const vftest::Image& lastImage = hands.lastImage;
    const bool& freshImage = hands.freshImage;
    const auto pressKey = [&](unsigned long keysym, SteadyClock::time_point now, milliseconds hold) {
        return hands.pressKey(keysym, now, hold);
    };
    const auto saidSince = [&](const std::string& line) { return hands.saidSince(line); };

    // What the steps saw.
    std::vector<Sighting> wingmanSeen;
    double wingmanFirstClock = -1.0, wingmanLastClock = -1.0;  // the flight's clock at the first and last sighting
    Sighting enemySeen, enemyLater;
    double enemyClockAtFirstLook = -1.0;
    int targetPresses = 0;
    bool awaitingAnswer = false;
    int cameraPresses = 0;
    const std::string enemyTarget = std::string("Target ") + vftest::kSyntheticEnemyName;

    vftest::ProcessOptions options = vftest::gameRunOptions(dir.path(), server.display());
    options.timeout = seconds(280);
    options.whileRunning = [&](int pid) {
        const SteadyClock::time_point now = SteadyClock::now();
        if (!hands.look(pid, now, milliseconds(200))) return true;
        switch (step) {
        case ReachingTheFlight:
            if (hands.reachTrainingFlight(hands.window, lastImage, out, now,
                                          [&](const vftest::Image& menu) { keep(menu, "1_menu"); }))
                step = LookingRight;
            return true;
        case LookingRight: {
            // The right view is asked for again and again (a press made
            // while the flight was still loading is lost, and the opening
            // camera program may still take the view back).
            if (held || now - lastView > milliseconds(700)) {
                if (pressKey(XK_F3, now, milliseconds(250))) lastView = now;
                return true;
            }
            if (!freshImage) return true;
            const std::vector<EnemyLine> lines = enemyLines(out);
            if (lines.empty()) return true;  // the flight's clock, said by the enemy
            const double clock = lines.back().clock;
            const Sighting seen = find(lastImage, vftest::kSyntheticWingmanJetColour);
            if (seen.pixels < kSeen) return true;
            if (wingmanSeen.empty()) {
                keep(lastImage, "2_wingman_first_seen");
                wingmanFirstClock = clock;
            }
            wingmanSeen.push_back(seen);
            if (clock - wingmanFirstClock >= kBesideFor) {  // as the check below reckons it
                wingmanLastClock = clock;
                keep(lastImage, "3_wingman_still_beside");
                step = Targeting;
            }
            return true;
        }
        case Targeting:
            // The target key goes through the other sides' actors, nearest
            // first, and says which it chose: pressed until the enemy is,
            // each press once the last was answered (or was lost).
            if (held) {
                if (pressKey(XK_t, now, milliseconds(250))) awaitingAnswer = true;  // let go first
            } else if (saidSince(enemyTarget)) {
                hands.heardFrom = out.size();
                step = TurningTheTargetCamera;
            } else if (saidSince("Target ") || saidSince("No target")) {
                hands.heardFrom = out.size();
                awaitingAnswer = false;
            } else if (targetPresses < 20 && (!awaitingAnswer || now - lastAction > seconds(3))) {
                if (now - lastAction > milliseconds(300)) {
                    pressKey(XK_t, now, milliseconds(250));
                    ++targetPresses;
                }
            }
            return true;
        case TurningTheTargetCamera:
            // The first press looks at the enemy from behind the player, the
            // second from behind the enemy; a press lost, or one too many,
            // is made good by the next until the enemy shows large.
            if (held || (cameraPresses < 12 && now - lastAction > milliseconds(1500))) {
                if (!held) ++cameraPresses;
                pressKey(XK_F7, now, milliseconds(250));
                return true;
            }
            if (!freshImage) return true;
            if (const Sighting seen = find(lastImage, vftest::kSyntheticEnemyJetColour); seen.pixels >= 200) {
                enemySeen = seen;
                const std::vector<EnemyLine> lines = enemyLines(out);
                enemyClockAtFirstLook = lines.empty() ? 0.0 : lines.back().clock;
                keep(lastImage, "4_enemy");
                step = WatchingTheEnemy;
            }
            return true;
        case WatchingTheEnemy: {
            // Two seconds of the enemy's own clock, then a last look: enough
            // to see it still there. (Its closing on the player is measured
            // from its lines, over more of its clock.)
            const std::vector<EnemyLine> lines = enemyLines(out);
            if (!freshImage || lines.empty() || lines.back().clock < enemyClockAtFirstLook + 2.0) return true;
            enemyLater = find(lastImage, vftest::kSyntheticEnemyJetColour);
            keep(lastImage, "5_enemy_later");
            step = Ending;
            return true;
        }
        case Ending:
            if (hands.endFlightAndClose(now)) step = Closing;
            return true;
        case Closing:  // look() watches the program end
            return true;
        }
        return true;
    };
    // Standard output a line at a time into the file the test reads.
    const SteadyClock::time_point started = SteadyClock::now();
    const vftest::ProcessResult result = vftest::runGameSaying(vftest::programPath("vantorfall"), options, said);
    hands.said = vftest::readWholeFile(said);
    keep(lastImage, "6_last");
    std::ostringstream seenText;
    for (const Sighting& s : wingmanSeen) seenText << describe(s) << "; ";
    std::printf("run took %.0f s; wingman seen from %.1f s to %.1f s of flight: %s\n",
                std::chrono::duration<double>(SteadyClock::now() - started).count(), wingmanFirstClock,
                wingmanLastClock, seenText.str().c_str());
    ASSERT_FALSE(hands.close.unanswered()) << hands.close.describe() << "\n" << out << result.err;
    ASSERT_FALSE(result.timedOut) << "stuck " << stepNames[step] << " (" << hands.stage() << ")\nwingman seen: " << seenText.str() << "\n"
                                  << out << result.err;
    EXPECT_EQ(step, Closing) << stepNames[step] << "\nwingman seen: " << seenText.str() << "\n" << out;
    EXPECT_EQ(result.exitCode, 0) << result.err;

    // The wingman was still beside the player's wing, in the right view,
    // seconds of flight after it was first seen there.
    EXPECT_GE(wingmanLastClock - wingmanFirstClock, kBesideFor) << seenText.str();

    // The enemy was targeted and shown, and still shown seconds later.
    EXPECT_NE(out.find(enemyTarget), std::string::npos) << out;
    EXPECT_GE(enemySeen.pixels, 200) << describe(enemySeen);
    EXPECT_GE(enemyLater.pixels, kSeen) << describe(enemyLater);

    // The enemy chose the player, and closed on it faster than the player
    // alone could have: over the enemy's clock from t1 to t2 (its clock
    // starts with the flight, give or take a second) the player covers at
    // most 20 (t2 - t1) + a/2 ((t2 + 1)^2 - (t1 + 1)^2) metres, `a` its
    // thrust over mass plus gravity.
    const std::vector<EnemyLine> lines = enemyLines(out);
    ASSERT_GE(lines.size(), 2u) << out;
    EXPECT_EQ(lines.front().target, "PLAYER") << "the enemy chose the player";
    // Its first lines about the player, one run of its clock (a shot fired
    // starts it again; once the player is down it turns to the wingman).
    size_t last = 0;
    while (last + 1 < lines.size() && lines[last + 1].target == "PLAYER" && lines[last + 1].clock > lines[last].clock)
        ++last;
    const EnemyLine& from = lines.front();
    const EnemyLine& to = lines[last];
    ASSERT_GE(to.clock - from.clock, 4.0) << out;
    const double a = largestThrustOverMass(out) + 9.81;
    ASSERT_GT(a, 9.81) << "the aircraft say their thrust and mass as they load\n" << out;
    const double t1 = from.clock;
    const double t2 = to.clock;
    const double playerAtMost = 20.0 * (t2 - t1) + a / 2.0 * ((t2 + 1.0) * (t2 + 1.0) - (t1 + 1.0) * (t1 + 1.0));
    const double closed = from.distance - to.distance;
    std::printf("the enemy closed %.0f m in %.1f s of its clock; the player alone at most %.0f m\n", closed, t2 - t1,
                playerAtMost);
    EXPECT_GT(closed, playerAtMost) << "from " << from.distance << " m at " << t1 << " s to " << to.distance
                                    << " m at " << t2 << " s";
}

} // namespace

}  // namespace ComputerPilots_e2etest
