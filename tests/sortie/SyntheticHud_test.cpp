// The synthetic data set's HUD as a pilot reads it at a glance: read by the
// game's own reader and drawn by the cockpit with the set's own fonts, its
// readouts (the text fields and the tapes' numbers), the heading tape's
// numbers and the pitch ladder's labels never cover one another, at any
// attitude, heading, speed or height, in both layouts.
#include <gtest/gtest.h>

#include "cockpit/CockpitDisplay.h"
#include "data/FontManager.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "formats/HXHud.h"
#include "sortie/TKVantor.h"
#include "support/CockpitArtWriter.h"
#include "support/GlWindow.h"
#include "support/MissionFixture.h"
#include "support/OutputCapture.h"
#include "support/SyntheticGameFiles.h"

#include <array>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace vftest;

namespace {

constexpr int kWidth = CockpitDisplay::kHudWidth, kHeight = CockpitDisplay::kHudHeight;
constexpr uint8_t kNothing = 255;  // what the HUD's surface is filled with

// Pixels of the HUD's surface some drawing covers.
using Mask = std::vector<uint8_t>;

// The widest text each field is given in a flight.
const std::vector<std::pair<std::string, std::string>> kLongestTexts = {
    {"CLSR", "C 1.23"}, {"TARG", "R 12.34"}, {"NUMW", "0 NO WEAP"}, {"HUDM", "CCIP"}, {"IRNG", "IN RNG"},
    {"GFRC", "-3.5G"},  {"MAXG", "9.0G"},    {"MACH", "0.85M"},     {"WAYP", "D123.4"}, {"RALT", "R012.3"},
    {"LNDG", "GEAR"},   {"FLAP", "FLAP"},    {"SPDB", "BREAK"},     {"THRO", "100"},    {"CALA", "T"},
};

class SyntheticHud : public ::testing::Test {
protected:
    void SetUp() override
    {
        mounted = std::make_unique<MountedMission>(
            syntheticFlightFiles(),
            std::vector<MountedMission::File>{{std::string(kSyntheticAreaName) + ".PAK", syntheticArea()}});
        FontManager::instance()->loadFonts();
        installSteppedTimer().nextDelta = 1.0f / 30.0f;
        OutputCapture quiet;
        flight = std::make_unique<TKVantor>();
        flight->init();
        flight->setMission(std::string(kSyntheticTrainingMissionName) + ".IFF");
        quiet.stop();
        ASSERT_NE(flight->cockpit, nullptr);
        cockpit = flight->cockpit.get();
        ASSERT_NE(cockpit->hud, nullptr);
        ASSERT_NE(cockpit->shudFont, nullptr);
        ASSERT_NE(cockpit->hudFont, nullptr);
        for (const auto& [tag, text] : kLongestTexts) cockpit->hudTexts[tag] = text;
    }

    // The pixels `draw` covers on a fresh HUD surface.
    Mask ink(const std::function<void(IndexedSurface&)>& draw)
    {
        surface.fill(kNothing);
        draw(surface);
        Mask covered(kWidth * kHeight);
        for (int i = 0; i < kWidth * kHeight; ++i) covered[i] = surface.pixels()[i] != kNothing;
        return covered;
    }
    // The pixels the font adds to `draw`: its numbers and words alone.
    Mask letters(const std::function<void(IndexedSurface&, const ShapeFont*)>& draw, const ShapeFont* font)
    {
        const Mask with = ink([&](IndexedSurface& s) { draw(s, font); });
        const Mask without = ink([&](IndexedSurface& s) { draw(s, nullptr); });
        Mask added(with.size());
        for (size_t i = 0; i < with.size(); ++i) added[i] = with[i] && !without[i];
        return added;
    }
    static void add(Mask& into, const Mask& more)
    {
        for (size_t i = 0; i < into.size(); ++i) into[i] |= more[i];
    }
    // Where two masks come within a pixel of each other: the first such
    // pixel as "x,y" from the HUD's centre, empty when they never do.
    static std::string touching(const Mask& a, const Mask& b)
    {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (!a[y * kWidth + x]) continue;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= kWidth || ny >= kHeight) continue;
                        if (b[ny * kWidth + nx])
                            return std::to_string(x - kWidth / 2) + "," + std::to_string(y - kHeight / 2);
                    }
            }
        return "";
    }

    // What the layout of `view` draws as words and numbers, each group over
    // every state it takes.
    struct Groups {
        std::vector<std::pair<std::string, Mask>> readouts;  // each field, the speed and altitude tapes' numbers
        Mask heading;
        Mask ladder;
    };
    Groups groups(int view)
    {
        const HudLayoutSet* layout = cockpit->layoutForView(view);
        const ShapeFont* font = cockpit->fontForView(view);
        const ScreenPoint centre{kWidth / 2, kHeight / 2};
        Groups g;
        if (!layout || !layout->ttag || !layout->aspd || !layout->alti || !layout->head || !layout->ladd) {
            ADD_FAILURE() << "view " << view << " lacks a part of its HUD";
            return g;
        }
        for (size_t i = 0; i < HudTextLayout::kFieldCount; ++i) {
            const char* tag = HudTextLayout::kTags[i];
            g.readouts.emplace_back(tag, letters([&](IndexedSurface& s, const ShapeFont* f) {
                cockpit->drawHudText(centre, layout->ttag->fields[i], tag, &s, f);
            }, font));
        }
        Mask speeds(kWidth * kHeight), heights(kWidth * kHeight);
        for (int knots = 0; knots <= 1000; knots += 5) {
            cockpit->speed = static_cast<float>(knots);
            add(speeds, letters([&](IndexedSurface& s, const ShapeFont* f) { cockpit->drawSpeedTape(centre, &s, *layout->aspd, f); }, font));
        }
        for (int feet = 0; feet <= 40000; feet += 50) {
            cockpit->altitude = static_cast<float>(feet) / 3.28084f;
            add(heights, letters([&](IndexedSurface& s, const ShapeFont* f) { cockpit->drawAltitudeTape(centre, &s, *layout->alti, f); }, font));
        }
        g.readouts.emplace_back("speed tape", speeds);
        g.readouts.emplace_back("altitude tape", heights);
        g.heading.assign(kWidth * kHeight, 0);
        for (int degrees = 0; degrees < 360; ++degrees) {
            cockpit->heading = static_cast<float>(degrees);
            add(g.heading, letters([&](IndexedSurface& s, const ShapeFont* f) { cockpit->drawHeadingTape(centre, &s, *layout->head, f); }, font));
        }
        g.ladder.assign(kWidth * kHeight, 0);
        for (int roll = -180; roll < 180; roll += 5)
            for (int pitch = -90; pitch <= 90; pitch += 1) {
                cockpit->roll = static_cast<float>(roll);
                cockpit->pitch = static_cast<float>(pitch);
                add(g.ladder, letters([&](IndexedSurface& s, const ShapeFont* f) { cockpit->drawPitchLadder(centre, &s, *layout->ladd, f); }, font));
            }
        cockpit->roll = cockpit->pitch = 0.0f;
        return g;
    }

    // The groups' masks in colours, three times the size, for a person to look at.
    static void show(const Groups& g, const std::string& name)
    {
        Image image;
        image.width = kWidth * 3;
        image.height = kHeight * 3;
        image.rgba.assign(static_cast<size_t>(image.width) * image.height * 4, 0);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const size_t i = static_cast<size_t>(y / 3) * kWidth + x / 3;
                std::array<uint8_t, 4> c{20, 20, 30, 255};
                if (g.ladder[i]) c = {0, 160, 0, 255};
                if (g.heading[i]) c = {0, 120, 255, 255};
                for (const auto& [tag, mask] : g.readouts)
                    if (mask[i]) c = {255, static_cast<uint8_t>(c[1] > 100 ? 255 : 200), 0, 255};
                std::copy(c.begin(), c.end(), image.rgba.begin() + (static_cast<size_t>(y) * image.width + x) * 4);
            }
        saveScreenshot(image, name);
    }

    std::unique_ptr<MountedMission> mounted;
    std::unique_ptr<TKVantor> flight;
    CockpitDisplay* cockpit = nullptr;
    IndexedSurface surface{kWidth, kHeight};
};

} // namespace

TEST_F(SyntheticHud, ReadoutsLadderLabelsAndHeadingNumbersNeverMeet)
{
    for (const int view : {0, 4}) {
        const Groups g = groups(view);
        show(g, "synthetic_hud_view" + std::to_string(view));
        for (size_t i = 0; i < g.readouts.size(); ++i) {
            const auto& [name, mask] = g.readouts[i];
            EXPECT_EQ(touching(mask, g.ladder), "") << "view " << view << ": " << name << " and the ladder's labels";
            EXPECT_EQ(touching(mask, g.heading), "") << "view " << view << ": " << name << " and the heading numbers";
            for (size_t j = i + 1; j < g.readouts.size(); ++j)
                EXPECT_EQ(touching(mask, g.readouts[j].second), "") << "view " << view << ": " << name << " and "
                                                                    << g.readouts[j].first;
        }
        EXPECT_EQ(touching(g.heading, g.ladder), "") << "view " << view << ": the heading numbers and the ladder's labels";
    }
}

// Both views with a HUD, composed as a flight shows them, banked and
// climbing: every text field of the layout is there to read, none of it
// under the cockpit's art.
TEST_F(SyntheticHud, EveryTextOfBothViewsShowsInTheComposedFrame)
{
    cockpit->pitch = 8.0f;
    cockpit->roll = 30.0f;
    cockpit->heading = 95.0f;
    cockpit->speed = 420.0f;
    cockpit->altitude = 1000.0f;
    for (const int view : {0, 4}) {
        cockpit->composeFrame(view);
        const IndexedSurface& frame = PalettedDisplay::instance()->surface();
        const HudLayoutSet* layout = cockpit->layoutForView(view);
        ASSERT_NE(layout, nullptr);
        ASSERT_NE(layout->hinf, nullptr);
        const ShapeFont* font = cockpit->fontForView(view);
        for (size_t i = 0; i < HudTextLayout::kFieldCount; ++i) {
            const HudTextField& field = layout->ttag->fields[i];
            if (field.enabled == 0) continue;
            const char* tag = HudTextLayout::kTags[i];
            // The text drawn alone on a clear frame, then looked for in the composed one.
            IndexedSurface alone(320, 200);
            alone.fill(kNothing);
            cockpit->drawHudText({layout->hinf->pointA.x, layout->hinf->pointA.y}, field, tag, &alone, font);
            int inkPixels = 0, shown = 0;
            for (int p = 0; p < 320 * 200; ++p) {
                if (alone.pixels()[p] == kNothing) continue;
                ++inkPixels;
                shown += frame.pixels()[p] == alone.pixels()[p];
            }
            EXPECT_GT(inkPixels, 20) << "view " << view << ": " << tag << " lies off the frame";
            EXPECT_EQ(shown, inkPixels) << "view " << view << ": " << tag << " is covered";
        }
        Image image;
        image.width = 640;
        image.height = 400;
        image.rgba.resize(640 * 400 * 4);
        // The cockpit's own colours, the HUD's green, and the rest (the
        // world, not drawn here) a dark blue.
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 640; ++x) {
                const uint8_t index = frame.pixels()[(y / 2) * 320 + x / 2];
                int r = 0, g = 0, b = 20;
                if (index == cockpitart::kHudInk) {
                    g = 63;
                } else if (cockpitart::colour(index, r, g, b)) {
                } else {
                    r = 4, g = 6, b = 20;
                }
                uint8_t* out = &image.rgba[(static_cast<size_t>(y) * 640 + x) * 4];
                out[0] = static_cast<uint8_t>(r * 4);
                out[1] = static_cast<uint8_t>(g * 4);
                out[2] = static_cast<uint8_t>(b * 4);
                out[3] = 255;
            }
        saveScreenshot(image, "synthetic_hud_frame" + std::to_string(view));
    }
}
