/*
 * Ties one scene definition to the event bus. Each mission update may run the scene's two idle
 * scripts, and the activation event for this definition brings in its cast, places each actor and
 * runs the activation script. Placing shifts a part by the scene area's or the player's position,
 * settles it on or above the ground and runs the actor's init program. Every scene script goes
 * through runScript, for the mission's player.
 */
#include "mission/TKMissionScene.h"

#include "engine/EventBus.h"
#include "mission/MissionEventSceneActivated.h"
#include "mission/MissionUpdateEvent.h"
#include "flight/TKPlane.h"
#include "formats/HXArea.h"
#include "formats/HXMission.h"
#include "mission/MissionProgram.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"

#include <cmath>

namespace {

// Placement words of a part brought in by a scene.
constexpr uint16_t kAtSceneArea = 0;
constexpr uint16_t kByPlayer = 1;

// A plane this close above or below the ground starts on it.
constexpr float kGroundSnap = 10.0f;

} // namespace

TKMissionScene::TKMissionScene(TKMission* runningMission, MissionSceneDef* sceneDefinition)
    : mission(runningMission), definition(sceneDefinition)
{
    // The lambda captures this, so the subscription must end in the destructor before the scene is
    // gone; -1 means there is none.
    busSubscription = static_cast<int64_t>(
        EventBus::instance()->subscribe<MissionUpdateEvent, MissionEventSceneActivated>(
            [this](const EventMessage& message) { onEvent(message); }));
}

TKMissionScene::~TKMissionScene()
{
    // After the mission's bus clear the id is unknown and this does nothing.
    if (busSubscription != -1) EventBus::instance()->unsubscribe(static_cast<uint64_t>(busSubscription));
}

void TKMissionScene::onEvent(const EventMessage& message)
{
    if (!definition) return;
    if (const auto* update = dynamic_cast<const MissionUpdateEvent*>(&message)) {
        // An update that names no mission reaches every scene; one that names another mission is
        // ignored.
        if (!update->mission || update->mission == mission) idleStep(*update);
    } else if (const auto* activation = dynamic_cast<const MissionEventSceneActivated*>(&message)) {
        // Matching is by definition, so two scenes built on one definition would both activate.
        if (activation->scene == definition) activate();
    }
}

void TKMissionScene::idleStep(const MissionUpdateEvent& event)
{
    // A nonzero scene byte (armed) holds back the idle scripts until activation clears it.
    if (definition->sceneByte != 0) return;
    // Area ids on the event are one-based: with areaIndex 2 the scripts run only when areaId is 3,
    // and -1 runs them in every area.
    if (definition->areaIndex != -1 && int{event.areaId} != definition->areaIndex + 1) return;
    runScript(definition->updateProgramA);
    runScript(definition->updateProgramB);
}

void TKMissionScene::activate()
{
    if (mission && mission->missionData) {
        // Each listed part brings in at most one actor, so a part listed twice brings in two
        // actors of its cast index.
        for (uint8_t partIndex : definition->partList) bringIn(partIndex);
    }
    // The script runs at most once per definition; an index past the scripts leaves activated
    // false, so a later activation tries again.
    if (!definition->activated && definition->activationProgram != -1) {
        const bool valid = mission && mission->missionData && definition->activationProgram >= 0
                           && static_cast<size_t>(definition->activationProgram) < mission->missionData->scripts.size();
        if (valid) {
            runScript(definition->activationProgram);
            definition->activated = true;
        }
    }
    // Disarmed even when nothing ran, so the idle scripts take over from the next update.
    definition->sceneByte = 0;
}

void TKMissionScene::bringIn(uint8_t partIndex)
{
    const std::vector<std::unique_ptr<MissionPart>>& parts = mission->missionData->parts;
    if (partIndex >= parts.size()) return;
    const uint8_t castIndex = parts[partIndex]->castIndex;
    for (TKMissionActors* actor : mission->actors) {
        if (actor->isPlayer() || actor->actorId != castIndex || actor->active) continue;
        // Destroyed actors are not skipped: the scene brings them back.
        actor->active = 1;
        place(*actor);
        return;
    }
}

void TKMissionScene::place(TKMissionActors& actor)
{
    if (!actor.part) return;
    MissionPart& part = *actor.part;
    if (definition->areaIndex != -1) {
        Vector3 offset;
        const auto areaIndex = static_cast<size_t>(definition->areaIndex);
        // Placement word 0 adds the scene area's position and word 1 the player's current
        // position.
        if (part.positionMode == kAtSceneArea) {
            // An area the mission does not have gives no offset.
            if (definition->areaIndex >= 0 && areaIndex < mission->missionData->areas.size())
                offset = mission->missionData->areas[areaIndex]->position;
        } else if (part.positionMode == kByPlayer) {
            if (mission->player) offset = mission->player->currentPosition();
        }
        // A part whose areaIndex is 255 keeps its position as given.
        if (part.areaIndex != 255) part.position += offset;
    }

    // Without a loaded area the ground is taken as height 0.
    const float ground = mission->area ? mission->area->groundHeight(part.position.x, part.position.z) : 0.0f;
    if (TKPlane* plane = actor.plane) {
        plane->onGround = 0;
        // Example: with ground at 100, a part at 95 or 108 snaps to 100 and starts on the ground,
        // while one at 115 stays airborne.
        if (std::fabs(ground - part.position.y) <= kGroundSnap) {
            part.position.y = ground;
            plane->onGround = 1;
        }
        // A part still under the ground gives its height above it.
        Vector3 at = part.position;
        // Example: ground 100 and y 30 place the plane at 130.
        if (ground > at.y) at.y += ground;
        plane->placeAt(at);
    } else if (part.position.y < ground) {
        part.position.y = ground;
    }
    // Cleared before the init program runs, so a wait left from earlier play does not carry into
    // it.
    actor.waitTimer = 0.0f;
    if (!actor.initProgram.empty()) MissionProgram::runOnce(&actor, actor.initProgram, mission, part.programs[0]);
    // Runs last, on the position the steps above settled.
    mission->fitRunway(part);
}

void TKMissionScene::runScript(int16_t index)
{
    if (index < 0 || !mission || !mission->missionData) return;
    if (static_cast<size_t>(index) >= mission->missionData->scripts.size()) return;
    // The index was range-checked above, so programWords only sees an existing script.
    MissionProgram::runOnce(mission->player, MissionProgram::programWords(mission->missionData.get(), static_cast<size_t>(index)), mission,
                            static_cast<uint8_t>(index & 0xFF), true);
}
