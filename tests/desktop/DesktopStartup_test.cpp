#include <gtest/gtest.h>

#include "desktop/DesktopStartup.h"
#include "engine/Config.h"

#include <string>

TEST(DesktopStartup, WindowSettingsWithDefaultsAndUnusableValues)
{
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
        config.loadFromMemory(c.settings, std::string(c.settings).size());
        const DesktopStartup::WindowSettings window = DesktopStartup::readWindowSettings(config);
        EXPECT_EQ(window.width, c.width) << c.settings;
        EXPECT_EQ(window.height, c.height) << c.settings;
        EXPECT_EQ(window.fullscreen, c.fullscreen) << c.settings;
    }
}
