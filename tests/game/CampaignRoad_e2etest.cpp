// A new career through the whole desktop program over the synthetic data
// set, on an X server of the test's own: past the intro (Escape, or its
// end), a real click on the menu's new-career button opens the pilot
// registration, three names typed and Return end it, the campaign's briefing
// room shows with its buttons, and a click on BRIEFING plays the
// conversation in its place.
// Each step waits for what the window shows, within generous bounds, never
// for a fixed time. The pictures of the steps are kept in the build folder
// (artefacts/campaign).
#include "support/GameRun.h"
#include "support/ProcessRunner.h"
#include "support/SyntheticCampaign.h"
#include "support/SyntheticDataSet.h"
#include "support/SyntheticGameRun.h"
#include "support/XTestInput.h"
#include "support/XWindowControl.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using vftest::framePixel;

int eightBit(int v)
{
    return v * 255 / 63;
}

void keep(const vftest::Image& image, const std::string& name)
{
    if (image.empty()) return;
    const fs::path folder = fs::path(VF_BUILD_DIR) / "artefacts" / "campaign";
    fs::create_directories(folder);
    vftest::writePng(image, folder / (name + ".png"));
}

class CampaignRoad : public vftest::SyntheticGameRun {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(prepare("[Input]\nbindings_file=none\n")); }
};

TEST_F(CampaignRoad, ANewCareerRegistersThePilotOpensTheBriefingRoomAndItsBriefingTalks)
{
    server.use();
    vftest::XTestInput input;
    ASSERT_TRUE(input.ok());
    vftest::XWindowControl x(server.display());
    const fs::path bindings = dir / "default_bindings.cfg";

    enum Step { LeavingIntro, ClickingNewGame, Typing, WaitingForRoom, ClickingBriefing, WaitingForTalk, Closing };
    const char* const stepNames[] = {"leaving the intro",      "clicking the new-career button",
                                     "typing the names",       "waiting for the briefing room",
                                     "clicking the briefing",  "waiting for the conversation",
                                     "closing"};
    Step step = LeavingIntro;
    vftest::Image lastImage;
    SteadyClock::time_point lastLook{}, lastAction{}, lastClose{}, lastEscape{};
    int action = 0;
    size_t typed = 0;
    bool held = false;
    bool roomSeen = false;
    bool talkShown = false;
    SteadyClock::time_point notRoomSince{};
    // First name, last name and call sign, Tab between them, Return last.
    const std::vector<unsigned long> keys = {XK_a, XK_n, XK_n, XK_Tab, XK_l, XK_e, XK_e, XK_Tab, XK_a, XK_c, XK_e, XK_Return};

    unsigned long gameWindow = 0;  // the game's window, once found
    // A click at frame point (fx, fy), one step every 250 ms; true once done.
    const auto clickAt = [&](int fx, int fy, SteadyClock::time_point now) {
        if (now - lastAction < milliseconds(250)) return false;
        lastAction = now;
        return input.clickFramePointStep(action, gameWindow, fx, fy);
    };

    vftest::ProcessOptions options = vftest::gameRunOptions(dir.path(), server.display());
    options.timeout = std::chrono::seconds(240);
    options.whileRunning = [&](int pid) {
        if (!fs::exists(bindings)) return true;
        const unsigned long window = x.findWindowOfProcess(pid);
        if (!window) return true;
        gameWindow = window;
        const SteadyClock::time_point now = SteadyClock::now();
        if (now - lastLook < milliseconds(150)) return true;
        lastLook = now;
        const vftest::Image image = x.capture(window);
        if (image.empty()) return true;
        lastImage = image;
        const bool menuShows = vftest::showsSyntheticMenu(image);
        // The room's sky and its first button in the colours of the scene's range.
        const bool roomShows =
            vftest::near(framePixel(image, 250, 20), eightBit(20), eightBit(40), eightBit(60), 6) &&
            vftest::near(framePixel(image, 70, vftest::kSyntheticCampaignButtonTop + 9), eightBit(50), eightBit(45),
                         eightBit(20), 6);
        switch (step) {
        case LeavingIntro:
            if (menuShows) {
                keep(image, "1_menu");
                step = ClickingNewGame;
            } else if (now - lastEscape > std::chrono::seconds(2)) {
                input.tap(XK_Escape);
                lastEscape = now;
            }
            return true;
        case ClickingNewGame:
            // The new-career button: x 55 to 266, y 69 to 84.
            if (clickAt(150, 76, now)) {
                step = Typing;
                lastAction = now;
            }
            return true;
        case Typing:
            if (now - lastAction < milliseconds(300)) return true;
            lastAction = now;
            if (typed == 0) keep(image, "2_registration");
            if (held) {
                // Tab and Return are read from the key state once a frame:
                // held over a few frames, they are seen.
                input.key(keys[typed++], false);
                held = false;
                return true;
            }
            if (typed < keys.size()) {
                if (keys[typed] == XK_Tab || keys[typed] == XK_Return) {
                    input.key(keys[typed], true);
                    held = true;
                } else {
                    input.tap(keys[typed++]);
                }
                return true;
            }
            step = WaitingForRoom;
            return true;
        case WaitingForRoom:
            if (roomShows) {
                keep(image, "3_room");
                roomSeen = true;
                step = ClickingBriefing;
            } else if (now - lastAction > std::chrono::seconds(30)) {
                step = Closing;  // the checks below say what was missed
            }
            return true;
        case ClickingBriefing:
            if (clickAt(70, vftest::kSyntheticCampaignButtonTop + 9, now)) step = WaitingForTalk;
            return true;
        case WaitingForTalk:
            // The room fades out and the conversation takes the screen.
            if (roomShows) {
                notRoomSince = {};
                if (now - lastAction > std::chrono::seconds(10)) step = ClickingBriefing;
            } else if (notRoomSince == SteadyClock::time_point{}) {
                notRoomSince = now;
            } else if (now - notRoomSince > std::chrono::seconds(3)) {
                keep(image, "4_conversation");
                talkShown = !vftest::black(framePixel(image, 160, 100)) || !vftest::black(framePixel(image, 40, 40));
                step = Closing;
            }
            return true;
        case Closing:
            if (now - lastClose > std::chrono::seconds(3)) {
                x.requestClose(window);
                lastClose = now;
            }
            return true;
        }
        return true;
    };
    const vftest::ProcessResult result = vftest::runProcess(vftest::programPath("vantorfall"), {}, options);
    keep(lastImage, "5_last");
    ASSERT_FALSE(result.timedOut) << "stuck " << stepNames[step] << "\n" << result.out << result.err;
    EXPECT_EQ(step, Closing) << stepNames[step];
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_TRUE(roomSeen) << "registration never gave way to the briefing room";
    EXPECT_TRUE(talkShown) << "the conversation drew nothing";
    for (const char* unexpected : {"TKGameFlow:", "ID Sprite not found", "Unkown opcode"})
        EXPECT_EQ(result.out.find(unexpected), std::string::npos) << unexpected << "\n" << result.out;
}

} // namespace
