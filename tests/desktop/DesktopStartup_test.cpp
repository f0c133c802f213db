/*
 * Tests the desktop start-up helpers on three paths. Window settings are read from a Config, with
 * each missing or out-of-range value falling back to a default. The shared loading job, run
 * through the Loader singleton, finishes and leaves the mixer, conversation assets, sound bank and
 * mounted archives ready. openWindow passes the configured size to a screen and writes the
 * drawable size back into the settings. The loading test works in a temporary folder holding a
 * synthetic data set. The window test uses a screen subclass that fakes a high-density display
 * without opening any window.
 */
#include <gtest/gtest.h>

#include "audio/HXMixer.h"
#include "audio/SoundBank.h"
#include "data/AssetManager.h"
#include "desktop/DesktopStartup.h"
#include "data/Config.h"
#include "display/HXScreen.h"
#include "engine/Loader.h"
#include "display/PalettedDisplay.h"
#include "formats/ConvAssetManager.h"
#include "game/Startup.h"
#include "support/OutputCapture.h"
#include "support/SyntheticDataSet.h"
#include "support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

TEST(DesktopStartup, WindowSettingsWithDefaultsAndUnusableValues)
{
    // Each row gives settings text and the window expected from it. Each value falls back on its
    // own: width=640 is kept while height=2147483647 becomes 600. Sizes from 1 to 16384 are kept;
    // 0, negatives, 16385 and 100000 are not. Section and key names match in any case. Fullscreen
    // takes true or 1 and nothing else. A width under another section is ignored.
    const struct {
        const char* settings;
        int width;
        int height;
        bool fullscreen;
    } cases[] = {
        {"", 800, 600, false},
        {"[Window]\nwidth=1024\nheight=768\nfullscreen=true\n", 1024, 768, true},
        {"[WINDOW]\nWidth=1\nHEIGHT=16384\nFullScreen=1\n", 1, 16384, true},
        {"[Window]\nwidth=0\nheight=-600\n", 800, 600, false},
        {"[Window]\nwidth=100000\nheight=16385\n", 800, 600, false},
        {"[Window]\nwidth=640\nheight=2147483647\n", 640, 600, false},
        {"[Window]\nwidth=wide\nheight=\nfullscreen=maybe\n", 800, 600, false},
        {"[Other]\nwidth=1024\n", 800, 600, false},
    };
    for (const auto& c : cases) {
        Config config;
        // A fresh Config per row keeps one row's keys out of the next; the empty row passes a size
        // of 0.
        config.loadFromMemory(c.settings, std::string(c.settings).size());
        const DesktopStartup::WindowSettings window = DesktopStartup::readWindowSettings(config);
        EXPECT_EQ(window.width, c.width) << c.settings;
        EXPECT_EQ(window.height, c.height) << c.settings;
        EXPECT_EQ(window.fullscreen, c.fullscreen) << c.settings;
    }
}

TEST(DesktopStartup, LoadingJobRunsTheSharedLoadingToTheEnd)
{
    // SDL's dummy audio driver lets the mixer start without a sound device; the 1 overwrites any
    // driver already set.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    vftest::TempDir dir;
    // The base folder below is relative, so the working folder must be the temporary one holding
    // the synthetic assets.
    vftest::ScopedChdir inDir(dir.path());
    vftest::writeSyntheticDataSet(dir / "assets");
    AssetManager* assets = AssetManager::instance();
    assets->setBaseFolder("./assets");
    // Set off before the job runs, so the last check shows that the job does not switch it on.
    PalettedDisplay::instance()->superEagle = false;
    Loader* loader = Loader::instance();
    vftest::OutputCapture capture;
    // The loop polls isDone every millisecond, with no upper bound on the wait.
    loader->start(loadGameData);
    while (!loader->isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    capture.stop();

    EXPECT_EQ(loader->getProgress(), 100.0f);
    const std::vector<std::string> log = loader->getMessages();
    EXPECT_NE(std::find(log.begin(), log.end(), "Finished loading."), log.end());
    // The archive names keep the data set's backslash paths, escaped here for C++.
    EXPECT_NE(assets->getEntryByName("..\\..\\DATA\\GAMEFLOW\\MAINMENU.PAK"), nullptr) << "the archives are mounted";
    EXPECT_EQ(assets->convPakPath, "..\\..\\DATA\\GAMEFLOW\\CONV.PAK");
    EXPECT_TRUE(HXMixer::instance()->isInitialised());
    EXPECT_TRUE(ConvAssetManager::instance()->isInitialised());
    EXPECT_TRUE(SoundBank::instance()->isLoaded());
    // The job both builds run leaves the display's Super Eagle scaler to the
    // settings.
    EXPECT_FALSE(PalettedDisplay::instance()->superEagle);
}

namespace {

// A screen on a high-density display: the drawable has twice the pixels of
// the window in each direction. No real window is made.
class HighDensityScreen : public HXScreen {
public:
    // Records what was requested, gives the window the requested size and the drawable twice that.
    // window_ and glContext_ are set to the address of placeholder, so they are non-null although
    // no SDL window or GL context exists.
    void init(int width, int height, bool fullscreen) override
    {
        requestedWidth = width;
        requestedHeight = height;
        requestedFullscreen = fullscreen;
        windowWidth_ = width;
        windowHeight_ = height;
        width_ = 2 * width;
        height_ = 2 * height;
        window_ = reinterpret_cast<SDL_Window*>(&placeholder);
        glContext_ = &placeholder;
    }
    int requestedWidth = 0;
    int requestedHeight = 0;
    bool requestedFullscreen = false;
    int placeholder = 0;
};

} // namespace

// Config::instance is shared with the rest of the process, so the sizes written back here stay in
// it after the test.
TEST(DesktopStartup, TheDrawableSizeIsWhatTheEngineReads)
{
    Config* config = Config::instance();
    const std::string settings = "[Window]\nwidth=1280\nheight=720\nfullscreen=true\n";
    config->loadFromMemory(settings.data(), settings.size());
    HighDensityScreen screen;
    EXPECT_TRUE(DesktopStartup::openWindow(screen));
    EXPECT_EQ(screen.requestedWidth, 1280);
    EXPECT_EQ(screen.requestedHeight, 720);
    EXPECT_TRUE(screen.requestedFullscreen);
    // 1280 by 720 requested, 2560 by 1440 stored: the settings end up holding the drawable's size,
    // not the window's.
    EXPECT_EQ(config->getInt("Window", "width", 0), 2560);
    EXPECT_EQ(config->getInt("Window", "height", 0), 1440);
}
