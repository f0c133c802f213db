/*
 * Checks the navigation map's logic without a window. Its static helpers for projection, nav point
 * stepping and label placement are run over tables of inputs, and drawMap is run into a 320 x 200
 * surface. NavFixture assembles a mission in memory and hands the map raw pointers into vectors it
 * owns. It also installs a one-colour 238 x 155 theatre image under the world name KOREA. Drawn
 * text is read back through the code-point font, where each character leaves its code plus the
 * drawing colour in one pixel every two columns, so expected strings and colours come straight
 * from pixels.
 */
#include <gtest/gtest.h>

#include "display/IndexedSurface.h"
#include "formats/HXMission.h"
#include "formats/HXNavMap.h"
#include "formats/HXProf.h"
#include "formats/MissionAreaDef.h"
#include "formats/MissionCast.h"
#include "formats/MissionPart.h"
#include "formats/MissionSpot.h"
#include "mission/NavEntry.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "mission/TKMissionActorsPlayer.h"
#include "cockpit/TKNavMap.h"
#include "support/CodePointFont.h"
#include "support/OutputCapture.h"
#include "support/RleWriter.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Fill colour of the theatre image; a pixel that still holds it was not drawn over.
constexpr uint8_t kMapColour = 7;

// Text printed in colour k by the code-point font leaves code + k per
// character, every 2 pixels; read it back.
std::string readText(const IndexedSurface& s, int x, int y, int length, uint8_t colour)
{
    // Stops early at the surface edge, so a label running off the side reads back shorter instead
    // of reading outside the pixel buffer.
    std::string text;
    for (int i = 0; i < length; ++i) {
        const int column = x + 2 * i;
        if (column < 0 || column >= s.width() || y < 0 || y >= s.height()) break;
        text += static_cast<char>(static_cast<uint8_t>(s.pixels()[y * s.width() + column] - colour));
    }
    return text;
}

// Row-major read with no bounds check; callers pass points inside the 320 x 200 surface.
uint8_t pixel(const IndexedSurface& s, int x, int y) { return s.pixels()[y * s.width() + x]; }

// A navigation map over a mission made in memory: the theatre image is one
// colour, the font the code-point font (1 x 1 glyphs, so W = H = 1).
struct NavFixture {
    vftest::CodePointFont codes;
    std::vector<uint8_t> imageBytes = vftest::encodeRleShape(vftest::RleImage::filled(238, 155, kMapColour));
    std::unique_ptr<TKMission> mission;
    std::vector<std::unique_ptr<MissionSpot>> spots;
    std::vector<std::unique_ptr<MissionPart>> parts;
    std::vector<std::unique_ptr<HXProf>> profiles;
    std::vector<std::string> messages;
    uint8_t navIndex = 0;
    TKNavMap map;
    IndexedSurface surface{320, 200};

    // Builds the mission first and the map's data second. The map is left holding raw pointers
    // into this fixture, so a fixture must outlive every drawMap call on it.
    NavFixture()
    {
        {
            vftest::OutputCapture quiet;
            mission = std::make_unique<TKMission>("NOWHERE.IFF");
        }
        if (!mission->missionData) mission->missionData = std::make_unique<HXMission>();
        mission->missionData->worldFile = "KOREA";
        // NavEntry keeps a pointer to its message string, so the vector is reserved to keep those
        // pointers valid for up to eight nav() calls with a message; a ninth would reallocate the
        // strings.
        messages.reserve(8);
        map.mapData = std::make_unique<HXNavMap>();
        map.mapData->font = &codes.font;
        auto image = std::make_unique<RLEShape>();
        image->init(imageBytes.data(), imageBytes.size());
        image->x = TKNavMap::kMapLeft;
        image->y = TKNavMap::kMapTop;
        // Stored under the world name; with a mission name that has no image of its own, drawMap
        // uses this one.
        map.mapData->maps["KOREA"] = std::move(image);
        map.mission = mission.get();
        map.missionData = mission->missionData.get();
        map.navPointIndex = &navIndex;
        map.setMissionName("unlisted");  // falls back to the world's image
        surface.clear();
    }

    void area(char kind, const char* name, float x, float z, uint32_t extent, uint32_t second)
    {
        auto a = std::make_unique<MissionAreaDef>();
        a->kind = kind;
        a->name = name;
        a->position = Vector3(x, 0.0f, z);
        a->extent = extent;
        a->secondExtent = second;
        // Ids start at 1 and follow insertion order, while nav() refers to areas by their 0-based
        // position in the same list.
        a->id = static_cast<int>(mission->missionData->areas.size()) + 1;
        mission->missionData->areas.push_back(std::move(a));
    }

    // An empty label and a null message stand for a nav point without texts.
    void nav(uint16_t areaIndex, const std::string& label = "", const char* message = nullptr)
    {
        auto spot = std::make_unique<MissionSpot>();
        spot->areaIndex = areaIndex;
        auto entry = std::make_unique<NavEntry>();
        entry->spot = spot.get();
        entry->label = label;
        if (message) {
            messages.emplace_back(message);
            entry->message = &messages.back();
        }
        spots.push_back(std::move(spot));
        mission->navEntries.push_back(std::move(entry));
    }

    TKMissionActors* actor(const char* name, bool withProfile, float x, float z)
    {
        auto part = std::make_unique<MissionPart>();
        part->position = Vector3(x, 0.0f, z);
        // As the mission loader does: "PLAYER" is the player's own actor.
        TKMissionActors* a = mission->adoptActor(std::string(name) == "PLAYER" ? std::unique_ptr<TKMissionActors>(std::make_unique<TKMissionActorsPlayer>())
                                                                               : std::make_unique<TKMissionActors>());
        a->name = name;
        // The actor keeps raw pointers to its part and profile, so both are parked in fixture
        // vectors to stay alive.
        a->part = part.get();
        if (withProfile) {
            profiles.push_back(std::make_unique<HXProf>());
            a->profile = profiles.back().get();
        }
        parts.push_back(std::move(part));
        return a;
    }

    void cast(int count)
    {
        // Only the number of cast entries matters to the panel tests; each is a default
        // MissionCast.
        for (int i = 0; i < count; ++i) mission->missionData->cast.push_back(std::make_unique<MissionCast>());
    }
};

} // namespace

TEST(TKNavMap, ProjectsTheTheatreOntoTheMapRectangle)
{
    struct Case {
        float x, z;
        MapPoint expected;
        bool drawable;
    };
    // Each axis maps -180000..180000 onto the 238 x 155 image from (6, 18), truncating toward
    // zero. For (-90000, -45000): x = 6 + 90000 * 238 / 360000 = 6 + 59.5 -> 65, and y = 18 +
    // 135000 * 155 / 360000 = 18 + 58.1 -> 76. The last row expects offsets past 100000 to stop
    // there.
    const Case cases[] = {
        {0.0f, 0.0f, {125, 95}, true},
        {-180000.0f, -180000.0f, {6, 18}, true},
        {180000.0f, 180000.0f, {244, 173}, true},
        {-90000.0f, -45000.0f, {65, 76}, true},           // 59.5 and 58.1 truncated
        {-181000.0f, 0.0f, {6, 95}, true},                // -0.66 truncates toward zero
        {-190000.0f, 0.0f, {0, 95}, false},               // -6.6 -> x 0, left of the drawable range
        {0.0f, -240000.0f, {125, -7}, false},             // -25.8 -> -25
        {600000.0f, 0.0f, {6 + 515, 95}, false},
        {0.0f, 500000.0f, {125, 18 + 292}, false},
        {1.0e30f, -1.0e30f, {6 + 100000, 18 - 100000}, false},  // huge values stay defined
    };
    for (const Case& c : cases) {
        const MapPoint p = TKNavMap::project(c.x, c.z);
        EXPECT_EQ(p, c.expected) << c.x << ", " << c.z;
        EXPECT_EQ(TKNavMap::drawable(p), c.drawable) << c.x << ", " << c.z;
    }
    // A NaN coordinate must not come out as a drawable point.
    EXPECT_FALSE(TKNavMap::drawable(TKNavMap::project(std::nanf(""), 0.0f)));
}

TEST(TKNavMap, NextAndPreviousStayInsideTheNavPoints)
{
    struct Case {
        uint8_t index;
        size_t count;
        uint8_t next;
    };
    // Next clamps to count - 1 when there are nav points. With none it only adds one in eight
    // bits, so 255 wraps to 0.
    const Case nextCases[] = {
        {0, 3, 1}, {1, 3, 2}, {2, 3, 2},  // the last one stays
        {7, 3, 2},                        // an index past the end comes back to the last
        {0, 1, 0},
        {5, 0, 6},                        // no nav points: no clamp
        {255, 0, 0},
        {254, 300, 255},
    };
    for (const Case& c : nextCases)
        EXPECT_EQ(TKNavMap::nextNavPoint(c.index, c.count), c.next) << int(c.index) << " of " << c.count;
    // Previous stops at 0 and has no upper bound to check.
    const uint8_t previous[][2] = {{0, 0}, {1, 0}, {5, 4}, {255, 254}};
    for (const auto& c : previous) EXPECT_EQ(TKNavMap::previousNavPoint(c[0]), c[1]) << int(c[0]);
}

TEST(TKNavMap, CrowdedLabelsTryNeighboursThenRowsThenFallBelow)
{
    std::vector<MapRect> placed;
    const int w = 10, h = 4;
    // Candidates in order: the preferred spot, then above (y - h) and below (y + h), then those
    // three shifted right by w and then left by w. Each accepted spot is recorded, so every new
    // label takes the next free candidate.
    const MapPoint expected[] = {
        {100, 100}, {100, 96}, {100, 104}, {110, 100}, {110, 96}, {110, 104}, {90, 100}, {90, 96}, {90, 104},
        // rows at x - w/2, 6 + k(h + 2) below; the row at 6 overlaps the labels above it
        {95, 112}, {95, 118}, {95, 124}, {95, 130}, {95, 136}, {95, 142}, {95, 148}, {95, 154},
        // no room left: 4 below, and not kept
        {95, 104}, {95, 104},
    };
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(TKNavMap::placeMapLabel(placed, 100, 100, w, h), expected[i]) << "label " << i;
    // Only the 9 neighbour spots and 8 rows were recorded; the two fallbacks were not.
    EXPECT_EQ(placed.size(), 17u);
}

TEST(TKNavMap, TouchingLabelsDoNotOverlap)
{
    struct Case {
        int x, y;
        MapPoint expected;
    };
    // Rectangles that share an edge count as apart, so a neighbour exactly w or h away is
    // accepted. At (5, 2), the spot above spans y -2..2 and still meets the placed 0..4, so below
    // at 6 is taken.
    const Case cases[] = {
        {10, 0, {10, 0}},   // right edge against right edge
        {0, 4, {0, 4}},     // below
        {0, -4, {0, -4}},   // above
        {9, 0, {9, -4}},    // one pixel of overlap: the spot above is free
        {5, 2, {5, 6}},     // overlaps, and above too: below
    };
    for (const Case& c : cases) {
        std::vector<MapRect> placed{{0, 0, 10, 4}};
        EXPECT_EQ(TKNavMap::placeMapLabel(placed, c.x, c.y, 10, 4), c.expected) << c.x << ", " << c.y;
        // Every placement is recorded, even one left at its preferred spot.
        EXPECT_EQ(placed.size(), 2u);
    }
}

TEST(TKNavMap, EmptyLabelsTakeTheirPreferredPlace)
{
    // Rectangles without area overlap nothing, however many share a spot.
    for (const int h : {0, -2}) {
        std::vector<MapRect> placed;
        // With height 0 or below, all twelve stay at (50, 50) and are still recorded.
        for (int i = 0; i < 12; ++i) EXPECT_EQ(TKNavMap::placeMapLabel(placed, 50, 50, 4, h), (MapPoint{50, 50}));
        EXPECT_EQ(placed.size(), 12u);
    }
}

TEST(TKNavMap, PanelNamesMissionLeaderAndWingman)
{
    struct Case {
        int cast;
        int actors;
        bool leaderProfile;
        bool wingmanProfile;
        const char* leader;
        const char* wingman;  // null: no wingman lines
    };
    // Names come from actors that have a profile. Without one, the leader reads "solo" and the
    // wingman "wingman". Wingman lines appear only with two cast entries and two actors.
    const Case cases[] = {
        {0, 0, false, false, "solo", nullptr},
        {1, 1, true, false, "viper", nullptr},
        {1, 1, false, false, "solo", nullptr},
        {2, 2, true, false, "viper", "wingman"},
        {2, 2, true, true, "viper", "cobra"},
        {2, 1, true, true, "viper", nullptr},  // a cast member without an actor
    };
    for (const Case& c : cases) {
        NavFixture f;
        f.cast(c.cast);
        if (c.actors > 0) f.actor("VIPER", c.leaderProfile, 0, 0);
        if (c.actors > 1) f.actor("COBRA", c.wingmanProfile, 0, 0);
        // Only the panel text is under test, so actor symbols are left off.
        f.map.showActors = false;
        f.map.drawMap(f.surface);
        const std::string at = std::to_string(c.cast) + " cast, " + c.leader;
        // Each panel line sits one row lower, the code-point glyphs being one pixel high, and
        // names read back in lower case.
        EXPECT_EQ(vftest::readCodePoints(f.surface, 248, 30, 8), "mission") << at;
        EXPECT_EQ(vftest::readCodePoints(f.surface, 260, 31, 8), "korea") << at;
        EXPECT_EQ(vftest::readCodePoints(f.surface, 248, 32, 8), "leader") << at;
        EXPECT_EQ(vftest::readCodePoints(f.surface, 260, 33, 8), c.leader) << at;
        EXPECT_EQ(vftest::readCodePoints(f.surface, 252, 34, 8), c.wingman ? "wingman" : "") << at;
        EXPECT_EQ(vftest::readCodePoints(f.surface, 260, 35, 8), c.wingman ? c.wingman : "") << at;
    }
}

TEST(TKNavMap, NavPointsDrawEachAreaOnceAndTheSelectedOneOnTop)
{
    NavFixture f;
    f.area('S', "HILL", 0, 0, 30000, 30000);               // (125, 95), r 19
    f.area('B', "BASE", -90000, -45000, 36000, 18000);     // (65, 76), 23 x 7
    f.area('C', "LAKE", 90000, 45000, 18000, 27000);       // (184, 114), r 12
    f.nav(0);
    f.nav(1);
    f.nav(1, "TAKEOFF", "BEWARE");  // the selected one shares area 1
    f.nav(0xFFFF, "LOST");
    f.nav(2);
    // Area 99 and 0xFFFF name no area in the list of three; the test expects neither to add a
    // symbol or a label.
    f.nav(99);
    f.navIndex = 2;
    f.map.drawMap(f.surface);
    const IndexedSurface& s = f.surface;

    // Headings and texts use colour 0: the label goes under "objective" and the message under
    // "notes", both in lower case.
    EXPECT_EQ(readText(s, 252, 80, 9, 0), "objective");
    EXPECT_EQ(readText(s, 257, 81, 7, 0), "takeoff");
    EXPECT_EQ(readText(s, 255, 135, 5, 0), "notes");
    EXPECT_EQ(readText(s, 258, 136, 6, 0), "beware");

    // Circle of 'S' (radius = half width), and 'C' (radius = half height + 1).
    EXPECT_EQ(pixel(s, 125 + 19 - 1, 95), 134);
    // One pixel further out is still the image, so the circle's radius is exactly 19 = 30000 * 238
    // / 360000 truncated.
    EXPECT_EQ(pixel(s, 125 + 19, 95), kMapColour);
    EXPECT_EQ(pixel(s, 184 + 12 - 1, 114), 134);
    EXPECT_EQ(pixel(s, 184 + 12, 114), kMapColour);
    EXPECT_EQ(pixel(s, 184, 114 + 2), 1);  // the centre's ring, under the label
    // The rectangle, redrawn in the selected colour over the earlier one.
    EXPECT_EQ(pixel(s, 65, 76 - 7), 255);
    EXPECT_EQ(pixel(s, 65 + 23, 76 + 3), 255);
    EXPECT_EQ(pixel(s, 65 - 23, 76 + 7), 255);
    EXPECT_EQ(pixel(s, 65 + 24, 76), kMapColour);

    // Labels: one per area, the selected one reusing its place.
    ASSERT_EQ(f.map.labelPositions.size(), 3u);
    EXPECT_EQ(f.map.placedLabels.size(), 3u);
    // Labels are centred on the area's x: "BASE" is 4 glyphs 2 pixels apart, 8 wide, so it starts
    // at 65 - 4.
    const MapPoint base = f.map.labelPositions.at(1);
    EXPECT_EQ(base, (MapPoint{65 - 4, 76}));
    EXPECT_EQ(readText(s, base.x, base.y, 4, 255), "BASE");
    const MapPoint hill = f.map.labelPositions.at(0);
    // Unselected areas draw their labels in 134, the selected one in 255.
    EXPECT_EQ(readText(s, hill.x, hill.y, 4, 134), "HILL");
    const MapPoint lake = f.map.labelPositions.at(2);
    EXPECT_EQ(readText(s, lake.x, lake.y, 4, 134), "LAKE");
}

TEST(TKNavMap, SelectedNavPointWithoutTextsShowsOnlyTheHeadings)
{
    NavFixture f;
    f.area('S', "HILL", 0, 0, 30000, 30000);
    f.nav(0);
    f.map.drawMap(f.surface);
    EXPECT_EQ(readText(f.surface, 252, 80, 9, 0), "objective");
    EXPECT_EQ(vftest::readCodePoints(f.surface, 257, 81, 8), "");
    EXPECT_EQ(readText(f.surface, 255, 135, 5, 0), "notes");
    EXPECT_EQ(vftest::readCodePoints(f.surface, 258, 136, 8), "");
    // Index 0 is selected by default, so the HILL circle is drawn in 255.
    EXPECT_EQ(pixel(f.surface, 125 + 19 - 1, 95), 255);
}

TEST(TKNavMap, ActorsShownByVisibilityActivityAndSide)
{
    struct Case {
        const char* name;
        bool profile;
        bool active;
        bool visible;
        int team;
        bool player;
        float x;
        uint8_t colour;  // kMapColour: not drawn
        const char* label;
    };
    // The player is drawn though inactive, in 199. Active actors marked visible are drawn by team:
    // 255 in 230, 0 in 31. A team-0 actor without a profile is labelled FRIEND.
    const Case cases[] = {
        {"PLAYER", true, false, true, 0, true, -120000, 199, "PLAYER"},
        {"MIG", true, true, true, 255, false, -60000, 230, "MIG"},
        {"TEAM0", false, true, true, 0, false, 0, 31, "FRIEND"},
        {"TEAM1", true, false, true, 0, false, 60000, kMapColour, nullptr},   // inactive
        {"SU", true, true, false, 255, false, 120000, kMapColour, nullptr},   // not marked for the map
    };
    NavFixture f;
    for (const Case& c : cases) {
        TKMissionActors* a = f.actor(c.name, c.profile, c.x, 90000);
        a->active = c.active;
        a->navMapVisible = c.visible;
        a->team = c.team;
        if (c.player) f.mission->player = a;
    }
    // Visible and active but projected off the map: no symbol and no label, so placedLabels counts
    // only the three labelled cases.
    f.actor("FAR", true, -400000, 0)->navMapVisible = 1;  // off the map: no label placed
    f.mission->actors.back()->active = 1;
    f.map.drawMap(f.surface);
    size_t labels = 0;
    for (const Case& c : cases) {
        const MapPoint p = TKNavMap::project(c.x, 90000);
        EXPECT_EQ(pixel(f.surface, p.x, p.y), c.colour) << c.name;
        EXPECT_EQ(pixel(f.surface, p.x + 1, p.y), c.colour) << c.name;  // radius 2 ring
        if (!c.label) continue;
        ++labels;
        // Labels are drawn in 34, one row under the symbol and ending at its x; a label of n
        // glyphs is 2n wide.
        const int w = 2 * static_cast<int>(std::string(c.label).size());
        EXPECT_EQ(readText(f.surface, p.x - w, p.y + 1, static_cast<int>(std::string(c.label).size()), 34),
                  c.label);
    }
    EXPECT_EQ(f.map.placedLabels.size(), labels);
}

// A world with no image and a map without map data both leave the whole surface at 255. A map
// without a font still draws the image and symbols but no panel text.
TEST(TKNavMap, NothingButTheClearedSurfaceWithoutMapOrFontOrImage)
{
    {
        NavFixture f;
        f.mission->missionData->worldFile = "ELSEWHERE";
        f.map.drawMap(f.surface);
        for (int i = 0; i < 320 * 200; ++i) ASSERT_EQ(f.surface.pixels()[i], 255) << i;
    }
    {
        NavFixture f;
        f.map.mapData.reset();
        f.map.drawMap(f.surface);
        for (int i = 0; i < 320 * 200; ++i) ASSERT_EQ(f.surface.pixels()[i], 255) << i;
    }
    {
        // A map file without a font still shows the map and the symbols.
        NavFixture f;
        f.map.mapData->font = nullptr;
        f.area('S', "HILL", 0, 0, 30000, 30000);
        f.nav(0, "TAKEOFF");
        f.map.drawMap(f.surface);
        EXPECT_EQ(pixel(f.surface, 125 + 19 - 1, 95), 255);
        // Where "mission" starts when a font exists.
        EXPECT_EQ(pixel(f.surface, 248, 30), 255);
        EXPECT_EQ(pixel(f.surface, 10, 30), kMapColour);
    }
}

TEST(TKNavMap, MissionNameChoosesTheImageBeforeTheWorld)
{
    NavFixture f;
    const auto other = vftest::encodeRleShape(vftest::RleImage::filled(238, 155, 9));
    auto image = std::make_unique<RLEShape>();
    image->init(other.data(), other.size());
    image->x = TKNavMap::kMapLeft;
    image->y = TKNavMap::kMapTop;
    f.map.mapData->maps["RAID ONE"] = std::move(image);
    // The name is stored in upper case, and an image under that name is chosen over the world's.
    f.map.setMissionName("raid one");
    EXPECT_EQ(f.map.missionName, "RAID ONE");
    f.map.drawMap(f.surface);
    // 9 is the new image's fill, not kMapColour.
    EXPECT_EQ(pixel(f.surface, 10, 30), 9);
}
