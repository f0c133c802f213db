// The wiring that lets the lower levels reach the services above them
// without including them.
#include "game/GameHooks.h"

#include "audio/HXMixer.h"
#include "audio/SoundBank.h"
#include "data/AssetManager.h"
#include "display/HXScreen.h"
#include "engine/GameEngine.h"
#include "engine/IActivity.h"
#include "engine/Loader.h"
#include "formats/ConvAssetManager.h"
#include "career/GameState.h"
#include "render/SceneRenderer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A screen whose present does nothing, so a current screen exists without any drawing.
class BareScreen : public HXScreen {
public:
    void present() override {}
};

// An activity with empty init and runFrame: only the fields it gets from IActivity are checked, so
// none of its own code has to run.
class BareActivity : public IActivity {
public:
    void init() override {}
    void runFrame() override {}
};

} // namespace

TEST(GameHooks, TheEngineAndItsActivitiesReachTheServicesAboveThem)
{
    GameHooks::install();
    HXScreen::setCurrent(std::make_unique<BareScreen>());
    GameEngine::setCurrent(std::make_unique<GameEngine>());
    const GameEngine* engine = GameEngine::current();
    EXPECT_EQ(engine->sounds, SoundBank::instance());
    EXPECT_EQ(engine->conversations, ConvAssetManager::instance());
    EXPECT_EQ(engine->career, GameState::instance());
    EXPECT_EQ(engine->renderer, SceneRenderer::instance());

    // Made after the engine is current, so its engine field is expected to point at the engine
    // made just above.
    const BareActivity activity;
    EXPECT_EQ(activity.engine, engine);
    EXPECT_EQ(activity.mixer, HXMixer::instance());
    EXPECT_EQ(activity.renderer, SceneRenderer::instance());
}

TEST(GameHooks, TheAssetManagerLogsToTheLoadingScreen)
{
    // Installed again so this test holds when run alone or before the other.
    GameHooks::install();
    // The name of a file that is not there: the loader's last message must still be the request
    // line for it.
    AssetManager::instance()->loadFile("NOWHERE.IFF");
    const std::vector<std::string> log = Loader::instance()->getMessages();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Requesting NOWHERE.IFF");
}
