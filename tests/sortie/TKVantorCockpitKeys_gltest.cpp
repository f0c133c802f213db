// The cockpit's MFD pages switched by the flight's real keys on a real
// window: key presses sent through XTest reach the flight's own frames, and
// the 2D cockpit frame on the display shows the pages they turn on, in
// their slots.
#include "sortie/TKVantor.h"

#include "cockpit/CockpitDisplay.h"
#include "data/AssetManager.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "engine/EventBus.h"
#include "engine/GameEngine.h"
#include "flight/TKPlane.h"
#include "formats/HXCockpit.h"
#include "game/GameHooks.h"
#include "mission/TKCameraDirector.h"
#include "mission/TKMission.h"
#include "platform/Clock.h"
#include "support/CockpitWriter.h"
#include "support/CodePointFont.h"
#include "support/EngineWindow.h"
#include "support/OutputCapture.h"
#include "support/SyntheticDataSet.h"
#include "support/SyntheticFlight.h"
#include "support/SyntheticGameFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <memory>
#include <string>

using namespace vftest;
namespace art = vftest::ckptfile::instruments;

namespace {

// The two MFD slots of a 115x95 frame.
constexpr int kRightX = 204, kLeftX = 0, kSlotY = 105;

class CockpitKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.ok()) << window.error();
        Clock::setManual(true);
        GameHooks::install();
        mountSyntheticDataSet(dir / "assets");
        flight = new TKVantor();
        const std::string log = startSyntheticFlight(*flight, false);
        ASSERT_NE(flight->mission, nullptr);
        ASSERT_TRUE(flight->mission->isPlayable()) << log;
        ASSERT_NE(flight->cockpit, nullptr);
        window.engine->addActivity(flight);
        // The cockpit of our instrument file, whose pages are told apart by
        // colour, and a font that leaves its character codes.
        cockpitBytes = ckptfile::instrumentCockpit();
        auto data = std::make_unique<HXCockpit>();
        {
            OutputCapture parsing;
            data->parse(cockpitBytes.data(), cockpitBytes.size());
        }
        flight->cockpit->cockpit = std::move(data);
        flight->cockpit->hudFont = &codes.font;
        // Held still in the front view: the frames draw, nothing moves.
        flight->paused = true;
        flight->cameraMode = 0;
        if (const TKCameraDirector* director = flight->mission->cameraDirector.get())
            flight->lastViewId = director->viewId();
        frame();
    }
    // The engine keeps the flight (it deletes activities only in its own
    // loop): the flight's subscriptions and the messages it left go from the
    // process's bus, so that the next test's bus starts empty.
    void TearDown() override { EventBus::instance()->clear(); }
    void frame() { window.frame(*flight); }
    void press(unsigned long keysym) { window.press(*flight, keysym); }
    void tap(unsigned long keysym) { window.tap(*flight, keysym); }
    uint8_t at(int x, int y) const { return PalettedDisplay::instance()->surface().pixels()[y * 320 + x]; }
    // Text in colour `offset` printed at (x, y), read off the frame.
    std::string text(int x, int y, int length, uint8_t offset = 0) const
    {
        std::string read;
        for (int i = 0; i < length; ++i) {
            const auto c = static_cast<uint8_t>(at(x + 2 * i, y - 1) - offset);
            read += c < 32 || c > 126 ? ' ' : static_cast<char>(c);
        }
        while (!read.empty() && read.back() == ' ') read.pop_back();
        return read;
    }
    // What a slot shows, by the colour of its page's first picture.
    std::string slot(int x) const
    {
        if (at(x, kSlotY) != art::kFrameColour) return "empty";
        if (at(x + 57 - 15, kSlotY + 44) == art::kAirBase + 4) return "radar";
        if (at(x + 25, kSlotY + 20) == art::kDamageBase) return "damage";
        if (at(x + 57 - 10, kSlotY + 47 - 15 - 10) == art::kWeaponBase) return "weapons";
        if (at(x + 53, kSlotY + 37) == art::kCameraCross) return "camera";
        if (text(x + 32, kSlotY + 20, 10, 120) == "Comm mode:") return "comm";
        return "frame";
    }

    TempDir work;
    ScopedChdir inWork{work.path()};
    EngineWindow window;
    TempDir dir;
    CodePointFont codes;
    std::vector<uint8_t> cockpitBytes;
    TKVantor* flight = nullptr;
};

TEST_F(CockpitKeys, PageKeysShowTheirPagesInTheSlots)
{
    EXPECT_EQ(slot(kRightX), "empty");
    EXPECT_EQ(slot(kLeftX), "empty");

    press(XK_c);  // the radio menu
    EXPECT_TRUE(flight->cockpit->commPageOn);
    EXPECT_EQ(slot(kRightX), "comm");
    EXPECT_EQ(slot(kLeftX), "empty");
    press(XK_c);
    EXPECT_EQ(slot(kRightX), "empty");

    press(XK_r);
    EXPECT_EQ(slot(kRightX), "radar");
    // The header names the range: ']' steps it out to 20 nautical miles.
    EXPECT_EQ(text(kRightX + 57 - 15 + 10, kSlotY + 44 + 2, 10), "10 AIR 360");
    press(XK_bracketright);
    EXPECT_EQ(flight->cockpit->radarRangeStep, 2);
    EXPECT_EQ(text(kRightX + 57 - 15 + 10, kSlotY + 44 + 2, 10), "20 AIR 360");
    press(XK_r);
    EXPECT_EQ(slot(kRightX), "empty");

    press(XK_d);
    EXPECT_EQ(slot(kRightX), "damage");
    press(XK_w);
    EXPECT_EQ(slot(kRightX), "weapons") << "the weapons page comes before the damage page";
    EXPECT_EQ(slot(kLeftX), "damage");
    press(XK_F9);
    EXPECT_TRUE(flight->cockpit->targetCameraPageOn);
    EXPECT_EQ(slot(kLeftX), "camera") << "the last page in order takes the left slot";
    press(XK_d);
    press(XK_F9);
    EXPECT_EQ(slot(kRightX), "weapons");
    EXPECT_EQ(slot(kLeftX), "empty");
}

// At a software renderer's frame rate a quick tap goes down and up between
// two frames: it still acts, once, and a held action it touches does not
// stay on.
TEST_F(CockpitKeys, KeysTappedBetweenTwoFramesActOnce)
{
    ASSERT_NE(flight->playerPlane, nullptr);
    TKPlane& plane = *flight->playerPlane;
    tap(XK_r);
    EXPECT_EQ(slot(kRightX), "radar");
    frame();
    EXPECT_EQ(slot(kRightX), "radar") << "toggled once";
    tap(XK_r);
    EXPECT_EQ(slot(kRightX), "empty");

    const int32_t throttle = plane.throttle;
    tap(XK_minus);
    EXPECT_EQ(plane.throttle, throttle - 1);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(plane.throttle, throttle - 1) << "a tap of a held action does not stick on";

    OutputCapture said;
    tap(XK_e);
    EXPECT_EQ(plane.ejected, 1);
    EXPECT_NE(said.out().find("Pilot ejected"), std::string::npos);
}

} // namespace
