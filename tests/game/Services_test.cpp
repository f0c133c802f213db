/*
 * Checks Services::shutdown, which tears down the game's singletons and names each step to an
 * optional callback. The tests cover the order of that teardown and the activities left on the
 * engine's stack. They also cover the mixer's early close, repeated calls with nothing made, and
 * the exit-registered teardown. Traced subclasses log their destructors to the same list the
 * callback fills, so one sequence shows each step and the object destroyed within it.
 */
#include "game/Services.h"

#include "audio/HXMixer.h"

#include "data/AssetManager.h"
#include "data/Config.h"
#include "engine/GameEngine.h"
#include "engine/IActivity.h"
#include "display/HXScreen.h"
#include "engine/Loader.h"
#include "career/GameState.h"

#include "support/OutputCapture.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Filled in call order by the shutdown callbacks and the traced destructors.
std::vector<std::string> destroyed;

class TracedScreen : public HXScreen {
public:
    ~TracedScreen() override { destroyed.push_back("screen object"); }
};

class TracedEngine : public GameEngine {
public:
    ~TracedEngine() override { destroyed.push_back("engine object"); }
};

TEST(Services, ShutdownDestroysTheServicesInTheFixedExitOrder)
{
    HXScreen::setCurrent(std::make_unique<TracedScreen>());
    GameEngine::setCurrent(std::make_unique<TracedEngine>());
    // Each service is touched so it exists when shutdown runs. The cash and width values let the
    // last checks tell fresh instances from survivors.
    Loader::instance();
    GameState::instance()->cash = 1234;
    Config::instance()->loadFromMemory("[Window]\nwidth=640\n", 19);

    Services::shutdown([](const char* name) { destroyed.push_back(name); });

    // A traced destructor's line follows its step's name, as with engine then engine object, so
    // the callback fires before that service's object goes.
    const std::vector<std::string> expected = {
        "mixer", "activities", "career state", "smoke textures", "scene renderer", "mouse cursor", "palette display",
        "sound index", "font table",
        "loader", "engine", "engine object", "conversation assets", "configuration", "asset manager",
        "screen", "screen object",
    };
    EXPECT_EQ(destroyed, expected);
    EXPECT_EQ(HXScreen::current(), nullptr);
    EXPECT_EQ(GameEngine::current(), nullptr);
    // The next use makes fresh services.
    EXPECT_EQ(GameState::instance()->cash, 0);
    EXPECT_EQ(Config::instance()->getInt("Window", "width", 7), 7);
}

// An activity a close request left on the stack: it says when it is deleted
// and what of the career it could still read then.
class TracedActivity : public IActivity {
public:
    explicit TracedActivity(std::string name) : name_(std::move(name)) {}
    ~TracedActivity() override
    {
        // A career already destroyed would come back fresh, with no cash.
        destroyed.push_back(name_ + " (career " + std::to_string(GameState::instance()->cash) + ")");
    }
    void init() override {}
    void runFrame() override {}

private:
    std::string name_;
};

TEST(Services, TheActivitiesLeftOnTheStackEndTopFirstWhileTheServicesTheyUseStillExist)
{
    destroyed.clear();
    GameEngine::setCurrent(std::make_unique<GameEngine>());
    GameEngine* engine = GameEngine::current();
    GameState::instance()->cash = 77;
    // Menu is pushed first and flight second, so flight is on top, and the expected order has
    // flight deleted first.
    engine->addActivity(new TracedActivity("menu"));
    engine->addActivity(new TracedActivity("flight"));

    Services::shutdown([](const char* name) { destroyed.push_back(name); });

    // Both activities must report cash 77, so they are deleted within the activities step, before
    // career state is destroyed.
    const std::vector<std::string> expected = {"mixer", "activities", "flight (career 77)", "menu (career 77)",
                                               "career state"};
    // Only the first five names are compared, as this test makes fewer services than the fixed
    // order lists.
    ASSERT_GE(destroyed.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(destroyed.begin(), destroyed.begin() + expected.size()), expected);
    EXPECT_EQ(GameEngine::current(), nullptr);
}

TEST(Services, TheMixerClosesTheAudioDeviceBeforeAnyOtherServiceGoes)
{
    // The dummy driver lets the mixer open a device with no sound hardware present.
    const vftest::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    HXMixer* mixer = HXMixer::instance();
    {
        vftest::OutputCapture quiet;  // no music data is mounted
        mixer->init();
    }
    ASSERT_TRUE(mixer->isOpen());
    bool closedFirst = false;
    // Career state is the step after activities, so by then the mixer must be both shut down and
    // no longer open.
    Services::shutdown([&](const char* name) {
        if (std::string(name) == "career state") closedFirst = mixer->isShutDown() && !mixer->isOpen();
    });
    EXPECT_TRUE(closedFirst);
    EXPECT_EQ(HXMixer::current(), nullptr);
    const uint8_t clip[4] = {};
    // A zeroed four-byte clip: -1 shows the mixer refuses work after shutdown instead of opening
    // the device again.
    EXPECT_EQ(mixer->playSound(clip, sizeof clip), -1) << "later calls do nothing";
}

TEST(Services, ShutdownWithNothingCreatedIsHarmless)
{
    // Called twice with no callback: the second call meets services that the first already
    // destroyed or that were never made.
    Services::shutdown();
    Services::shutdown();
    EXPECT_EQ(HXScreen::current(), nullptr);
}

TEST(Services, ServicesAreDestroyedAtExitInOrderAfterTheFunctionLocalOnes)
{
    // In a child: register the exit, make the services, and let exit run the
    // teardown; the screen's and the engine's destructors report on stderr.
    EXPECT_EXIT(
        {
            struct Screen : HXScreen {
                // The pattern below, anchored at both ends, requires the engine's destructor to
                // run before the screen's and nothing else to reach standard error.
                ~Screen() override { std::fprintf(stderr, "screen;"); }
            };
            struct Engine : GameEngine {
                ~Engine() override { std::fprintf(stderr, "engine;"); }
            };
            HXScreen::setCurrent(std::make_unique<Screen>());
            GameEngine::setCurrent(std::make_unique<Engine>());
            Services::shutdownAtExit();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^engine;screen;$");
}

} // namespace
