#include "engine/GameEngine.h"

#include "engine/Clock.h"
#include "display/HXScreen.h"
#include "engine/IActivity.h"
#include "display/PalettedDisplay.h"
#include "support/GlWindow.h"

#include <gtest/gtest.h>

namespace {

int presents = 0;

class CountingScreen : public HXScreen {
public:
    void present() override { ++presents; }
};

class QuietEngine : public GameEngine {
public:
    void pumpEvents() override {}
};

class StoppingActivity : public IActivity {
public:
    void init() override {}
    void runFrame() override
    {
        ++frames;
        if (frames == 1) engine->stopActivity();
    }
    int frames = 0;
};

TEST(GameEngineFade, StopActivityFadesInThirtyPresentedStepsThenTheNextPassDeletesIt)
{
    vftest::GlWindow window(320, 200);
    ASSERT_TRUE(window.ok()) << window.error();
    HXScreen::setCurrent(std::make_unique<CountingScreen>());
    GameEngine::setCurrent(std::make_unique<QuietEngine>());
    GameEngine* engine = GameEngine::current();
    engine->display->init(320, 200);

    auto* activity = new StoppingActivity;
    activity->engine = engine;
    engine->addActivity(activity);

    const uint64_t before = Clock::ticks();
    engine->run();
    const uint64_t elapsed = Clock::ticks() - before;

    // Pass 1: the frame, 30 fade steps and the pass's own present; pass 2:
    // the activity is deleted and the screen presented once more.
    EXPECT_EQ(presents, 30 + 1 + 1);
    EXPECT_GE(elapsed, 30u * 6u - 6u);
    EXPECT_TRUE(engine->activities().empty());
}

} // namespace
