#include <gtest/gtest.h>

#include "cockpit/TKNavMap.h"
#include "flight/Explosion.h"
#include "input/InputMap.h"
#include "input/Keyboard.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "sortie/TKVantor.h"
#include "support/KeptBindings.h"
#include "support/MeshWriter.h"
#include "support/MissionFixture.h"
#include "support/OutputCapture.h"
#include "support/ProfileWriter.h"
#include "support/SdlEventPush.h"
#include "support/StopRecordingEngine.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace TKVantorLongRun_test {

using namespace vftest;

namespace {

constexpr uint8_t kPlayer = 0, kBase = 1, kSite = 2;
constexpr int kFlightFrames = 10000;
// The nav map's command and its close command ride on a mouse button no
// default binding uses, pressed through SDL's queue as a player would.
constexpr int kMapButton = SDL_BUTTON_X1;
constexpr int kNavMapAction = 2031;

// The home base's orders, run every frame: destroy the site and call the
// player. An idle scene's program, run every frame for the player: take off,
// fly to a way point, with the objective's text.
std::vector<uint8_t> longMission()
{
    MissionPartRecord base = missionPart(kBase, "BOX");
    base.programs = {255, 0, 255, 255};
    MissionPartRecord site = missionPart(kSite, "JET", 500, 500, 0, 255);
    site.secondName = "WRECK";
    MissionSpotRecord runway;
    MissionSpotRecord wayPoint;
    wayPoint.x = 20000;
    MissionSceneRecord objectives;
    objectives.programs = {0xFFFF, 1, 0xFFFF};
    return MissionWriter()
        .world(MissionWorld::kWorldName)
        .spots({runway, wayPoint})
        .messages({"CLEARED FOR TAKE OFF"})
        .cast({"PLAYER", "VANTBASE", "SITE"})
        .parts({missionPart(kPlayer, "JET"), base, site})
        .programs({{{148, kSite}, {171, 20}}, {{161, 0}, {165, 1}, {171, 0}}})
        .scenes({objectives})
        .build();
}

// What the flight holds, read between two frames.
struct Holdings {
    size_t explosions = 0;
    size_t navEntries = 0;
    size_t radioMessages = 0;
    size_t loadedEntities = 0;
    std::map<int, size_t> bindings;  // by action
};

// The engine's own loop with a scripted player: every hundred passes the
// map button opens the map, and ten passes later closes it. The run ends
// once the mission has updated kFlightFrames times.
class LongRunEngine : public StopRecordingEngine {
public:
    void pumpEvents() override
    {
        ++passes;
        if (passes > 3 * kFlightFrames) {
            // Something kept the flight from running: end rather than hang.
            for (IActivity* activity : activities()) activity->running = false;
        }
        const int phase = passes % 100;
        if (phase == 10 || phase == 20) pushMouseButton(kMapButton, true);
        if (phase == 11 || phase == 21) pushMouseButton(kMapButton, false);
        GameEngine::pumpEvents();

        IActivity* top = currentActivity();
        const bool mapOnTop = dynamic_cast<TKNavMap*>(top) != nullptr;
        if (mapOnTop && !mapWasOnTop) ++mapOpenings;
        mapWasOnTop = mapOnTop;
        if (!flight || !flight->mission || mapOnTop) return;
        const TKMission& mission = *flight->mission;
        // An explosion in the list now that was not in it at the last look
        // has started since (a later one may take a freed one's address, but
        // not while the freed one is still listed).
        std::vector<const Explosion*> listed;
        for (const auto& explosion : mission.explosions) listed.push_back(explosion.get());
        for (const Explosion* explosion : listed)
            if (std::find(lastListed.begin(), lastListed.end(), explosion) == lastListed.end()) ++explosionsStarted;
        lastListed = listed;
        if (mission.updateCount == 100) early = read(mission);
        if (mapOpenings == 1 && !mapOnTop && firstOpening.bindings.empty()) firstOpening = read(mission);
        if (mission.updateCount >= kFlightFrames && flight->running) {
            last = read(mission);
            finished = mission.finished != 0;
            flight->running = false;  // the engine deletes it on this pass
            flight = nullptr;
        }
    }

    Holdings read(const TKMission& mission) const
    {
        Holdings h;
        h.explosions = mission.explosions.size();
        h.navEntries = mission.navEntries.size();
        h.radioMessages = mission.radioMessages.size();
        h.loadedEntities = mission.loadedEntityCount();
        for (int id : {kNavMapAction, TKNavMap::kLeaveAction, TKNavMap::kNextAction, TKNavMap::kPreviousAction,
                       TKNavMap::kCloseAction}) {
            const auto& actions = keyboard()->inputMap()->actions();
            const auto found = actions.find(id);
            h.bindings[id] = found == actions.end() ? 0 : found->second.bindings.size();
        }
        return h;
    }

    TKVantor* flight = nullptr;
    int explosionsStarted = 0;
    std::vector<const Explosion*> lastListed;
    int passes = 0;
    int mapOpenings = 0;
    bool mapWasOnTop = false;
    bool finished = false;
    Holdings early;
    Holdings firstOpening;
    Holdings last;
};

} // namespace

// Ten thousand frames of a scripted flight through the engine's own loop,
// the map opened and closed a hundred times over: what the mission keeps
// and what the map binds stay where they were once the flight was under way.
TEST(TKVantorLongRun, TenThousandFramesKeepEveryListAndTheBindingsBounded)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    KeptBindings keptBindings;  // the engine's bindings go into the process's input map
    // The player waits on a runway, engine off, all flight long.
    MeshWriter strip;
    strip.vertex(-1000, -50, 0).vertex(1000, -50, 0).vertex(1000, 50, 0).vertex(-1000, 50, 0);
    strip.triangle(0, 1, 2).triangle(0, 2, 3).indexList({0, 1}).grid(1, {0});
    MissionWorld world({}, {strip.build()});
    world.profile("VANTBASE", ProfileWriter()
                                  .version(1)
                                  .info(0, "BASE", "Vantor Base")
                                  .messages({{20, "RETURN TO BASE"}})
                                  .build());
    world.profile("SITE", ProfileWriter().version(1).info(0, "SITE", "SITE").build());
    world.mission("LONG", longMission());
    MountedMission data(world.files, world.looseFiles);
    installSteppedTimer().nextDelta = 1.0f / 30.0f;

    auto owned = std::make_unique<LongRunEngine>();
    LongRunEngine& engine = *owned;
    GameEngine::setCurrent(std::move(owned));
    OutputCapture quiet;
    engine.setupInputBindings();
    InputMap& map = *engine.keyboard()->inputMap();
    map.bindOnce(kNavMapAction, InputBinding{1, -1, kMapButton, 1.0f});
    map.bindOnce(TKNavMap::kCloseAction, InputBinding{1, -1, kMapButton, 1.0f});

    auto* flight = new TKVantor();
    flight->init();
    flight->setMission("LONG.IFF");
    ASSERT_NE(flight->mission, nullptr);
    ASSERT_TRUE(flight->mission->isPlayable());
    engine.flight = flight;
    engine.addActivity(flight);
    engine.run();
    quiet.stop();

    EXPECT_EQ(engine.flight, nullptr) << "the flight reached its last frame";
    EXPECT_FALSE(engine.finished);
    EXPECT_GE(engine.mapOpenings, 100);
    EXPECT_TRUE(engine.activities().empty());

    const Holdings& early = engine.early;
    const Holdings& last = engine.last;
    EXPECT_EQ(engine.explosionsStarted, 1) << "the site went up once";
    EXPECT_EQ(last.explosions, 0u) << "and its explosion played out and went";
    EXPECT_EQ(last.navEntries, 2u) << "take off and the way point, each listed once";
    EXPECT_EQ(last.radioMessages, TKMission::kMaxRadioMessages) << "the base's calls, the newest waiting";
    EXPECT_EQ(early.loadedEntities, last.loadedEntities) << "the site's wreck was loaded once";
    EXPECT_EQ(early.explosions, last.explosions);
    EXPECT_EQ(early.navEntries, last.navEntries);
    ASSERT_FALSE(engine.firstOpening.bindings.empty());
    EXPECT_EQ(engine.firstOpening.bindings, last.bindings) << "a hundred openings bind no more than one did";
    EXPECT_EQ(last.bindings.at(TKNavMap::kLeaveAction), 1u);
    EXPECT_EQ(last.bindings.at(TKNavMap::kCloseAction), 2u) << "N and the test's button";
}

}  // namespace TKVantorLongRun_test
