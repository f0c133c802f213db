#include "engine/GameEngine.h"

#include "data/Config.h"
#include "input/InputMap.h"
#include "input/Keyboard.h"
#include "support/TempDir.h"

#include "display/HXScreen.h"
#include "engine/IActivity.h"
#include "engine/MouseCursor.h"
#include "engine/ServiceHooks.h"
#include "engine/Timer.h"
#include "audio/SoundBank.h"
#include "formats/ConvAssetManager.h"
#include "career/GameState.h"
#include "render/SceneRenderer.h"
#include "support/OutputCapture.h"
#include "support/SdlEventPush.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> events;

// A screen without a window that records its presents.
class RecordingScreen : public HXScreen {
public:
    void present() override { events.push_back("present"); }
};

// An engine whose input pass only records that it ran.
class QuietEngine : public GameEngine {
public:
    void pumpEvents() override { events.push_back("pump"); }
};

class CountingTimer : public Timer {
public:
    void tick() override { events.push_back("tick"); }
};

// An activity that logs its calls under its name and runs a hook per frame.
class TestActivity : public IActivity {
public:
    explicit TestActivity(std::string name, int* deletions = nullptr) : name(std::move(name)), deletions(deletions) {}
    ~TestActivity() override
    {
        events.push_back(name + ".delete");
        if (deletions) ++*deletions;
    }
    void init() override { events.push_back(name + ".init"); }
    void start() override
    {
        IActivity::start();
        events.push_back(name + ".start");
    }
    void runFrame() override
    {
        events.push_back(name + ".frame");
        if (onFrame) onFrame(*this);
    }
    void focus() override
    {
        IActivity::focus();
        events.push_back(name + ".focus");
    }
    void unfocus() override
    {
        IActivity::unfocus();
        events.push_back(name + ".unfocus");
    }

    std::string name;
    int* deletions;
    std::function<void(TestActivity&)> onFrame;
};

class GameEngineLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        events.clear();
        HXScreen::setCurrent(std::make_unique<RecordingScreen>());
        GameEngine::setCurrent(std::make_unique<QuietEngine>());
        engine = GameEngine::current();
    }

    GameEngine* engine = nullptr;
};

TEST_F(GameEngineLoop, RunOnAnEmptyStackReturnsAtOnce)
{
    engine->run();
    EXPECT_TRUE(events.empty());
}

TEST_F(GameEngineLoop, AddActivityUnfocusesTheTopThenStartsAndPushesTheNewOne)
{
    auto* menu = new TestActivity("menu");
    auto* intro = new TestActivity("intro");
    engine->addActivity(menu);
    engine->addActivity(intro);
    EXPECT_EQ(events, (std::vector<std::string>{"menu.start", "menu.unfocus", "intro.start"}));
    EXPECT_EQ(engine->currentActivity(), intro);
    EXPECT_TRUE(menu->isRunning());
    EXPECT_TRUE(intro->isRunning());
    engine->activities().clear();
    delete menu;
    delete intro;
}

TEST_F(GameEngineLoop, PassOrderAndTheActivityBelowGetsFocusAfterTheTopIsDeleted)
{
    Timer::instance() = std::make_unique<CountingTimer>();
    auto* menu = new TestActivity("menu");
    auto* intro = new TestActivity("intro");
    int introFrames = 0;
    intro->onFrame = [&](TestActivity& self) {
        // Stops itself during its second frame.
        if (++introFrames == 2) self.running = false;
    };
    menu->onFrame = [](TestActivity& self) { self.running = false; };
    engine->addActivity(menu);
    engine->addActivity(intro);
    events.clear();

    engine->run();

    const std::vector<std::string> expected = {
        // pass 1: the intro runs
        "tick", "pump", "intro.focus", "intro.frame", "present",
        // pass 2: it stops during its frame
        "tick", "pump", "intro.focus", "intro.frame", "present",
        // pass 3: popped and deleted, no activity frame in this pass
        "tick", "pump", "intro.delete", "present",
        // pass 4: the menu is on top again
        "tick", "pump", "menu.focus", "menu.frame", "present",
        // pass 5: the menu goes, the stack is empty and run returns
        "tick", "pump", "menu.delete", "present",
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(engine->currentActivity(), nullptr);
}

TEST_F(GameEngineLoop, WithoutATimerTheLoopStillRuns)
{
    Timer::instance().reset();
    auto* only = new TestActivity("only");
    only->onFrame = [](TestActivity& self) { self.running = false; };
    engine->addActivity(only);
    events.clear();
    engine->run();
    EXPECT_EQ(events, (std::vector<std::string>{"pump", "only.focus", "only.frame", "present", "pump",
                                                "only.delete", "present"}));
}

TEST_F(GameEngineLoop, ButtonEdgesAreClearedAfterEveryPass)
{
    auto* only = new TestActivity("only");
    std::vector<int32_t> seen;
    int frames = 0;
    only->onFrame = [&](TestActivity& self) {
        seen.push_back(self.cursor->firstButton);
        // Something sets an edge during the frame; the next frame must not see it.
        self.cursor->firstButton = MouseCursor::kPressed;
        if (++frames == 3) self.running = false;
    };
    engine->addActivity(only);
    engine->run();
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(MouseCursor::instance()->firstButton, 0);
}

TEST_F(GameEngineLoop, ActivitiesLeftOnTheStackAreNotDeletedWithTheEngine)
{
    int deletions = 0;
    auto* left = new TestActivity("left", &deletions);
    engine->addActivity(left);
    GameEngine::setCurrent(nullptr);
    EXPECT_EQ(deletions, 0);
    delete left;
    EXPECT_EQ(deletions, 1);
}

TEST_F(GameEngineLoop, StopActivityOnAnEmptyStackDoesNothing)
{
    engine->stopActivity();
    EXPECT_TRUE(events.empty());
}

// The death test matches what the child writes to standard error, so the
// child sends its standard output there before terminating.
void terminateWithOutputOnStderr(const char* format, const char* text)
{
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    GameEngine::current()->terminate(format, text);
}

TEST(GameEngineTerminate, PrintsTerminatingAndTheMessageOnStandardOutputAndExitsWithZero)
{
    HXScreen::setCurrent(std::make_unique<RecordingScreen>());
    GameEngine::setCurrent(std::make_unique<GameEngine>());
    EXPECT_EXIT(terminateWithOutputOnStderr("%s", "System request."), ::testing::ExitedWithCode(0),
                "^Terminating: System request\\.\n$");
    EXPECT_EXIT(terminateWithOutputOnStderr("code %s.", "7"), ::testing::ExitedWithCode(0),
                "^Terminating: code 7\\.\n$");
}

TEST(GameEngineLog, LogGoesToStandardOutputAndLogErrorToStandardError)
{
    HXScreen::setCurrent(std::make_unique<RecordingScreen>());
    GameEngine engine;
    vftest::OutputCapture capture;
    engine.log("a %d b", 5);
    engine.logError("c %s", "d");
    capture.stop();
    EXPECT_EQ(capture.out(), "a 5 b");
    EXPECT_EQ(capture.err(), "c d");
}

TEST(GameEngineServices, TheConstructorMakesTheAbsentServicesAndBindsTheScreen)
{
    HXScreen::setCurrent(nullptr);
    GameEngine engine;
    ASSERT_NE(HXScreen::current(), nullptr);
    EXPECT_EQ(engine.screen, HXScreen::current());
    EXPECT_NE(engine.display, nullptr);
    EXPECT_NE(engine.cursor, nullptr);
    EXPECT_NE(engine.assets, nullptr);
    EXPECT_NE(engine.fonts, nullptr);
    EXPECT_EQ(engine.keyboard(), nullptr);
}

TEST(GameEngineServices, TheServicesAboveTheEngineComeFromTheRegisteredHooks)
{
    HXScreen::setCurrent(std::make_unique<RecordingScreen>());
    ServiceHooks& hooks = ServiceHooks::registered();
    // The registration is the process's: the hooks below capture this
    // test's locals, and an engine made by a later test would call them.
    struct Restore {
        ServiceHooks& hooks;
        ServiceHooks saved = hooks;
        ~Restore() { hooks = saved; }
    } restore{hooks};
    hooks = {};
    {
        GameEngine bare;
        EXPECT_EQ(bare.sounds, nullptr);
        EXPECT_EQ(bare.conversations, nullptr);
        EXPECT_EQ(bare.career, nullptr);
        EXPECT_EQ(bare.renderer, nullptr);
    }

    std::vector<std::string> asked;
    hooks.sounds = [&] { asked.push_back("sounds"); return SoundBank::instance(); };
    hooks.conversations = [&] { asked.push_back("conversations"); return ConvAssetManager::instance(); };
    hooks.career = [&] { asked.push_back("career"); return GameState::instance(); };
    hooks.renderer = [&] { asked.push_back("renderer"); return SceneRenderer::instance(); };
    GameEngine wired;
    EXPECT_EQ(wired.sounds, SoundBank::instance());
    EXPECT_EQ(wired.conversations, ConvAssetManager::instance());
    EXPECT_EQ(wired.career, GameState::instance());
    EXPECT_EQ(wired.renderer, SceneRenderer::instance());
    // The fixed order in which the engine makes its absent services.
    EXPECT_EQ(asked, (std::vector<std::string>{"sounds", "conversations", "career", "renderer"}));
}

TEST(GameEngineBindings, SetupMakesTheKeyboardAndFollowsTheBindingsSetting)
{
    vftest::TempDir dir;
    vftest::ScopedChdir inDir(dir.path());
    HXScreen::setCurrent(std::make_unique<RecordingScreen>());
    GameEngine engine;

    // The setting names a file that opens: its bindings replace the defaults
    // and nothing is written.
    dir.write("mine.cfg", std::string("8,0,-1,44,1\n"));
    const std::string settings = "[Input]\nbindings_file=mine.cfg\n";
    Config::instance()->loadFromMemory(settings.data(), settings.size());
    engine.setupInputBindings();
    ASSERT_NE(engine.keyboard(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir / "default_bindings.cfg"));
    // The file's one binding is all there is: no built-in action beside it.
    const auto& fromFile = InputMap::instance()->actions();
    ASSERT_EQ(fromFile.size(), 1u);
    ASSERT_EQ(fromFile.count(8), 1u);
    ASSERT_EQ(fromFile.at(8).bindings.size(), 1u);
    EXPECT_EQ(fromFile.at(8).bindings[0].code, 44);

    // With none, the built-in bindings are registered and written out.
    const std::string none = "[Input]\nbindings_file=none\n";
    Config::instance()->loadFromMemory(none.data(), none.size());
    engine.setupInputBindings();
    ASSERT_NE(engine.keyboard(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(dir / "default_bindings.cfg"));
    EXPECT_GT(InputMap::instance()->actions().size(), 1u);
}

// The pointer follows the mouse while a text field takes the keys, as it
// does otherwise: the motion actions are not evaluated then, so the engine
// reads the motion itself.
TEST(GameEngineCursor, TheMouseMovesTheCursorWithTextEntryOnOrOff)
{
    vftest::TempDir dir;
    vftest::ScopedChdir inDir(dir.path());
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    HXScreen::setCurrent(std::make_unique<RecordingScreen>());
    GameEngine engine;
    const std::string none = "[Input]\nbindings_file=none\n";
    Config::instance()->loadFromMemory(none.data(), none.size());
    engine.setupInputBindings();
    engine.cursorX = 100;
    engine.cursorY = 100;

    vftest::pushMouseMotion(50, 50, 7, 3);
    engine.pumpEvents();
    EXPECT_EQ(engine.cursorX, 107);
    EXPECT_EQ(engine.cursorY, 103);

    InputMap::instance()->setTextInput(1);
    vftest::pushMouseMotion(40, 60, -10, 5);
    engine.pumpEvents();
    EXPECT_EQ(engine.cursorX, 97);
    EXPECT_EQ(engine.cursorY, 108);
    EXPECT_EQ(MouseCursor::instance()->x, 97);
    engine.pumpEvents();  // no motion: the cursor stays
    EXPECT_EQ(engine.cursorX, 97);
    InputMap::instance()->stopTextInput();
    SDL_Quit();
}

} // namespace
