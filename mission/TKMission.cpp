/*
 * Runs one mission from load to unload. The constructor makes the camera director, reads the
 * mission, intelligence, world and terrain files, and builds one actor per cast part and per
 * placed object, with aircraft and pilots for the player and for computer-flown cast members; only
 * after that does the mission subscribe. The mission's owning vectors hold everything loaded, and
 * the actors, planes, pilots and scenes keep plain pointers into them and into the mission data.
 * Each update dispatches the bus, then posts the frame's update, the fixed-length AI steps and the
 * scene activations. unload takes holders down before what they point into, then drops the bus's
 * queue.
 */
#include "mission/TKMission.h"

#include "audio/HXMixer.h"
#include "audio/SoundBank.h"
#include "data/AssetManager.h"
#include "platform/Clock.h"
#include "data/Config.h"
#include "engine/EventBus.h"
#include "engine/Timer.h"
#include "mission/AIRefreshEvent.h"
#include "mission/MissionEventSceneActivated.h"
#include "mission/MissionUpdateEvent.h"
#include "flight/Explosion.h"
#include "flight/TKJetpPlane.h"
#include "flight/TKSimulatedObject.h"
#include "formats/HXArea.h"
#include "formats/HXEntity.h"
#include "formats/HXMission.h"
#include "formats/HXProf.h"
#include "formats/HXWorld.h"
#include "formats/UpperCased.h"
#include "data/AngleHelpers.h"
#include "career/GameState.h"
#include "mission/AIController.h"
#include "mission/AIPilot.h"
#include "mission/TKCameraDirector.h"
#include "mission/TKMissionActors.h"
#include "mission/TKMissionActorsPlayer.h"
#include "mission/TKMissionActorsVantorBase.h"
#include "mission/MissionProgram.h"
#include "mission/TKMissionScene.h"
#include "render/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <unordered_set>

namespace {

// Cast names are compared exactly, case included. The load renames the wingman's cast entry to the
// career's call sign, so the wingman name matches only before that.
const char* const kPlayerName = "PLAYER";
const char* const kHomeBaseName = "VANTBASE";
const char* const kWingmanName = "TEAM0";
const char* const kGunName = "20MM";

// A fixed-size name field need not end in a zero: strnlen stops at the first zero or at `size`, so
// a full 8-byte field yields all 8 characters and nothing past it.
std::string fixedName(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

// The program `id` of the mission as script words; empty for 255 or an id
// the mission does not have.
std::vector<uint32_t> programWords(const HXMission& mission, uint8_t id)
{
    // An actor with no program keeps an empty list, and runPlayerPrograms tests for that to skip
    // it.
    if (id == 255) return {};
    return MissionProgram::programWords(&mission, id);
}

// Called with the cast name before the wingman rename. Any name other than the player's or the
// home base's gets the plain actor class.
std::unique_ptr<TKMissionActors> makeActor(const std::string& castName)
{
    if (castName == kPlayerName) return std::make_unique<TKMissionActorsPlayer>();
    if (castName == kHomeBaseName) return std::make_unique<TKMissionActorsVantorBase>();
    return std::make_unique<TKMissionActors>();
}

// The value a map holds for a key, 0 when it holds none (without adding it).
uint8_t valueOf(const std::unordered_map<uint8_t, uint8_t>& map, uint8_t key)
{
    const auto it = map.find(key);
    return it == map.end() ? 0 : it->second;
}

} // namespace

TKMission::TKMission(const std::string& missionName)
    : name(missionName),
      gameState(GameState::instance()),
      assets(AssetManager::instance()),
      renderer(SceneRenderer::instance()),
      mixer(HXMixer::instance()),
      bus(EventBus::instance()),
      soundBank(SoundBank::instance())
{
    cameraDirector = std::make_unique<TKCameraDirector>();
    startTicks = static_cast<uint32_t>(Clock::ticks());
    updateCount = 0;
    framesPerSecond = 0;
    load();
    // Because it subscribes after load, the mission sits behind every scene and actor the load
    // subscribed. While -1 is stored here, unload makes no unsubscribe call.
    busSubscription = static_cast<int64_t>(bus->subscribe([this](const EventMessage& message) { onEvent(message); }));
}

TKMission::~TKMission()
{
    unload();
}

void TKMission::load()
{
    // Any stored value is accepted here; only applyDifficulty clamps it to 0..2.
    difficulty = Config::instance()->getInt("Gameplay", "difficulty", 0);

    const std::string missionPath = upperCased(assets->missionsFolder + name);
    const TreEntry* missionEntry = assets->getEntryByName(missionPath);
    // Without the mission file nothing else is made: missionData, world and area stay null, no
    // actor exists and isPlayable answers false.
    if (!missionEntry) {
        std::fprintf(stderr, "Mission file not found: %s\n", missionPath.c_str());
        return;
    }
    missionData = std::make_unique<HXMission>();
    missionData->parse(missionEntry->data, missionEntry->size);

    if (const TreEntry* intelEntry = assets->getEntryByName(assets->intelFolder + "INTEL.IFF"))
        intel.parse(intelEntry->data, intelEntry->size);

    // The world object exists even when its file is missing, so the area load and buildCameras
    // below always get one.
    world = std::make_unique<HXWorld>();
    if (const TreEntry* worldEntry = assets->getEntryByName(upperCased(assets->missionsFolder + missionData->worldFile + ".IFF")))
        world->parse(worldEntry->data, worldEntry->size);

    area = std::make_unique<HXArea>();
    area->load(upperCased(world->areaName + ".PAK").c_str());
    // The bounds are cleared first so that only this area's blocks remain in the renderer.
    renderer->clearBlockBounds();
    renderer->precomputeBlockBounds(area.get(), 0, 1);

    // Each placement loads its own entity, even when two share a name. A placement whose object
    // file is missing keeps null and becomes no ground actor.
    for (AreaObject& placement : area->objects)
        placement.entity = loadEntity(fixedName(placement.name, sizeof placement.name));

    // The scenes subscribe before every actor, in definition order.
    for (const std::unique_ptr<MissionSceneDef>& definition : missionData->scenes)
        scenes.push_back(std::make_unique<TKMissionScene>(this, definition.get()));
    // The order matters: ground objects take the ids the cast left free, the teams and the
    // difficulty read the finished actor list, the player's scripts run once its aircraft is armed
    // and built, and the cameras need the player's plane.
    loadCast();
    loadGroundObjects();
    formTeams();
    applyDifficulty();
    runPlayerPrograms();
    placeSpots();
    if (player && player->plane) cameraDirector->buildCameras(world.get(), player);
}

void TKMission::loadCast()
{
    for (const std::unique_ptr<MissionPart>& partPtr : missionData->parts) {
        MissionPart& part = *partPtr;
        // A part may already carry an entity. Otherwise it is loaded by object name and may stay
        // null, which leaves the actor without an aircraft.
        if (!part.entity) part.entity = loadEntity(part.objectName);
        // A part whose cast index is past the cast list makes no actor.
        if (part.castIndex >= missionData->cast.size()) continue;
        // This is a reference into the mission's cast, so the wingman rename below changes the
        // cast entry itself, and later parts with the same index already see the call sign.
        std::string& castName = missionData->cast[part.castIndex]->name;

        std::unique_ptr<TKMissionActors> owned = makeActor(castName);
        TKMissionActors* actor = owned.get();
        // Only the player's part is moved by its area's centre, and only in position mode 0: a
        // part at (100, 0, 50) in an area centred on (5000, 1000, -3000) starts at (5100, 1000,
        // -2950).
        if (castName == kPlayerName && part.areaIndex != 255 && part.positionMode == 0) {
            if (const MissionAreaDef* def = areaByIndex(part.areaIndex)) part.position += def->position;
        }
        if (castName == kWingmanName) castName = gameState->wingmanCallSign;

        // The team is the third part parameter, or 0 when the part has fewer than three.
        actor->team = part.parameters.size() > 2 ? part.parameters[2] : 0;
        actor->name = castName;
        // The id is the cast index, so parts sharing a cast entry share an id.
        actor->actorId = part.castIndex;
        actor->part = &part;
        actor->hitPoints = part.entity ? part.entity->hitPoints : 0;
        // The profile is looked up by the name after the wingman rename, so the wingman's profile
        // is the call sign's file. Each call loads a separate copy.
        actor->profile = loadProfile(castName);
        actor->mission = this;
        actor->initProgram = programWords(*missionData, part.programs[0]);
        actor->ordersProgram = programWords(*missionData, part.programs[1]);
        actor->onDestroyProgram = programWords(*missionData, part.programs[2]);
        actor->startProgram = programWords(*missionData, part.programs[3]);

        // Computer-flown cast members with goals get an aircraft; their
        // pilots (autopilot and AI controller) take it over once built.
        if (actor->profile && actor->profile->hasAi && !actor->profile->goals.empty() && part.entity) {
            TKPlane* plane = buildPlane(part, *actor);
            applyLoadout(part);
            // The hardpoints are read only after applyLoadout has replaced the entity's weapon
            // list, so they refer to the final list.
            plane->loadHardpoints();
            placeAiPlane(part, *plane);
            auto pilot = std::make_unique<AIPilot>();
            pilot->actor = actor;
            // Only an aircraft that starts airborne cruises at its starting height and gets the
            // -20 threshold; one on the ground keeps the pilot's defaults.
            if (!plane->onGround) {
                pilot->cruiseAltitude = static_cast<int32_t>(part.position.y);
                pilot->throttleThreshold = -20;
            }
            // The yaw is in tenths of a degree, so dividing by 10 turns 2700 into a cruise heading
            // of 270.
            pilot->cruiseHeading = plane->lastYaw / 10.0f;
            pilot->plane = plane;
            actor->pilot = pilot.get();
            ownedPilots_.push_back(std::move(pilot));
        }
        // Every computer-flown profile gets a controller, including one with no goals or no
        // object, and therefore no aircraft.
        if (actor->profile && actor->profile->hasAi) actor->ai = std::make_unique<AIController>(actor);
        // The player's profile must load and must not be computer-flown, or the mission has no
        // player. A player part without an object still sets the player, but with no plane.
        if (actor->profile && !actor->profile->hasAi && castName == kPlayerName) {
            if (part.entity) {
                armPlayer(*part.entity);
                buildPlane(part, *actor)->loadHardpoints();
            }
            player = actor;
            actor->navMapVisible = 1;
        }
        adoptActor(std::move(owned));
    }
}

const std::unordered_map<uint8_t, std::string>& TKMission::weaponCodeNames()
{
    static const std::unordered_map<uint8_t, std::string> names = {
        {29, "SWINDERJ"}, {30, "SWINDERM"}, {116, "AMRAAM"}, {31, "AGM-65D"}, {32, "DURANDAL"},
        {33, "MK20"},     {34, "MK82"},     {35, "GBU-15G"}, {36, "POD"},
    };
    return names;
}

void TKMission::armPlayer(HXEntity& aircraft)
{
    // Slots 1 to 4 hold weapon codes; each code's entry holds its count.
    const std::unordered_map<uint8_t, uint8_t>& loadout = gameState->loadout;
    // A career loadout of fewer than two entries leaves the object's own weapons in place.
    if (loadout.size() < 2) return;

    aircraft.weapons.clear();
    auto gun = std::make_unique<EntityWeapon>();
    gun->count = kGunRounds;
    gun->name = kGunName;
    gun->entity = readObject(*assets, kGunName);
    aircraft.weapons.push_back(std::move(gun));

    std::unordered_set<uint8_t> added;
    for (uint8_t slot = 1; slot <= 4; ++slot) {
        const uint8_t code = valueOf(loadout, slot);
        // A code held in several slots adds one weapon: if slots 1 and 2 both hold 34, the result
        // is a single MK82 entry with the count stored under key 34.
        if (!added.insert(code).second) continue;
        auto weapon = std::make_unique<EntityWeapon>();
        weapon->count = valueOf(loadout, code);
        // A code without a known name still adds a weapon with its count, but with no name and no
        // entity.
        const auto known = weaponCodeNames().find(code);
        if (known != weaponCodeNames().end()) {
            weapon->name = known->second;
            weapon->entity = readObject(*assets, weapon->name);
        }
        aircraft.weapons.push_back(std::move(weapon));
    }
}

TKPlane* TKMission::buildPlane(MissionPart& part, TKMissionActors& actor)
{
    HXEntity& entity = *part.entity;
    entity.computeBoundingBox();
    // The dynamics' added mass is passed as the fuel argument, or 0 when the object has no jet
    // dynamics.
    const float fuel = entity.jetDynamics ? static_cast<float>(entity.jetDynamics->addedMass) : 0.0f;
    auto plane = std::make_unique<TKJetpPlane>(area.get(), static_cast<float>(entity.mass), fuel,
                                               static_cast<float>(entity.thrust_max_n), part.position);
    // A heading of 0 is a yaw of 3600 tenths: the same direction, kept in range.
    plane->yaw = std::fmod(static_cast<float>(360 - part.heading % 360) * 10.0f, 3600.0f);
    plane->damageState = entity.systemDamage;
    plane->missionPart = &part;
    plane->actor = &actor;
    actor.plane = plane.get();
    ownedPlanes_.push_back(std::move(plane));
    return actor.plane;
}

void TKMission::applyLoadout(MissionPart& part)
{
    if (part.loadoutName.empty()) return;
    // A loadout the archives do not hold leaves the object's own weapons.
    const TreEntry* entry = assets->getEntryByName(upperCased(assets->objectsFolder + part.loadoutName + ".IFF"));
    if (!entry) return;
    part.entity->weapons.clear();
    part.entity->parseJetpForm(IffChunk::whole(entry->data, entry->size));
}

void TKMission::placeAiPlane(MissionPart& part, TKPlane& plane)
{
    const float ground = area->groundHeight(part.position.x, part.position.z);
    if (std::fabs(ground - part.position.y) <= 10.0f) {
        part.position.y = ground;
        plane.onGround = 1;
    } else {
        plane.onGround = 0;
    }
    // A start below the ground also counts as on the ground, but the aircraft is not raised. With
    // the ground at 100, y 50 stays at 50, y 105 snaps to 100, and y 200 flies.
    if (ground > part.position.y) plane.onGround = 1;
    // An airborne start flies at full throttle at the object's corner speed along its yaw; a yaw
    // of 0 moves it along -z.
    if (!plane.onGround) {
        plane.setThrottle(100);
        plane.bodyVelocity.z = -20.0f;
        const float a = tenthsToRadians(plane.yaw);
        const float v = part.entity->jetDynamics ? part.entity->jetDynamics->cornerSpeed() : 0.0f;
        plane.velocity = Vector3(-std::sin(a) * v, 0.0f, -std::cos(a) * v);
    } else {
        plane.setThrottle(0);
        plane.bodyVelocity.z = 0.0f;
    }
}

void TKMission::loadGroundObjects()
{
    // The ids go on from the number of cast actors. An id a cast member
    // already has would make the object answer for it (and join its team),
    // so such ids are passed over; once the ids run out, the rest of the
    // objects are left out, and said so once.
    std::vector<bool> taken(size_t{kLastActorId} + 1, false);
    for (const TKMissionActors* actor : actors)
        if (actor->actorId <= kLastActorId) taken[actor->actorId] = true;
    // For example, cast actors with ids 0, 1 and 4 start the ground ids at 3; the next object
    // skips 4 and gets 5.
    size_t nextId = actors.size();
    size_t leftOut = 0;
    for (const AreaObject& placement : area->objects) {
        if (!placement.entity) continue;
        while (nextId <= kLastActorId && taken[nextId]) ++nextId;
        if (nextId > kLastActorId) {
            ++leftOut;
            continue;
        }
        auto part = std::make_unique<MissionPart>();
        part->objectName = fixedName(placement.name, sizeof placement.name);
        part->secondName = fixedName(placement.secondName, sizeof placement.secondName);
        part->entity = placement.entity;
        part->position = Vector3(placement.position[0], placement.position[1], placement.position[2]);
        part->alive = true;

        auto actor = std::make_unique<TKMissionActors>();
        actor->actorId = static_cast<uint8_t>(nextId++);
        actor->name = part->objectName;
        actor->part = part.get();
        actor->hitPoints = placement.entity->hitPoints;
        actor->active = 1;
        // Ground objects are on team 255 but have no plane, so applyDifficulty leaves them alone.
        actor->team = 255;
        actor->mission = this;
        // Each placement owns its entity, so a runway's box fitted here changes no other object.
        fitRunway(*part);
        groundParts_.push_back(std::move(part));
        adoptActor(std::move(actor));
    }
    if (leftOut > 0)
        std::fprintf(stderr, "The map places more objects than there are actor ids: %zu left out\n", leftOut);
}

void TKMission::formTeams()
{
    // Entries are part indices, and out-of-range ones are skipped. Every actor whose id equals the
    // part's cast index joins, and an index listed twice adds its actors twice.
    for (int16_t partIndex : missionData->team) {
        if (partIndex < 0 || static_cast<size_t>(partIndex) >= missionData->parts.size()) continue;
        const uint8_t castIndex = missionData->parts[partIndex]->castIndex;
        for (TKMissionActors* actor : actors)
            if (actor->actorId == castIndex) teamActors.push_back(actor);
    }
    // Every actor not in the team, ground objects included, goes to otherActors.
    for (TKMissionActors* actor : actors)
        if (std::find(teamActors.begin(), teamActors.end(), actor) == teamActors.end()) otherActors.push_back(actor);
}

void TKMission::applyDifficulty()
{
    // A shift of 1 halves each attribute and a shift of 2 quarters it, so a file value of 200
    // becomes 100 or 50; difficulty 0 keeps it.
    const int shift = std::clamp(difficulty, 0, 2);
    for (TKMissionActors* actor : actors) {
        // Only team-255 actors that have both a plane and a profile change. Each actor has its own
        // profile copy, so no other actor is touched, and the file values stay in fileAttributes.
        if (!actor->plane || !actor->profile || actor->team != 255) continue;
        // skill, bombing and gunnery
        for (size_t i = 4; i <= 6; ++i)
            actor->profile->attributes[i] = static_cast<uint8_t>(actor->profile->fileAttributes[i] >> shift);
    }
}

void TKMission::runPlayerPrograms()
{
    if (!player || !player->part) return;
    const std::array<uint8_t, 4>& ids = player->part->programs;
    if (!player->initProgram.empty()) MissionProgram::runOnce(player, player->initProgram, this, ids[0]);
    // startDone is set after the first run, so the start program runs at most once per actor.
    if (!player->startProgram.empty() && !player->startDone) {
        MissionProgram::runOnce(player, player->startProgram, this, ids[3]);
        player->startDone = 1;
    }
}

void TKMission::placeSpots()
{
    for (const std::unique_ptr<MissionSpot>& spot : missionData->spots) {
        // The file position is kept as relativePosition before the area's centre is added. Spots
        // with area 0xFFFF or an unknown area index stay where the file put them.
        spot->relativePosition = spot->position;
        if (spot->areaIndex == 0xFFFF) continue;
        if (const MissionAreaDef* def = areaByIndex(spot->areaIndex)) spot->position += def->position;
    }
}

const MissionAreaDef* TKMission::areaByIndex(size_t index) const
{
    if (!missionData || index >= missionData->areas.size()) return nullptr;
    return missionData->areas[index].get();
}

void TKMission::fitRunway(MissionPart& part) const
{
    if (!part.entity || part.entity->kind != kEntityRunway || !area) return;
    const float x = part.position.x;
    const float z = part.position.z;
    for (const AreaMesh& mesh : area->meshes) {
        const float x0 = static_cast<float>(mesh.minX), y0 = static_cast<float>(mesh.minY);
        const float x1 = static_cast<float>(mesh.maxX), y1 = static_cast<float>(mesh.maxY);
        // Mesh y spans map to negative z, so a mesh with y 100..140 covers z from -140 to -100.
        // The first mesh that holds the part decides.
        if (!(x0 <= x && x <= x1 && -y1 <= z && z <= -y0)) continue;
        const float w = std::fabs(x0 - x1);
        const float d = std::fabs(y1 - y0);
        part.entity->setBoundingBox({-w / 2, -5.0f, -d / 2, w / 2, 5.0f, d / 2});
        // The heading is kept in 0..359: a negative angle stored in the
        // part's unsigned field would wrap to a direction that is not it.
        int heading = static_cast<int>(static_cast<float>(std::atan2(y0 - y1, x0 - x1)) * 180.0f / std::numbers::pi_v<float>);
        // A mesh of x 0..200 and y 100..140 gives a 200 by 40 box and atan2(-40, -200) ≈ -168.7°,
        // which is truncated to -168 and stored as 192.
        heading %= 360;
        if (heading < 0) heading += 360;
        part.heading = static_cast<uint16_t>(heading);
        return;
    }
}

std::unique_ptr<HXEntity> TKMission::readObject(AssetManager& assetManager, const std::string& entityName)
{
    const std::string path = assetManager.objectsFolder + entityName + ".IFF";
    const TreEntry* entry = assetManager.getEntryByName(path);
    if (!entry) return nullptr;
    auto entity = std::make_unique<HXEntity>();
    entity->parse(entry->data, entry->size, path);
    return entity;
}

HXEntity* TKMission::loadEntity(const std::string& entityName)
{
    // Nothing is cached: the same name read twice gives two separate entities.
    std::unique_ptr<HXEntity> entity = readObject(*assets, entityName);
    if (!entity) return nullptr;
    ownedEntities_.push_back(std::move(entity));
    return ownedEntities_.back().get();
}

HXProf* TKMission::loadProfile(const std::string& profileName)
{
    const TreEntry* entry = assets->getEntryByName(assets->intelFolder + profileName + ".IFF");
    if (!entry) {
        std::printf("Unable to load profile %s\n", profileName.c_str());
        return nullptr;
    }
    auto profile = std::make_unique<HXProf>();
    profile->parse(entry->data, entry->size);
    ownedProfiles_.push_back(std::move(profile));
    return ownedProfiles_.back().get();
}

uint8_t TKMission::areaAt(float x, float z) const
{
    if (!missionData) return kNoArea;
    uint8_t found = kNoArea;
    uint32_t foundSize = 0;
    for (const std::unique_ptr<MissionAreaDef>& def : missionData->areas) {
        // An extent of 1000 centred on x = 0 covers -500..500, borders included. If an area of
        // extent 2000 (id 3) and one of extent 500 (id 7) both hold the point, the result is 7.
        const float half = static_cast<float>(def->extent >> 1);
        const Vector3& c = def->position;
        if (x < c.x - half || x > c.x + half || z < c.z - half || z > c.z + half) continue;
        if (found != kNoArea && def->extent > foundSize) continue;
        found = static_cast<uint8_t>(def->id);
        foundSize = def->extent;
    }
    return found;
}

uint8_t TKMission::playerAreaNow() const
{
    if (!player) return kNoArea;
    const Vector3 position = player->currentPosition();
    return areaAt(position.x, position.z);
}

TKMissionActors* TKMission::adoptActor(std::unique_ptr<TKMissionActors> actor)
{
    // A null actor adds nothing and returns null.
    if (!actor) return nullptr;
    actors.push_back(actor.get());
    ownedActors_.push_back(std::move(actor));
    return actors.back();
}

void TKMission::addExplosion(HXEntity* entity, const Vector3& where)
{
    if (!entity) return;
    std::erase_if(explosions, [](const std::unique_ptr<Explosion>& explosion) { return explosion->done; });
    // If 64 are still running after the cleanup, the oldest is erased, leaving 63, and the new one
    // makes 64.
    if (explosions.size() >= kMaxExplosions)
        explosions.erase(explosions.begin(), explosions.end() - static_cast<ptrdiff_t>(kMaxExplosions - 1));
    explosions.push_back(std::make_unique<Explosion>(entity, where));
}

void TKMission::addRadioMessage(std::unique_ptr<RadioMessage> message)
{
    if (!message) return;
    // With 16 waiting, the oldest is erased, leaving 15, and the new one makes 16.
    if (radioMessages.size() >= kMaxRadioMessages)
        radioMessages.erase(radioMessages.begin(),
                            radioMessages.end() - static_cast<ptrdiff_t>(kMaxRadioMessages - 1));
    radioMessages.push_back(std::move(message));
}

void TKMission::noteWeaponLaunch(const TKSimulatedObject* object)
{
    // Each AI step moves launchFlag to launchFlagBefore and clears it, so it records only the
    // launches since the last step.
    if (object && object->weapon && object->weapon->weaponData && object->weapon->weaponData->launchFlag() == 1)
        launchFlag = 1;
}

void TKMission::forgetSimulatedObject(const TKSimulatedObject* object)
{
    if (!object) return;
    for (TKMissionActors* actor : actors) {
        if (actor->incomingMissile == object) actor->incomingMissile = nullptr;
        if (actor->ai) actor->ai->forgetSimulatedObject(object);
    }
}

bool TKMission::isPlayable() const
{
    // A mission cut short can still name the player, with the part that
    // held the aircraft lost: a flight without one is not flown.
    return missionData && player && player->plane;
}

int16_t TKMission::registerValue(int16_t index) const
{
    // find is used rather than operator[], so reading a register never creates one.
    const auto it = registers.find(index);
    return it == registers.end() ? 0 : it->second;
}

void TKMission::update()
{
    // It is cleared before the dispatch, so only this frame's listeners can raise it.
    combatFlag = 0;
    bus->dispatch();

    const std::unique_ptr<Timer>& timer = Timer::instance();
    const float dt = timer ? timer->frameDelta() : 0.0f;
    // A frame of no time (the first frame, a stepped clock) has no rate.
    framesPerSecond = dt > 0.0f ? static_cast<int32_t>(1.0f / dt) : 0;
    // A finished mission still dispatches the bus, which handles what was already queued, but it
    // posts nothing new.
    if (finished) return;

    ++updateCount;
    playerArea = playerAreaNow();
    bus->post(std::make_unique<MissionUpdateEvent>(updateCount, dt, std::string(), std::string(), playerArea, 0, this));
    postAiSteps(dt);
    postSceneActivations();
    // Landing ends the mission only after this frame's messages have been posted.
    if (player && player->plane && player->plane->landed) finished = 1;
}

void TKMission::postAiSteps(float dt)
{
    // A negative delta would eat time already owed to the AI.
    float s = aiAccumulator + std::max(dt, 0.0f);
    // The sum is stored before the cap, so a frame too short for a step keeps its time; for
    // example, 0.03 owed plus 0.02 gives one step and keeps 0.01. Once steps run, any time past
    // kMaxAiTime is lost.
    aiAccumulator = s;
    if (s > kMaxAiTime) s = kMaxAiTime;
    while (s >= kAiStep) {
        s -= kAiStep;
        aiAccumulator = s;
        // Each step moves the previous step's threat and launch into the Before fields and clears
        // the current ones, so the AI can raise them again.
        playerThreatenedByBefore = playerThreatenedBy;
        playerThreatenedBy = nullptr;
        launchFlagBefore = launchFlag;
        launchFlag = 0;
        bus->post(std::make_unique<AIRefreshEvent>(this));
    }
}

void TKMission::postSceneActivations()
{
    if (!missionData) return;
    for (const std::unique_ptr<MissionSceneDef>& scene : missionData->scenes) {
        if (scene->sceneByte != 1) continue;
        // The scene's area index is compared with the player's area id minus one: a player in area
        // 4 activates scenes of index 3, and a player outside every area (255) activates those of
        // 254. Matching scenes are posted again every frame.
        if (scene->areaIndex != -1 && scene->areaIndex != static_cast<int>(playerArea) - 1) continue;
        bus->post(std::make_unique<MissionEventSceneActivated>(scene.get(), this));
    }
}

void TKMission::onEvent(const EventMessage& message)
{
    // The mission takes no part in its own messages; it only listens last.
    (void)message;
}

void TKMission::unload()
{
    // Every listener the mission made unsubscribes itself as it goes; the
    // bus's other listeners are not the mission's to drop.
    if (busSubscription != -1) bus->unsubscribe(static_cast<uint64_t>(busSubscription));
    busSubscription = -1;
    // The director first: it stops listening before what its cameras follow
    // goes away.
    cameraDirector.reset();
    // The aircraft first: they hold the area and the parts.
    ownedPlanes_.clear();
    ownedPilots_.clear();
    // The scenes point into the mission data.
    scenes.clear();
    // The actors point at their parts in the mission data.
    actors.clear();
    teamActors.clear();
    otherActors.clear();
    player = nullptr;
    // The owning list is cleared only after every list of plain actor pointers has been emptied.
    ownedActors_.clear();
    // The mission data goes after the actors and scenes that point into it, and the area goes
    // after the aircraft.
    missionData.reset();
    area.reset();
    navEntries.clear();
    // What the flight posted and nobody has taken yet points into it.
    bus->discardPending();
}
