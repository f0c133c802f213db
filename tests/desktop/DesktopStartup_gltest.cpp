// The desktop build's window step on a real window, on an X server of the
// test's own (each case runs in a process of its own).
#include <gtest/gtest.h>

#include "desktop/DesktopStartup.h"
#include "desktop/DesktopTimer.h"
#include "data/Config.h"
#include "display/HXScreen.h"
#include "support/OutputCapture.h"
#include "support/PrivateXServer.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace {

// Gives each test a private X server, a fresh HXScreen and the text openWindow printed.
class DesktopStartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a working server the test stops here, before any window is tried; use() is
        // called before SDL starts.
        ASSERT_TRUE(server.ok()) << server.error();
        server.use();
        // The dummy audio driver lets SDL start without a sound device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    void loadSettings(const std::string& text) { Config::instance()->loadFromMemory(text.data(), text.size()); }

    bool open()
    {
        // Stdout and stderr are captured during openWindow and kept in out and err for the failure
        // messages.
        vftest::OutputCapture capture;
        const bool opened = DesktopStartup::openWindow(screen);
        capture.stop();
        out = capture.out();
        err = capture.err();
        return opened;
    }

    void expectWindow(int width, int height)
    {
        ASSERT_NE(screen.window(), nullptr) << out << err;
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(screen.window(), &w, &h);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        // The fullscreen bit must be clear.
        EXPECT_EQ(SDL_GetWindowFlags(screen.window()) & SDL_WINDOW_FULLSCREEN, 0u) << "windowed";
        // What the engine reads when it sizes its 2D frame and 3D view.
        EXPECT_EQ(Config::instance()->getInt("Window", "width", -1), screen.width());
        EXPECT_EQ(Config::instance()->getInt("Window", "height", -1), screen.height());
    }

    vftest::PrivateXServer server;
    HXScreen screen;
    std::string out;
    std::string err;
};

} // namespace

TEST_F(DesktopStartupTest, WithoutSettingsTheWindowIs800By600AndTheSizeIsStoredBack)
{
    // Each case runs in its own process, so the Config singleton starts with no window width.
    EXPECT_EQ(Config::instance()->getInt("Window", "width", -1), -1) << "nothing stored before";
    ASSERT_TRUE(open()) << out << err;
    expectWindow(800, 600);
    EXPECT_EQ(screen.width(), 800);
    EXPECT_EQ(screen.height(), 600);
    EXPECT_EQ(Config::instance()->getInt("Window", "width", -1), 800);
    EXPECT_EQ(Config::instance()->getInt("Window", "height", -1), 600);
    EXPECT_EQ(err, "");
}

TEST_F(DesktopStartupTest, TheSettingsChooseTheSize)
{
    // Section and key names in other cases still match, since the lookups use Window and width.
    loadSettings("[window]\nWIDTH=1024\nheight=768\nfullscreen=false\n");
    ASSERT_TRUE(open()) << out << err;
    expectWindow(1024, 768);
    EXPECT_EQ(Config::instance()->getInt("Window", "width", -1), 1024);
    EXPECT_EQ(Config::instance()->getInt("Window", "height", -1), 768);
}

TEST_F(DesktopStartupTest, AnUnusableSizeInTheSettingsGivesTheDefault)
{
    // A width of 100000 is not used and falls back to 800, while the usable height 480 is kept.
    loadSettings("[Window]\nwidth=100000\nheight=480\n");
    ASSERT_TRUE(open()) << out << err;
    expectWindow(800, 480);
}

TEST_F(DesktopStartupTest, AWindowThatCannotOpenIsReportedAndNotUsed)
{
    // An unknown video driver makes SDL initialisation fail.
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    loadSettings("[Window]\nwidth=1024\nheight=768\n");
    EXPECT_FALSE(open());
    // No GL context is kept after the failure.
    EXPECT_EQ(screen.glContext(), nullptr);
    EXPECT_NE(out.find("Unable to initialize SDL"), std::string::npos) << out;
    EXPECT_EQ(err, "The game window could not be opened (1024x768); the game cannot start.\n");
    // Nothing was obtained, so the requested size is what is stored.
    EXPECT_EQ(Config::instance()->getInt("Window", "width", -1), 1024);
    EXPECT_EQ(Config::instance()->getInt("Window", "height", -1), 768);
}

TEST_F(DesktopStartupTest, InstallsADesktopTimer)
{
    // The timer singleton is emptied first, so the cast below sees only what installTimer put
    // there.
    Timer::instance().reset();
    DesktopStartup::installTimer();
    auto* timer = dynamic_cast<DesktopTimer*>(Timer::instance().get());
    ASSERT_NE(timer, nullptr);
    // A newly installed desktop timer starts uncalibrated.
    EXPECT_FALSE(timer->calibrated());
}
