// The synthetic data set's missions as a new player meets them, each flown
// through the flight's own frame from the set's files: the wingman is on the
// player's team, so the radio page offers it, the autopilot jump takes it
// along and the career tallies its kills; the player's route gives the nav
// points the navigation map shows and chooses, and the jump flies to each.
#include <gtest/gtest.h>

#include "career/GameState.h"
#include "cockpit/CockpitDisplay.h"
#include "cockpit/TKNavMap.h"
#include "data/AssetManager.h"
#include "data/NameTables.h"
#include "display/IndexedSurface.h"
#include "flight/TKPlane.h"
#include "formats/HXArea.h"
#include "formats/HXMission.h"
#include "formats/HXProf.h"
#include "formats/MissionSpot.h"
#include "input/Keyboard.h"
#include "mission/NavEntry.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "sortie/TKVantor.h"
#include "support/KeptBindings.h"
#include "support/LetterFont.h"
#include "support/MissionFixture.h"
#include "support/OutputCapture.h"
#include "support/SdlEventPush.h"
#include "support/SyntheticGameFiles.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace SyntheticMission_test {

using namespace vftest;

namespace {

// The input map's actions the tests press, each on a mouse button.
constexpr int kRadioMenu = 2036;
constexpr int kRadioItem1 = 2037;
constexpr int kThrottle10 = 2003;  // the same key as the radio's first item
constexpr int kAutopilotJump = 2013;

// A flight of one of the set's three mission files: the campaign's two and
// the training mission.
class SyntheticMission : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        mounted = std::make_unique<MountedMission>(
            syntheticFlightFiles(),
            std::vector<MountedMission::File>{{std::string(kSyntheticAreaName) + ".PAK", syntheticArea()}});
        GameState::instance()->loadout.clear();
        // Where the game's start-up finds the navigation map.
        AssetManager::instance()->navMapIffPath = kSyntheticNavMapPath;
        timer = &installSteppedTimer();
        timer->nextDelta = 1.0f / 30.0f;
        OutputCapture quiet;
        flight = std::make_unique<TKVantor>();
        flight->init();
        flight->setMission(std::string(GetParam()) + ".IFF");
        flight->keyboard = &keyboard;
        // The input map is the process's: what earlier tests bound goes,
        // and whatever they left held is let go.
        clearInput(keyboard);
        // The first frames take the opening camera's view.
        for (int i = 0; i < 3; ++i) frame();
        quiet.stop();
        ASSERT_NE(flight->playerPlane, nullptr);
        ASSERT_NE(flight->mission, nullptr);
        flight->cameraMode = 0;
    }
    void TearDown() override { flight.reset(); }

    void frame(std::initializer_list<std::pair<int, bool>> buttons = {})
    {
        for (const auto& [button, down] : buttons) pushMouseButton(button, down);
        keyboard.update();
        timer->tick();
        flight->runFrame();
    }
    void press(int button)
    {
        frame({{button, true}});
        frame({{button, false}});
    }
    TKMissionActors* actorNamed(const std::string& name) const
    {
        for (TKMissionActors* actor : flight->mission->actors)
            if (actor->name == name) return actor;
        return nullptr;
    }

    KeptBindings keptBindings;  // what SetUp clears and the tests bind, put back
    std::unique_ptr<MountedMission> mounted;
    SteppedFrameTimer* timer = nullptr;
    Keyboard keyboard;
    std::unique_ptr<TKVantor> flight;
};

bool contains(const std::vector<TKMissionActors*>& list, const TKMissionActors* actor)
{
    return std::find(list.begin(), list.end(), actor) != list.end();
}

} // namespace

// The wingman is the player's team mate: the radio page lists it (rather
// than "NO RECIVER"), its first item chooses it, and the career's tallies
// keep its kills in its own pilot's row.
TEST_P(SyntheticMission, TheWingmanIsOnThePlayersTeamAndTheRadioPageListsIt)
{
    TKMission& mission = *flight->mission;
    TKMissionActors* wingman = actorNamed(kSyntheticWingmanName);
    ASSERT_NE(wingman, nullptr);
    EXPECT_EQ(wingman->active, 1) << "the player's first program brought it in";
    EXPECT_TRUE(contains(mission.teamActors, wingman));
    EXPECT_FALSE(contains(mission.otherActors, wingman));
    EXPECT_TRUE(contains(mission.teamActors, mission.player));
    EXPECT_EQ(mission.teamActors.size(), 2u) << "the player and the wingman";
    CockpitDisplay& cockpit = *flight->cockpit;
    EXPECT_EQ(cockpit.commContacts(), std::vector<TKMissionActors*>{wingman}) << "what the radio page lists";

    keyboard.bindMouseButton(kRadioMenu, SDL_BUTTON_LEFT);
    keyboard.bindMouseButton(kRadioItem1, SDL_BUTTON_RIGHT);
    keyboard.bindMouseButton(kThrottle10, SDL_BUTTON_RIGHT);
    press(SDL_BUTTON_LEFT);
    ASSERT_TRUE(cockpit.commPageOn);
    press(SDL_BUTTON_RIGHT);
    EXPECT_EQ(cockpit.commTarget, wingman) << "the page's first line";
    EXPECT_EQ(cockpit.commStep, 1);
    // Its calls, each with the player's phrase for it: the first, "COVER
    // ME", sets the wingman to cover the player.
    ASSERT_NE(wingman->profile, nullptr);
    ASSERT_NE(mission.player->profile, nullptr);
    ASSERT_FALSE(wingman->profile->options.empty());
    for (const uint8_t code : wingman->profile->options)
        EXPECT_TRUE(mission.player->profile->askTable.contains(std::string(1, static_cast<char>(code))))
            << "a phrase for the call '" << code << "'";
    OutputCapture quiet;
    press(SDL_BUTTON_RIGHT);
    EXPECT_FALSE(cockpit.commPageOn) << "the call closes the page";
    for (int i = 0; i < 5 && wingman->order != TKMissionActors::kOrderDefendTarget; ++i) frame();
    quiet.stop();
    EXPECT_EQ(wingman->order, TKMissionActors::kOrderDefendTarget) << "covering the player";
    EXPECT_EQ(wingman->orderArg, mission.player->actorId);

    GameState& career = *GameState::instance();
    const auto pilot = pilotIdsByName.find(kSyntheticWingmanName);
    ASSERT_NE(pilot, pilotIdsByName.end()) << "the wingman flies under a campaign pilot's name";
    career.pilotTallies.clear();
    career.playerAirKills = 0;
    wingman->airKills = 2;
    flight->tallyResults();
    EXPECT_EQ(career.pilotTallies[pilot->second][0], 2) << "the wingman's row";
    EXPECT_EQ(career.pilotTallies[0][0], 0) << "the player's row";
}

// The player's route: three nav points over the set's ground, which the
// navigation map shows (a symbol each) and whose Left and Right choose the
// one the autopilot jump flies to; the jump takes the wingman along.
TEST_P(SyntheticMission, TheRouteGivesNavPointsTheMapChoosesAndTheJumpFliesTo)
{
    TKMission& mission = *flight->mission;
    ASSERT_EQ(mission.navEntries.size(), 3u) << "a nav point for each fly-to order";
    TKMissionActors* wingman = actorNamed(kSyntheticWingmanName);
    ASSERT_NE(wingman, nullptr);
    ASSERT_NE(wingman->plane, nullptr);

    // The map the flight's N key opens, over the flight's own nav point.
    TKNavMap map;
    map.init();
    ASSERT_NE(map.mapData, nullptr) << "the set's map file";
    map.setMissionName(mission.name.c_str());
    map.missionData = mission.missionData.get();
    map.mission = &mission;
    map.navPointIndex = &flight->navPointIndex;
    map.input = &keyboard;
    keyboard.bindMouseButton(TKNavMap::kPreviousAction, SDL_BUTTON_X1);
    keyboard.bindMouseButton(TKNavMap::kNextAction, SDL_BUTTON_X2);
    const auto mapPress = [&](int button) {
        for (const bool down : {true, false}) {
            pushMouseButton(button, down);
            keyboard.update();
            map.handleInput();
        }
    };
    IndexedSurface surface{320, 200};
    map.drawMap(surface);
    EXPECT_EQ(map.labelPositions.size(), 3u) << "each nav point's area drawn and named";

    keyboard.bindMouseButton(kAutopilotJump, SDL_BUTTON_MIDDLE);
    for (size_t nav = 0; nav < mission.navEntries.size(); ++nav) {
        if (nav > 0) mapPress(SDL_BUTTON_X2);
        ASSERT_EQ(flight->navPointIndex, nav) << "Right chooses the next";
        const MissionSpot* spot = mission.navEntries[nav]->spot;
        ASSERT_NE(spot, nullptr);
        const Vector3 to = spot->position;
        ASSERT_NE(flight->area, nullptr);
        EXPECT_GT(to.y - flight->area->groundHeight(to.x, to.z), 500.0f) << nav << ": well above the hills";

        OutputCapture quiet;
        frame({{SDL_BUTTON_MIDDLE, true}});
        ASSERT_EQ(flight->cameraMode, TKVantor::kJumpSweepView) << nav;
        const Vector3 at = flight->playerPlane->position;
        EXPECT_NEAR(at.x, to.x, 50.0f) << nav << ": one step flown from the nav point";
        EXPECT_NEAR(at.z, to.z, 50.0f) << nav;
        EXPECT_NEAR(at.y, to.y, 20.0f) << nav;
        EXPECT_LT((wingman->plane->position - at).length(), 200.0f) << nav << ": the wingman beside";
        int frames = 0;
        while (flight->cameraMode == TKVantor::kJumpSweepView && frames < 1000) {
            frame({{SDL_BUTTON_MIDDLE, false}});
            ++frames;
        }
        quiet.stop();
        EXPECT_NE(flight->cameraMode, TKVantor::kJumpSweepView) << nav << ": the sweep ends";
    }
    mapPress(SDL_BUTTON_X2);
    EXPECT_EQ(flight->navPointIndex, 2) << "the last stays chosen";
    mapPress(SDL_BUTTON_X1);
    mapPress(SDL_BUTTON_X1);
    EXPECT_EQ(flight->navPointIndex, 0) << "Left goes back to the first";
}

// The map's lists (mission, leader and wingman with their names, the
// chosen nav point's objective) stand apart: down the panel, no run of rows
// with ink is taller than one line of letters, so no two lines touch.
TEST_P(SyntheticMission, TheMapsListLinesStandApart)
{
    TKMission& mission = *flight->mission;
    TKNavMap map;
    map.init();
    ASSERT_NE(map.mapData, nullptr);
    map.setMissionName(mission.name.c_str());
    map.missionData = mission.missionData.get();
    map.mission = &mission;
    map.navPointIndex = &flight->navPointIndex;
    IndexedSurface surface{320, 200};
    surface.clear();
    map.drawMap(surface);

    const uint8_t background = 255;  // what clear() leaves
    std::vector<int> runs;  // the heights of the runs of rows with ink
    int run = 0;
    for (int y = 0; y <= surface.height(); ++y) {
        bool ink = false;
        for (int x = 248; x < surface.width() && y < surface.height(); ++x)
            ink = ink || surface.pixels()[static_cast<size_t>(y * surface.width() + x)] != background;
        if (ink) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    // mission, world, leader, its name, wingman, its name, objective, its
    // two lines, notes
    EXPECT_GE(runs.size(), 10u);
    for (size_t i = 0; i < runs.size(); ++i)
        EXPECT_LE(runs[i], letterfont::kGlyphHeight) << "line " << i << " touches the next";
}

INSTANTIATE_TEST_SUITE_P(EachMissionOfTheSet, SyntheticMission,
                         ::testing::Values(kSyntheticMissionName, kSyntheticSecondMissionName,
                                           kSyntheticTrainingMissionName),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace SyntheticMission_test
