#include "frontend/TKMainMenu.h"

#include "data/AssetManager.h"
#include "display/HXScreen.h"
#include "platform/Clock.h"
#include "engine/GameEngine.h"
#include "engine/IActivity.h"
#include "engine/Loader.h"
#include "frontend/TKAnimationPlayer.h"
#include "game/Startup.h"
#include "support/OutputCapture.h"
#include "support/SyntheticDataSet.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>
#include <memory>

namespace {

class QuietScreen : public HXScreen {
public:
    void present() override {}
};

// One pass of the engine's loop: the top activity runs a frame, or is
// removed and deleted once it has stopped.
void enginePass(GameEngine& engine)
{
    IActivity* top = engine.activities().back();
    if (top->running) {
        top->focus();
        top->runFrame();
    } else {
        engine.activities().pop_back();
        delete top;
    }
}

// Bytes in use on the heap, the blocks malloc maps on their own included
// (which of the two a block lands in changes as the heap grows).
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

} // namespace

// The main menu left idle starts the intro every 4,200 frames; the intro
// plays its two shots, ends, and the menu comes back. Through several of
// these replays the heap stays where the first one left it.
TEST(TKMainMenuSoak, IdleMenuThroughIntroReplaysKeepsItsHeapFlat)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    vftest::TempDir dir;
    vftest::ScopedChdir inDir(dir.path());
    vftest::writeSyntheticDataSet(dir / "assets");
    Clock::setManual(true);

    auto owned = std::make_unique<QuietScreen>();
    QuietScreen* screen = owned.get();
    Startup::createServices(std::move(owned));
    screen->init(320, 200, false);
    ASSERT_NE(screen->window(), nullptr);
    {
        vftest::OutputCapture quiet;
        AssetManager::instance()->setBaseFolder(Startup::kAssetFolder);
        Startup::loadSharedData(Loader::instance());
        Startup::startGame();
    }
    GameEngine* engine = GameEngine::current();
    ASSERT_EQ(engine->activities().size(), 2u);
    IActivity* menu = engine->activities().front();
    ASSERT_NE(dynamic_cast<TKMainMenu*>(menu), nullptr);
    ASSERT_NE(dynamic_cast<TKAnimationPlayer*>(engine->activities().back()), nullptr);

    // Runs until the intro has ended `replays` times (the stepped clock moves
    // on 20 ms a frame, so the intro's shots run their time); counts them.
    int introsEnded = 0;
    auto runReplays = [&](int replays) {
        vftest::OutputCapture quiet;
        int ended = 0;
        for (int pass = 0; ended < replays && pass < replays * (IActivity::kIdleReset + 2000); ++pass) {
            const bool introOnTop = engine->activities().back() != menu;
            enginePass(*engine);
            Clock::advanceMs(20);
            if (introOnTop && engine->activities().back() == menu) ++ended;
        }
        introsEnded += ended;
    };

    // The first intro and the first replay warm up what lives for the run
    // (the LZW cache, the fonts, the dummy face, GL objects). From there on
    // each replay is measured on its own: a one-off block that the GL driver
    // or SDL takes from the shared heap on some replay is not the menu's, but
    // an intro player that kept its archives, shapes or fonts would leave
    // tens of kilobytes on every replay, so the median replay shows it.
    runReplays(2);
    std::vector<long long> growth;
    for (int i = 0; i < 5; ++i) {
        const size_t before = heapInUse();
        runReplays(1);
        growth.push_back(static_cast<long long>(heapInUse()) - static_cast<long long>(before));
    }

    EXPECT_EQ(introsEnded, 7);
    ASSERT_EQ(engine->activities().size(), 1u);
    EXPECT_EQ(engine->activities().back(), menu);
    std::string seen;
    for (long long bytes : growth) seen += std::to_string(bytes) + " ";
    std::sort(growth.begin(), growth.end());
    EXPECT_LT(growth[growth.size() / 2], 4 * 1024) << "heap growth per replay: " << seen;
}
