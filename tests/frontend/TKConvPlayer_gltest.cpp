// A synthetic conversation played on a real window over a real engine, on an
// X server of the test's own: a spoken close-up, then a yes/no choice
// answered by a mouse click sent through XTest, then the frame of the chosen
// branch; the conversation ends with its line.
#include "frontend/TKConvPlayer.h"

#include "audio/HXMixer.h"
#include "data/FontManager.h"
#include "display/HXScreen.h"
#include "display/PalettedDisplay.h"
#include "platform/Clock.h"
#include "engine/GameEngine.h"
#include "engine/MouseCursor.h"
#include "formats/ConvAssetManager.h"
#include "career/GameState.h"
#include "game/Startup.h"
#include "support/ConvAssets.h"
#include "support/ConvWriter.h"
#include "support/GlWindow.h"
#include "support/OutputCapture.h"
#include "support/PrivateXServer.h"
#include "support/TempDir.h"
#include "support/XTestInput.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/keysym.h>

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace vftest;

namespace {

// What one presented frame of the conversation showed.
struct ShownFrame {
    std::string text;
    int32_t kind = -1;
    uint8_t head = 0;       // a pixel of the face
    uint8_t overlay = 0;    // a pixel of the choice overlay
    uint8_t band = 0;       // a letterbox pixel
    int textPixels = 0;     // pixels of the lower band that are not black
    bool speaking = false;  // channel 6 busy
    uint8_t headRgb[3] = {};
};

// Steps the clock by 20 ms per presented frame, records what the player
// showed, and clicks "yes" once the choice is on screen.
class ConvScreen : public HXScreen {
public:
    void present() override
    {
        HXScreen::present();
        ++presents;
        if (!engine) return;
        const auto& stack = engine->activities();
        if (presents > 5000) {
            // Give up without hanging the test: the assertions tell what went wrong.
            for (IActivity* activity : stack) activity->running = false;
            return;
        }
        if (std::find(stack.begin(), stack.end(), player) == stack.end() || !player->isRunning() ||
            !player->currentFrame)
            return;
        record();
        Clock::advanceMs(20);
        SDL_Delay(2);  // the voice plays in real time
        if (act) act(*this);
    }

    // One step per presented frame of a click at a point of the 320x200
    // frame (the window shows it twice as large): moves, press, release.
    // True once released.
    bool clickAt(int x, int y)
    {
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(window(), &wx, &wy);
        if (moves < 3) {
            input->moveTo(wx + 2 * x + moves++, wy + 2 * y);
        } else if (!pressed) {
            input->button(1, true);
            pressed = true;
        } else if (!clicked) {
            input->button(1, false);
            clicked = true;
        }
        return clicked;
    }

    void record()
    {
        const uint8_t* pixels = PalettedDisplay::instance()->surface().pixels();
        ShownFrame f;
        f.text = player->currentFrame->text.value_or("");
        f.kind = player->currentFrame->kind;
        f.head = pixels[60 * 320 + 150];
        f.overlay = pixels[29 * 320 + 20];
        f.band = pixels[10 * 320 + 300];
        for (int y = 152; y < 200; ++y)
            for (int x = 0; x < 320; ++x) f.textPixels += pixels[y * 320 + x] != 0;
        f.speaking = HXMixer::instance()->isChannelPlaying(TKConvPlayer::kVoiceChannel);
        std::copy_n(PalettedDisplay::instance()->palette() + f.head * 4, 3, f.headRgb);
        frames.push_back(f);
    }

    GameEngine* engine = nullptr;
    TKConvPlayer* player = nullptr;
    XTestInput* input = nullptr;
    std::function<void(ConvScreen&)> act;
    int presents = 0;
    int phase = 0;
    int waited = 0;
    int moves = 0;
    bool pressed = false;
    bool clicked = false;
    std::vector<ShownFrame> frames;
};

TEST(ConvPlayerWindow, ASpokenCloseUpAndAChoiceAnsweredByAClickPlayAndTheConversationEndsWithItsLine)
{
    PrivateXServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    server.use();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Clock::setManual(true);
    TempDir workDir;  // the engine writes its bindings file here
    ScopedChdir inWorkDir(workDir.path());

    ConvScriptBuilder script;
    script.closeUp("pilot", 13, "room", 0, "Ready for the mission?", 200, "hello")
        .choice()
        .text(5, "Good, we fly at dawn")
        .separator()
        .text(5, "Then stay home");

    auto owned = std::make_unique<ConvScreen>();
    ConvScreen* screen = owned.get();
    Startup::createServices(std::move(owned));
    screen->init(640, 400, false);
    ASSERT_NE(screen->window(), nullptr);
    redirectOffScreen(screen->window());
    XTestInput input;
    ASSERT_TRUE(input.ok());

    ConvAssets assets({script.bytes()});
    {
        OutputCapture quiet;
        HXMixer::instance()->init();
        FontManager::instance()->loadFonts();
        ConvAssetManager::instance()->init();
    }
    ASSERT_TRUE(HXMixer::instance()->isOpen());
    GameEngine* engine = GameEngine::current();
    engine->init();
    engine->absoluteMouse = true;
    GameState::instance()->missionAccepted = 0;

    auto* player = new TKConvPlayer();
    player->init();
    player->setConvId(0);
    ASSERT_EQ(player->queue.size(), 4u);
    engine->addActivity(player);
    screen->engine = engine;
    screen->player = player;
    screen->input = &input;
    // The "yes" area covers x 0-119, y 100-199 of the frame.
    screen->act = [](ConvScreen& s) {
        if (s.player->currentFrame->kind == 3) s.clickAt(50, 150);
    };

    OutputCapture capture;
    engine->run();
    capture.stop();

    EXPECT_LT(screen->presents, 5000) << "the run did not end by itself";
    EXPECT_TRUE(screen->clicked);
    EXPECT_EQ(GameState::instance()->missionAccepted, 1);
    ASSERT_FALSE(screen->frames.empty());

    // The frames in the order they showed: close-up, choice, the yes-branch.
    std::vector<std::string> texts;
    for (const ShownFrame& f : screen->frames)
        if (texts.empty() || texts.back() != f.text) texts.push_back(f.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Ready for the mission?", "", "Good, we fly at dawn"}));

    const ShownFrame& first = screen->frames.front();
    EXPECT_EQ(first.kind, 1);
    EXPECT_EQ(first.head, ConvAssets::kHeadColour) << "the face";
    EXPECT_EQ(first.band, 0) << "letterbox";
    EXPECT_GT(first.textPixels, 100) << "the words under the face";
    EXPECT_TRUE(first.speaking) << "the voice clip plays on channel 6";
    // The face's colour comes from its palette range (41 % 64, 20, 40 in 6 bits).
    EXPECT_NEAR(first.headRgb[1], 20 * 255 / 63, 2);
    EXPECT_NEAR(first.headRgb[2], 40 * 255 / 63, 2);
    // The close-up ended when its voice did, not by the clock.
    int closeUps = 0;
    for (const ShownFrame& f : screen->frames) closeUps += f.kind == 1;
    EXPECT_LT(closeUps * 20, 5000);

    bool overlay = false;
    for (const ShownFrame& f : screen->frames)
        if (f.kind == 3) overlay = overlay || f.overlay == 94;
    EXPECT_TRUE(overlay) << "the choice frame's overlay";
    const ShownFrame& last = screen->frames.back();
    EXPECT_EQ(last.kind, 4);
    EXPECT_GT(last.textPixels, 100);

    EXPECT_NE(capture.out().find("Conv ID 0 has no frames: Stopping.\n"), std::string::npos) << capture.out();
    EXPECT_TRUE(engine->activities().empty());
}

TEST(ConvPlayerWindow, TheLeaveKeyIsIgnoredDuringAChoiceAndStopsAnOrdinaryFrame)
{
    PrivateXServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    server.use();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Clock::setManual(true);
    TempDir workDir;  // the engine writes its bindings file here
    ScopedChdir inWorkDir(workDir.path());

    ConvScriptBuilder script;
    script.choice().text(5, "Long words").text(5, "Never shown");

    auto owned = std::make_unique<ConvScreen>();
    ConvScreen* screen = owned.get();
    Startup::createServices(std::move(owned));
    screen->init(640, 400, false);
    ASSERT_NE(screen->window(), nullptr);
    redirectOffScreen(screen->window());
    XTestInput input;
    ASSERT_TRUE(input.ok());
    SDL_RaiseWindow(screen->window());
    SDL_SetWindowInputFocus(screen->window());
    for (int i = 0; i < 400 && SDL_GetKeyboardFocus() != screen->window(); ++i) {
        SDL_PumpEvents();
        SDL_Delay(5);
    }
    ASSERT_EQ(SDL_GetKeyboardFocus(), screen->window());

    ConvAssets assets({script.bytes()});
    {
        OutputCapture quiet;
        FontManager::instance()->loadFonts();
        ConvAssetManager::instance()->init();
    }
    GameEngine* engine = GameEngine::current();
    engine->init();
    engine->absoluteMouse = true;

    auto* player = new TKConvPlayer();
    player->init();
    player->setConvId(0);
    ASSERT_EQ(player->queue.size(), 3u);
    engine->addActivity(player);
    screen->engine = engine;
    screen->player = player;
    screen->input = &input;
    int choiceFramesAfterLeave = 0;
    screen->act = [&choiceFramesAfterLeave](ConvScreen& s) {
        const int32_t kind = s.player->currentFrame->kind;
        switch (s.phase) {
        case 0:  // the leave key during the choice
            s.input->key(XK_Escape, true);
            s.phase = 1;
            break;
        case 1:
            s.input->key(XK_Escape, false);
            s.phase = 2;
            break;
        case 2:  // the choice is still there some frames later; then "yes"
            if (kind == 3 && ++choiceFramesAfterLeave > 10 && s.clickAt(50, 150)) s.phase = 3;
            break;
        case 3:  // a few frames of the text, then the leave key
            if (kind == 4 && ++s.waited == 5) {
                s.input->key(XK_Escape, true);
                s.phase = 4;
            }
            break;
        default:
            break;
        }
    };

    OutputCapture capture;
    engine->run();
    capture.stop();
    input.key(XK_Escape, false);

    EXPECT_LT(screen->presents, 5000) << "the run did not end by itself";
    EXPECT_EQ(screen->phase, 4);
    EXPECT_GT(choiceFramesAfterLeave, 10) << "the choice stayed through the leave key";
    EXPECT_EQ(GameState::instance()->missionAccepted, 1);
    int textFrames = 0;
    for (const ShownFrame& f : screen->frames) {
        EXPECT_NE(f.text, "Never shown");
        textFrames += f.kind == 4;
    }
    EXPECT_LT(textFrames * 20, 5000) << "the text frame ended by the key, not by its time";
    EXPECT_EQ(capture.out().find("has no frames"), std::string::npos) << capture.out();
    EXPECT_TRUE(engine->activities().empty());
}

} // namespace
