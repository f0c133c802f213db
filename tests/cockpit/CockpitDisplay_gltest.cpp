// The cockpit frame drawn through the display over a GL frame standing for
// the 3D view: the cockpit art and the HUD in the cockpit palette, the world
// showing through every transparent pixel, and the display's scaler and
// ambilight settings as they were.
#include "cockpit/CockpitDisplay.h"

#include "data/FontManager.h"
#include "data/HXPalette.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "flight/TKJetpPlane.h"
#include "formats/HXEntity.h"
#include "support/CockpitWriter.h"
#include "support/EjectArtWriter.h"
#include "support/FontWriter.h"
#include "support/GlWindow.h"
#include "support/HudWriter.h"
#include "support/MountedData.h"
#include "support/OutputCapture.h"
#include "support/PaletteWriter.h"
#include "support/PlaneRig.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

using namespace vftest;

namespace {

TEST(CockpitDisplayGl, CockpitAndHudOverTheWorld)
{
    GlWindow window(640, 480);
    ASSERT_TRUE(window.ok()) << window.error();
    PalettedDisplay* display = PalettedDisplay::instance();
    {
        OutputCapture quiet;
        display->init(640, 480);
    }
    display->superEagle = true;
    display->ambilightActive = true;

    TreWriter tre;
    tre.file(HXPalette::kGamePalettePath, PaletteWriter().palt(PaletteWriter::ramp6()).paltForm());
    tre.file(CockpitDisplay::kEjectPath, ejectfile::ejectPak({1, 1, 1, 1, 1, 1, 1, 1}, 1));
    tre.file(CockpitDisplay::kF16CockpitPath, ckptfile::fullCockpit(""));
    tre.file(CockpitDisplay::kHudPath, hudfile::hudFile({{"LARG", hudfile::fullSet(1)}, {"SMAL", hudfile::fullSet(2)}}));
    tre.file(CockpitDisplay::kSmallHudFontPath, writeFontPak(60));
    MountedData data(tre);
    FontManager::instance()->loadFonts();

    PlaneRig rig{AircraftSpec{}};
    rig.entity->name = CockpitDisplay::kF16PlanePath;
    rig.plane->hardpoints.clear();
    CockpitDisplay cockpit;
    cockpit.playerPlane = rig.plane.get();
    {
        OutputCapture quiet;
        cockpit.init();
    }
    ASSERT_NE(cockpit.cockpit, nullptr);
    ASSERT_NE(cockpit.hud, nullptr);
    cockpit.updateHud();

    // The world: a plain green frame.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    cockpit.render(0);
    const Image image = window.readBack();
    saveScreenshot(image, "cockpit-front");

    EXPECT_TRUE(display->superEagle) << "the scaler is back on after the cockpit frame";
    EXPECT_TRUE(display->ambilightActive);

    // Every pixel of the frame: the cockpit palette's colour where something
    // is drawn, the world where the frame is transparent.
    const IndexedSurface& frame = display->surface();
    int drawn = 0, hudLines = 0, clear = 0, wrong = 0;
    for (int y = 0; y < 200; y += 3) {
        for (int x = 0; x < 320; x += 3) {
            const uint8_t index = frame.pixels()[y * 320 + x];
            const Image::Pixel p = framePixel(image, x, y);
            bool ok = false;
            if (index == 255) {
                ok = near(p, 0, 255, 0);
                ++clear;
            } else {
                const uint8_t* c = cockpit.palette + index * 4;
                ok = near(p, c[0], c[1], c[2]);
                ++drawn;
                hudLines += index == CockpitDisplay::kHudColour;
            }
            if (!ok && ++wrong <= 5) ADD_FAILURE() << x << "," << y << " index " << int(index) << " " << describe(p);
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(drawn, 0);
    EXPECT_GT(clear, drawn) << "most of the frame shows the world";
    EXPECT_GT(hudLines, 0) << "the HUD's lines reach the frame";
}

} // namespace
