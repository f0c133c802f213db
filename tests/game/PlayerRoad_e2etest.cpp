// The player's road through both game builds, run whole over the synthetic
// data set on an X server of the test's own, with SDL's disk audio driver
// writing what the program plays to a file that the test reads as it grows:
// the intro plays (its frames change) with its tune heard at its pitch,
// Escape skips it, the menu shows its art and plays its tune, a real click
// on its button opens the object viewer, which draws its object and plays
// its own tune, a click on the viewer's exit returns to the menu, and
// closing the window ends the program with 0. Each step waits for what the window
// shows or what the audio holds, within generous bounds, never for a fixed
// time. The pictures of the steps are kept in the build folder
// (artefacts/road), to be looked at, not compared.
#include "support/AudioMeasure.h"
#include "support/CloseRequest.h"
#include "support/GameRun.h"
#include "support/MusicData.h"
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
#include <sstream>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace PlayerRoad_e2etest {

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

using std::chrono::milliseconds;
using vftest::framePixel;

constexpr double kRate = 44100;
constexpr size_t kWindow = 2205;  // 50 ms

// Seconds of the samples from frame `from` on that sound at the pitch of
// `key` (within 1%), in windows of 50 ms loud enough to measure.
double secondsAtKey(const std::vector<int16_t>& samples, size_t from, int key)
{
    const double expected = vftest::keyHertz(key);
    double seconds = 0;
    for (size_t first = from; first + kWindow <= samples.size() / 2; first += kWindow) {
        const vftest::AudioView window{samples.data() + 2 * first, kWindow, 2, 0};
        if (vftest::rms(window) < 500) continue;
        const double hz = vftest::zeroCrossingFrequency(window, kRate);
        if (hz > expected * 0.99 && hz < expected * 1.01) seconds += kWindow / kRate;
    }
    return seconds;
}

int eightBit(int v)
{
    return v * 255 / 63;
}

// Whether the frame pixel (x, y) shows entry `index` of the data set's game
// palette (i, 2i, 63 - i, modulo 64, in 6 bits).
bool shows(const vftest::Image& image, int x, int y, int index)
{
    return vftest::near(framePixel(image, x, y), eightBit(index % 64), eightBit(2 * index % 64),
                        eightBit(63 - index % 64), 6);
}

// Keeps the pictures of the steps as artefacts of the build.
void keep(const vftest::Image& image, const std::string& name)
{
    vftest::keepArtefact(image, "road", name);
}

class PlayerRoad : public vftest::SyntheticGameRun {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(prepare("[Input]\nbindings_file=none\n"));
        // Shots long enough to be seen and heard whatever the machine's pace.
        dir.write("assets/MID_1.IFF", vftest::syntheticIntro(400, 400));
    }

    std::string name(const std::string& step) const { return std::string(GetParam()) + "_" + step; }
};

TEST_P(PlayerRoad, IntroMenuObjectViewerAndBackEachSeenAndHeardThenACloseEndsWithZero)
{
    server.use();
    vftest::XTestInput input;
    ASSERT_TRUE(input.ok());
    vftest::XWindowControl x(server.display());
    const fs::path bindings = dir / "default_bindings.cfg";
    const fs::path played = dir / "played.raw";

    enum Step {
        WaitingForIntro,
        IntroMoving,
        IntroTune,
        Leaving,
        WaitingForMenu,
        MenuTune,
        PointingAtViewer,
        WaitingForViewer,
        ViewerTune,
        PointingAtExit,
        WaitingForMenuAgain,
        Closing,
    };
    const char* const stepNames[] = {"waiting for the intro", "waiting for the intro to move",
                                     "listening to the intro's tune", "leaving the intro",
                                     "waiting for the menu", "listening to the menu's tune",
                                     "clicking the viewer's button", "waiting for the viewer and its object",
                                     "listening to the viewer's tune", "clicking the viewer's exit",
                                     "waiting for the menu again", "closing"};
    Step step = WaitingForIntro;
    vftest::Image firstIntro, lastImage;
    std::vector<int16_t> samples;
    size_t menuFrom = 0;    // the audio frame at which the menu was first seen
    size_t viewerFrom = 0;  // and the viewer
    double introHeard = 0, menuHeard = 0, viewerHeard = 0;
    bool down = false;
    bool objectSeen = false;
    int action = 0;  // the actions of a click taken so far
    SteadyClock::time_point pressedAt{}, lastListen{}, lastLook{}, lastAction{};

    // The audio written so far, read again at most twice a second.
    const auto listen = [&](SteadyClock::time_point now) {
        if (now - lastListen < milliseconds(500)) return false;
        lastListen = now;
        samples = vftest::readRawSamples(played);
        return true;
    };

    unsigned long gameWindow = 0;  // the game's window, once found
    vftest::HeldKeyWatch clickHold;  // keeps a click's button down until the game has seen it
    // A click at frame point (fx, fy), one step every 250 ms; true once done.
    const auto clickAt = [&](int fx, int fy, SteadyClock::time_point now) {
        if (now - lastAction < milliseconds(250)) return false;
        lastAction = now;
        return input.clickFramePointStep(action, gameWindow, fx, fy, &clickHold, &x);
    };

    vftest::ProcessOptions options = vftest::gameRunOptions(dir.path(), server.display());
    options.env["SDL_AUDIODRIVER"] = "disk";
    options.env["SDL_DISKAUDIOFILE"] = played.string();
    options.timeout = std::chrono::seconds(240);
    vftest::CloseRequest close;
    options.whileRunning = [&](int pid) {
        // Once asked to close, the program has 10 s to end.
        if (close.sent()) return close.step(x, 0, pid, SteadyClock::now());
        if (!fs::exists(bindings)) return true;
        const unsigned long window = x.findWindowOfProcess(pid);
        if (!window) return true;
        gameWindow = window;
        const SteadyClock::time_point now = SteadyClock::now();
        if (down && now - pressedAt > milliseconds(250)) {
            input.key(XK_Escape, false);
            down = false;
        }
        // A look five times a second spares the two cores the game needs.
        if (now - lastLook < milliseconds(200)) return true;
        lastLook = now;
        const vftest::Image image = x.capture(window);
        if (image.empty()) return true;
        lastImage = image;
        // Row 40 of the frame: the sky of the intro's first shot.
        const bool introShows = vftest::near(framePixel(image, 10, 40), eightBit(8), eightBit(16), eightBit(40), 6);
        // The menu's board, and its sky in the colour the menu's own palette range gives it.
        const bool menuShows = shows(image, 48, 60, vftest::kSyntheticBoardColour) &&
                               vftest::near(framePixel(image, 300, 100), eightBit(16), eightBit(32), eightBit(56), 6);
        // The viewer's frame and background.
        const bool viewerShows = shows(image, 160, 5, vftest::kSyntheticViewerFrameColour) &&
                                 shows(image, 30, 40, vftest::kSyntheticViewerBackgroundColour);
        switch (step) {
        case WaitingForIntro:
            if (!introShows) return true;
            firstIntro = image;
            keep(image, name("1_intro"));
            step = IntroMoving;
            return true;
        case IntroMoving:
            // The plane crosses the sky: a later frame of the same shot differs.
            if (introShows && image.rgba != firstIntro.rgba) {
                keep(image, name("2_intro_later"));
                step = IntroTune;
            }
            return true;
        case IntroTune:
            if (!listen(now)) return true;
            introHeard = secondsAtKey(samples, 0, vftest::kSyntheticIntroTuneKey);
            if (introHeard >= 1.0) step = Leaving;
            return true;
        case Leaving:
            // Pressed while the intro shows; again when a press was lost.
            if (introShows && !down && now - pressedAt > std::chrono::seconds(2)) {
                input.key(XK_Escape, true);
                down = true;
                pressedAt = now;
            } else if (!introShows && !down) {
                step = WaitingForMenu;
            }
            return true;
        case WaitingForMenu:
            if (!menuShows) return true;
            keep(image, name("3_menu"));
            samples = vftest::readRawSamples(played);
            menuFrom = samples.size() / 2;
            step = MenuTune;
            return true;
        case MenuTune:
            if (!listen(now)) return true;
            menuHeard = secondsAtKey(samples, menuFrom, vftest::kSyntheticMenuTuneKey);
            if (menuHeard >= 1.0) {
                keep(image, name("4_menu_with_tune"));
                step = PointingAtViewer;
            }
            return true;
        case PointingAtViewer:
            // The object viewer's button: x 55 to 266, y 103 to 118.
            if (clickAt(150, 110, now)) step = WaitingForViewer;
            return true;
        case WaitingForViewer: {
            if (!viewerShows) {
                // A click lost while the menu was busy is made again.
                if (menuShows && now - lastAction > std::chrono::seconds(10)) step = PointingAtViewer;
                return true;
            }
            // The first object of the list, the cube (entry 40, lit: more red
            // than blue), in the middle of the viewer.
            const vftest::Image::Pixel middle = framePixel(image, 160, 85);
            if (middle[0] > middle[2] + 20) {
                objectSeen = true;
                keep(image, name("5_viewer"));
                samples = vftest::readRawSamples(played);
                viewerFrom = samples.size() / 2;
                step = ViewerTune;
            }
            return true;
        }
        case ViewerTune:
            if (!listen(now)) return true;
            viewerHeard = secondsAtKey(samples, viewerFrom, vftest::kSyntheticViewerTuneKey);
            if (viewerHeard >= 1.0) {
                keep(image, name("6_viewer_later"));
                step = PointingAtExit;
            }
            return true;
        case PointingAtExit:
            // The viewer's exit: x 272 to 302, y 170 to 185.
            if (clickAt(285, 177, now)) step = WaitingForMenuAgain;
            return true;
        case WaitingForMenuAgain:
            if (menuShows) {
                keep(image, name("7_menu_again"));
                step = Closing;
            } else if (viewerShows && now - lastAction > std::chrono::seconds(10)) {
                step = PointingAtExit;
            }
            return true;
        case Closing:
            return close.step(x, window, pid, now);
        }
        return true;
    };
    const vftest::ProcessResult result = vftest::runProcess(vftest::programPath(GetParam()), {}, options);
    keep(lastImage, name("8_last"));
    ASSERT_FALSE(result.timedOut) << "stuck " << stepNames[step] << "; intro tune heard " << introHeard
                                  << " s, menu tune " << menuHeard << " s, viewer tune " << viewerHeard << " s\n"
                                  << result.out << result.err;
    EXPECT_EQ(step, Closing) << stepNames[step];
    EXPECT_FALSE(close.unanswered()) << close.describe();
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(vftest::countOf(result.out, "Terminating: System request.\n"), 1u) << result.out;
    EXPECT_GE(introHeard, 1.0) << "the intro's tune: A at 220 Hz";
    EXPECT_GE(menuHeard, 1.0) << "the menu's tune: A at 440 Hz";
    EXPECT_TRUE(objectSeen) << "the viewer never showed its object";
    EXPECT_GE(viewerHeard, 1.0) << "the viewer's tune: E at 329.6 Hz";
    // Nothing of the data set is missing or refused.
    for (const char* unexpected : {"Unable to load asset", "Could not find", "No music found", "not a PAK archive",
                                   "Unable to open IFF archive", "not found in TRE", "No model to draw", "Erreur",
                                   "Error"})
        EXPECT_EQ(result.out.find(unexpected), std::string::npos) << unexpected << "\n" << result.out;
    // Standard error holds only SDL's warning that it writes the sound to a
    // file and, in the VR build, the OpenXR loader's report that the machine
    // has no headset runtime: no word of the disc image, since the archives
    // were found.
    const bool vr = std::string(GetParam()) == "vantorfall_vr";
    std::istringstream err(result.err);
    for (std::string line; std::getline(err, line);) {
        const bool expected = line == "CRITICAL: You are using the SDL disk i/o audio driver!" ||
                              line == "CRITICAL:  Writing to file [" + played.string() + "]." ||
                              (vr && line.rfind("Error [GENERAL | ", 0) == 0 && line.find("OpenXR-Loader]") != std::string::npos);
        EXPECT_TRUE(expected) << line << "\n" << result.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, PlayerRoad, ::testing::Values("vantorfall", "vantorfall_vr"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "vantorfall" ? std::string("Desktop")
                                                                            : std::string("Vr");
                         });

} // namespace

}  // namespace PlayerRoad_e2etest
