/*
 * Runs one mission's flight. setMission loads the mission, arms the player's aircraft from the
 * career loadout, starts the music and posts the opening camera request. runFrame then reads the
 * command keys each frame, advances the mission, picks a tune and draws a plain world view from
 * the player's position. When the mission finishes, tallyResults copies registers, kills, losses
 * and cash into the career state, and the engine activity is stopped. A mission that cannot be
 * flown is refused, and the next frame stops the activity.
 */
#include "flight/TKVantor.h"

#include "audio/HXMixer.h"
#include "data/AngleHelpers.h"
#include "data/AssetManager.h"
#include "data/NameTables.h"
#include "display/HXScreen.h"
#include "display/IndexedSurface.h"
#include "engine/Config.h"
#include "engine/EventBus.h"
#include "engine/GameEngine.h"
#include "engine/events/CameraViewRequest.h"
#include "formats/HXArea.h"
#include "formats/HXEntity.h"
#include "formats/HXMission.h"
#include "frontend/GameState.h"
#include "input/Keyboard.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "render/SceneRenderer.h"

#include <cmath>
#include <cstdio>
#include <unordered_set>

namespace {

// Flight command actions of the input map.
constexpr int kActionEnd = 2049;
constexpr int kActionPause = 2047;
constexpr int kActionWin = 2060;
constexpr int kActionLose = 2061;

// The player's actor is skipped by this name when wingmen are tallied. kGunName names both the gun
// entry and its object file, and kStartCamera is the camera named in the opening view request.
const char* const kPlayerName = "PLAYER";
const char* const kGunName = "20MM";
const char* const kStartCamera = "STARTCAM";

// The value a map holds for a key, 0 when it holds none (without adding it).
uint8_t valueOf(const std::unordered_map<uint8_t, uint8_t>& map, uint8_t key)
{
    const auto it = map.find(key);
    return it == map.end() ? 0 : it->second;
}

} // namespace

// Maps loadout codes to weapon names, which are also the object file names that loadWeaponEntity
// reads. The map is built once, on the first call.
const std::unordered_map<uint8_t, std::string>& TKVantor::weaponCodeNames()
{
    static const std::unordered_map<uint8_t, std::string> names = {
        {29, "SWINDERJ"}, {30, "SWINDERM"}, {116, "AMRAAM"}, {31, "AGM-65D"}, {32, "DURANDAL"},
        {33, "MK20"},     {34, "MK82"},     {35, "GBU-15G"}, {36, "POD"},
    };
    return names;
}

TKVantor::TKVantor()
{
    // Fills only members not already set. The keyboard comes from the engine, so without an engine
    // there is none and checkKeyboard does nothing.
    if (!engine) engine = GameEngine::current();
    if (engine) keyboard = engine->keyboard();
    if (!screen) screen = HXScreen::current();
    if (!mixer) mixer = HXMixer::instance();
    if (!renderer) renderer = SceneRenderer::instance();
    gameState = GameState::instance();
}

TKVantor::~TKVantor()
{
    // Turns off the absolute mouse mode that init turned on, and unloads the mission before
    // freeing it.
    if (engine) engine->absoluteMouse = false;
    if (mission) {
        mission->unload();
        mission.reset();
    }
}

void TKVantor::init()
{
    mouseFlight = false;
    if (engine) engine->absoluteMouse = true;
    lookYaw = 0;
    lookPitch = 0;
    // World detail is 0 when the config has no value. The replacement cost is cleared here because
    // tallyResults only adds to it.
    worldDetail = Config::instance()->getInt("Game", "world_detail", 0);
    panelSurface = std::make_unique<IndexedSurface>(320, 200);
    gameState->replacementCost = 0;
}

void TKVantor::setMission(const std::string& name)
{
    // Stops the engine channel and music of any earlier flight before the old mission is unloaded.
    if (mixer) {
        if (mixer->isChannelPlaying(kEngineChannel)) mixer->stopChannel(kEngineChannel);
        mixer->stopMusic(false);
    }
    if (mission) {
        mission->unload();
        mission.reset();
    }
    missionName = name;
    mission = std::make_unique<TKMission>(name, &entityTable);
    // A refused mission is kept but nothing else is set up; the next runFrame sees refused_ and
    // stops the activity.
    refused_ = !mission->isPlayable();
    if (refused_) {
        // The message tells the two causes apart by whether mission data loaded at all.
        std::fprintf(stderr, "Mission %s cannot be flown: %s\n", name.c_str(),
                     mission->missionData ? "it has no player aircraft" : "its file is missing");
        return;
    }

    TKMissionActors* player = mission->player;
    viewPosition = player->part->position;
    area = mission->area.get();
    if (renderer) {
        camera = &renderer->camera;
        camera->setPosition(viewPosition);
    }
    targetIndex = 0;
    // The first of the other actors, if there is one, becomes the initial target.
    target = mission->otherActors.empty() ? nullptr : mission->otherActors.front();
    navPointIndex = 0;
    playerPlane = player->plane;
    armPlayer();
    startMusic();

    cameraMode = kDirectorView;
    lastViewId = kDirectorView;
    // The opening view is requested through the event bus, as director view from the STARTCAM
    // camera.
    EventBus::instance()->post(
        std::make_unique<CameraViewRequest>(kDirectorView, kStartCamera, 0, player, nullptr));
}

std::unique_ptr<HXEntity> TKVantor::loadWeaponEntity(const std::string& name)
{
    // The path is the objects folder, then the name, then .IFF; the result is null when the
    // archives have no entry.
    const std::string path = assets->objectsFolder + name + ".IFF";
    const TreEntry* entry = assets->getEntryByName(path);
    if (!entry) return nullptr;
    auto entity = std::make_unique<HXEntity>();
    entity->parse(entry->data, entry->size, path);
    return entity;
}

void TKVantor::armPlayer()
{
    const std::unordered_map<uint8_t, uint8_t>& loadout = gameState->loadout;
    HXEntity* aircraft = mission->player->part->entity;
    // Needs at least two loadout entries and an aircraft entity; otherwise the aircraft keeps the
    // weapons it had.
    if (loadout.size() < 2 || !aircraft) return;

    // The gun always comes first with kGunRounds rounds, followed by one entry per distinct code
    // in slots 1 to 4.
    aircraft->weapons.clear();
    auto gun = std::make_unique<EntityWeapon>();
    gun->count = kGunRounds;
    gun->name = kGunName;
    gun->entity = loadWeaponEntity(kGunName);
    aircraft->weapons.push_back(std::move(gun));

    std::unordered_set<uint8_t> added;
    for (uint8_t slot = 1; slot <= 4; ++slot) {
        // Keys 1 to 4 hold each slot's weapon code, and the count is read with the code itself as
        // key. For example, slot 1 = 34 and key 34 = 6 give six of code 34. A code found in two
        // slots is added once.
        const uint8_t code = valueOf(loadout, slot);
        if (!added.insert(code).second) continue;
        auto weapon = std::make_unique<EntityWeapon>();
        weapon->count = valueOf(loadout, code);
        const auto known = weaponCodeNames().find(code);
        // An unknown code still gets an entry, with a count but no name or object.
        if (known != weaponCodeNames().end()) {
            weapon->name = known->second;
            weapon->entity = loadWeaponEntity(weapon->name);
        }
        aircraft->weapons.push_back(std::move(weapon));
    }
}

void TKVantor::startMusic()
{
    if (!mixer) return;
    mixer->stopMusic(false);
    mixer->selectBank(kFlightBank);
    // The mixer gets the mission's tune plus one, the same value chooseTune falls back to.
    mixer->playTune(mission->missionData->tune + 1, 1);
}

bool TKVantor::playerCrashed() const
{
    return false;
}

bool TKVantor::playerEjected() const
{
    return false;
}

int32_t TKVantor::chooseTune() const
{
    // Order of priority: base radio, split by the second flag, then combat, then crash or
    // ejection, then the mission's own tune.
    if (mission->baseRadioFlag) return mission->baseRadioFlag2 ? kBaseCallTune : kCalmTune;
    if (mission->combatFlag) return kCombatTune;
    if (playerCrashed() || playerEjected()) return kCalmTune;
    return mission->missionData->tune + 1;
}

void TKVantor::runFrame()
{
    // The activity is stopped only once; later frames just return.
    if (refused_ || !mission) {
        if (!stopping_ && engine) engine->stopActivity();
        stopping_ = true;
        return;
    }
    if (mixer) mixer->setVolume(kEngineChannel, 5);
    checkKeyboard();
    if (renderer) renderer->setLightPosition(lightPosition);

    // Pause and the jump sweep view freeze the mission and the overlay countdown, but the view is
    // still drawn.
    if (!paused && cameraMode != kJumpSweepView) {
        --overlayTimer;
        mission->update();
        // chooseTune runs after update, so it sees the flags this frame set.
        if (mixer) mixer->playTune(chooseTune(), 1);
        if (mission->finished) {
            finishFlight();
            // After finishFlight the frame returns without drawing.
            return;
        }
    }

    if (camera) {
        // A large HUD narrows the field of view from 45 to 30 degrees.
        camera->fov = largeHudView ? 30.0f : 45.0f;
        camera->updateProjection();
    }
    viewPosition = mission->player->currentPosition();
    drawView();
}

void TKVantor::checkKeyboard()
{
    if (!keyboard) return;
    // No keys are read during the jump sweep view.
    if (cameraMode == kJumpSweepView) return;
    // Ending the flight works even after a crash or ejection, which return before the pause, win
    // and lose keys are read.
    if (keyboard->isActionPressed(kActionEnd)) {
        mission->finished = 1;
        if (mixer) {
            mixer->stopAllSounds();
            mixer->stopChannel(kEngineChannel);
        }
    }
    if (playerCrashed() || playerEjected()) return;
    if (keyboard->isActionPressed(kActionPause)) paused = !paused;
    // Win forces a finish with registers 0 and 1 set; lose clears only register 0.
    if (keyboard->isActionPressed(kActionWin)) {
        mission->registers[0] = 1;
        mission->registers[1] = 2;
        mission->finished = 1;
    }
    if (keyboard->isActionPressed(kActionLose)) {
        mission->registers[0] = 0;
        mission->finished = 1;
    }
}

void TKVantor::finishFlight()
{
    tallyResults();
    // The screen is cleared, shown and cleared again before the activity stops.
    if (renderer) renderer->clearToBlack();
    if (screen) screen->present();
    if (renderer) renderer->clearToBlack();
    if (engine) engine->stopActivity();
    stopping_ = true;
}

void TKVantor::tallyResults()
{
    GameState& career = *gameState;
    career.registerList.clear();
    for (const auto& [index, value] : mission->registers) career.registerList.push_back(value);
    // Success for the last mission is register 0 above 0.
    career.missionSuccess[career.lastMission] = mission->registerValue(0) > 0;

    const TKMissionActors& player = *mission->player;
    // Kills are added to the career totals, and tally row 0 takes those totals, cut to 16 bits.
    career.playerAirKills += player.airKills;
    career.playerGroundKills += player.groundKills;
    career.pilotTallies[0][0] = static_cast<uint16_t>(career.playerAirKills);
    career.pilotTallies[0][1] = static_cast<uint16_t>(career.playerGroundKills);

    if (playerCrashed()) career.playerDead = 1;
    if (playerEjected()) {
        career.playerEjected = 1;
        career.replacementCost += kEjectionCost;
        career.planesLost += 1;
    }
    // Cash example: with cash 50000, overhead 5000, register 1 = 3, replacement cost 0 and weapons
    // cost 2000, previous cash is 45000 and new cash is 3000 + 45000 - 0 - 2000 = 46000. Only the
    // weapons cost resets here.
    career.previousCash = career.cash - career.overhead;
    career.cash = mission->registerValue(1) * 1000 + career.previousCash - career.replacementCost - career.weaponsCost;
    career.weaponsCost = 0;

    for (const TKMissionActors* member : mission->teamActors) {
        // Only active team aircraft other than the player add to wingman tallies. A name missing
        // from pilotIdsByName lands in row 0, the player's row.
        if (!member->active || !member->plane || member->name == kPlayerName) continue;
        const auto known = pilotIdsByName.find(member->name);
        const uint8_t id = known == pilotIdsByName.end() ? 0 : known->second;
        career.pilotTallies[id][0] = static_cast<uint16_t>(career.pilotTallies[id][0] + member->airKills);
        career.pilotTallies[id][1] = static_cast<uint16_t>(career.pilotTallies[id][1] + member->groundKills);
    }
}

void TKVantor::drawView()
{
    // Nothing is drawn until the renderer is initialised and an area and a camera are set.
    if (!renderer || !renderer->initialised || !area || !camera) return;
    // A plain view of the world from the player's place, looking along the
    // aircraft's heading.
    const float heading = static_cast<float>(mission->player->part->heading);
    // Places the camera at eye height above the player, yawed by the part's heading in degrees,
    // with no pitch or roll.
    camera->setPosition(viewPosition + Vector3(0.0f, static_cast<float>(eyeHeight), 0.0f));
    camera->resetOrientation();
    camera->rotate(0.0f, degToRad(heading), 0.0f);
    camera->updateViewMatrix();
    renderer->setupView(renderer->viewportWidth, renderer->viewportHeight, stereoShift);
    renderer->drawWorld(*area, worldDetail);
    for (TKMissionActors* actor : mission->actors) {
        if (!actor->part || !actor->part->entity || actor == mission->player) continue;
        // Actors that are neither active nor destroyed are skipped; destroyed ones are still
        // drawn.
        if (!actor->active && !actor->destroyed) continue;
        const MissionPart& part = *actor->part;
        // Angles go in the order heading, roll, pitch, each converted from degrees.
        renderer->drawEntityAt(part.entity, part.position,
                               Vector3(degToRad(part.heading), degToRad(part.roll), degToRad(part.pitch)));
    }
    renderer->endWorldFrame();
}
