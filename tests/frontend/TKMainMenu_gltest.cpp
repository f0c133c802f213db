#include "frontend/TKMainMenu.h"

#include "data/AssetManager.h"
#include "display/HXScreen.h"
#include "display/PalettedDisplay.h"
#include "engine/Clock.h"
#include "engine/GameEngine.h"
#include "engine/IActivity.h"
#include "frontend/TKAnimationPlayer.h"
#include "support/DclWriter.h"
#include "support/GlWindow.h"
#include "support/OutputCapture.h"
#include "support/PakWriter.h"
#include "support/SampleData.h"
#include "support/SyntheticDataSet.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <memory>
#include <string>

namespace {

using Bytes = std::vector<uint8_t>;

class QuietScreen : public HXScreen {
public:
    void present() override {}
};

class QuietEngine : public GameEngine {
public:
    void pumpEvents() override {}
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

// The intro's archives, with imploded and LZW entries as the game's have, so
// that every intro player parses archives that explode blocks of their own.
void writeIntroArchives(vftest::TempDir& dir)
{
    vftest::PakWriter mid;
    for (int i = 0; i < 27; ++i) {
        const Bytes bytes = vftest::sampleData(vftest::SampleKind::Text, 4000, static_cast<uint32_t>(i + 1));
        if (i % 2)
            mid.imploded(vftest::DclWriter::compress(bytes), 4000);
        else
            mid.lzw(bytes);
    }
    // Entry 27 is the intro's font: a PAK of its own.
    vftest::PakWriter font;
    for (int i = 0; i < 8; ++i) font.imploded(vftest::DclWriter::compress(Bytes(600, static_cast<uint8_t>(i))), 600);
    mid.plain(font.build());
    vftest::PakWriter palettes;
    for (int i = 0; i < 4; ++i) palettes.imploded(vftest::DclWriter::compress(Bytes(768, static_cast<uint8_t>(i))), 768);

    AssetManager::instance()->optPalettesPakPath = "..\\..\\DATA\\GAMEFLOW\\OPTPALS.PAK";
    vftest::TreWriter tre;
    tre.file("..\\..\\DATA\\MIDGAMES\\MID1.PAK", mid.build());
    tre.file(AssetManager::instance()->optPalettesPakPath, palettes.build());
    dir.write("INTRO.TRE", tre.build());
}

} // namespace

// The main menu left idle starts the intro every 4,200 frames; the intro
// (with nothing to play) ends at once and the menu comes back. Through
// several of these replays the heap stays where the first one left it.
TEST(TKMainMenuSoak, IdleMenuThroughIntroReplaysKeepsItsHeapFlat)
{
    vftest::GlWindow window(320, 200);
    ASSERT_TRUE(window.ok()) << window.error();
    Clock::setManual(true);

    vftest::TempDir dir;
    vftest::writeSyntheticDataSet(dir.path());
    AssetManager::instance()->setBaseFolder(dir.path().string());
    writeIntroArchives(dir);
    {
        vftest::OutputCapture quiet;
        AssetManager::instance()->loadTreArchives({"BIGTRE.TRE", "INTRO.TRE"});
    }

    HXScreen::setCurrent(std::make_unique<QuietScreen>());
    GameEngine::setCurrent(std::make_unique<QuietEngine>());
    GameEngine* engine = GameEngine::current();
    engine->display->init(320, 200);

    auto* menu = new TKMainMenu();
    menu->init();
    engine->addActivity(menu);

    // Runs the menu until it has started the intro `replays` times and each
    // intro has ended; counts the intros seen.
    int introsSeen = 0;
    auto runReplays = [&](int replays) {
        vftest::OutputCapture quiet;
        int done = 0;
        for (int pass = 0; done < replays && pass < replays * (IActivity::kIdleReset + 10); ++pass) {
            const bool introOnTop = engine->activities().back() != menu;
            enginePass(*engine);
            if (introOnTop && engine->activities().back() == menu) ++done;
        }
        introsSeen += done;
    };

    // The first replay warms up what lives for the run (the LZW cache, the
    // fonts, the GL objects); from there on, nothing may grow.
    runReplays(1);
    const size_t settled = heapInUse();
    runReplays(4);
    const size_t after = heapInUse();

    EXPECT_EQ(introsSeen, 5);
    ASSERT_EQ(engine->activities().size(), 1u);
    EXPECT_EQ(engine->activities().back(), menu);
    // One intro's archives hold about 110 KB of decompressed entries: a
    // replay that kept them would show many times this bound.
    EXPECT_LT(after, settled + 16 * 1024) << "heap grew from " << settled << " to " << after << " bytes";
}

