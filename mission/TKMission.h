#pragma once
#include "data/Vector3.h"
#include "formats/HXIntel.h"
#include "mission/NavEntry.h"
#include "mission/RadioMessage.h"
#include "mission/SimulationRandom.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class AssetManager;
class EventBus;
class EventMessage;
class Explosion;
class GameState;
class HXArea;
class HXEntity;
class HXMission;
class HXMixer;
class HXWorld;
class SceneRenderer;
class SoundBank;
class TKCameraDirector;
class TKMissionActors;
class TKMissionScene;
class AIPilot;
class TKPlane;
class TKSimulatedObject;
struct HXProf;
struct MissionAreaDef;
struct MissionPart;

// One mission while it is flown. The in-flight activity makes it with the
// mission's file name, owns it and updates it once per frame. The
// constructor loads everything the flight reads (mission, intelligence,
// world, terrain, objects, pilot profiles) and makes one actor per cast
// member and per placed ground object; the update drives the event bus, on
// which the actors run their frame, and posts the AI steps and the scene
// activations. It keeps the mission-wide state that the scripts, the AI, the
// cockpit and the flight read: the result registers, the player's team, the
// navigation objectives, the radio messages, the player's area and the
// combat and finished flags.
//
// A mission that cannot be flown (its file is missing, it names no player,
// or the player has no aircraft, as in a file cut short) loads what it can
// and answers false to isPlayable().
class TKMission {
public:
    // Loads the mission `name` (a file of the missions folder, extension
    // included) and subscribes the mission last on the bus.
    explicit TKMission(const std::string& name);
    virtual ~TKMission();
    TKMission(const TKMission&) = delete;
    TKMission& operator=(const TKMission&) = delete;

    virtual void load();
    // One frame: dispatch the bus, then post this frame's update, AI steps and
    // scene activations.
    virtual void update();
    // Frees the loaded world; everything the mission made stops listening on
    // the bus, and the messages still queued (which point into the flight)
    // are dropped. Listeners from outside the mission stay subscribed.
    // Called by the destructor; a second call does nothing.
    void unload();

    void onEvent(const EventMessage& message);

    // A new entity from the objects folder (name + ".IFF", case kept), owned
    // by the mission; null when the archives do not hold it.
    HXEntity* loadEntity(const std::string& name);
    // An object file of the objects folder (name + ".IFF", case kept) read
    // into a new entity named by its path; null when the archives do not
    // hold it.
    static std::unique_ptr<HXEntity> readObject(AssetManager& assets, const std::string& name);
    // A pilot profile from the intelligence folder, owned by the mission;
    // null, after saying so, when it is missing.
    HXProf* loadProfile(const std::string& name);
    // Id of the smallest mission area whose square holds (x, z), borders
    // included; of equal sizes the later one; 255 when none holds it.
    uint8_t areaAt(float x, float z) const;
    // Raises launchFlag for a weapon whose data marks a guided launch.
    void noteWeaponLaunch(const TKSimulatedObject* object);
    // Called before an object in flight is deleted: no actor keeps it as
    // the missile homing on it, and no computer pilot as the missile it
    // evades.
    void forgetSimulatedObject(const TKSimulatedObject* object);
    // Lays a runway actor's box and heading along the terrain mesh under it.
    void fitRunway(MissionPart& part) const;
    // Appends an actor after the others, owned by the mission from now on.
    TKMissionActors* adoptActor(std::unique_ptr<TKMissionActors> actor);
    // Starts an explosion of `entity` at `where`; nothing without an entity.
    // The finished ones are dropped first, and past kMaxExplosions the
    // oldest, so the list stays bounded whoever animates it.
    void addExplosion(HXEntity* entity, const Vector3& where);
    // Queues a radio message for the cockpit; past kMaxRadioMessages the
    // oldest waiting one is dropped.
    void addRadioMessage(std::unique_ptr<RadioMessage> message);
    // The entities the mission has loaded and owns (objects, wrecks).
    size_t loadedEntityCount() const { return ownedEntities_.size(); }

    // Loadout codes of the career and the weapons they stand for.
    static const std::unordered_map<uint8_t, std::string>& weaponCodeNames();

    // Whether the mission was found and has a player aircraft to fly.
    bool isPlayable() const;
    // The register's value, 0 when no script wrote it.
    int16_t registerValue(int16_t index) const;
    // The area the player's aircraft is over (its part when it has none).
    uint8_t playerAreaNow() const;

    // Each frame turns at most this much time into AI steps.
    static constexpr float kAiStep = 0.04f;
    static constexpr float kMaxAiTime = 1.0f;
    static constexpr uint8_t kNoArea = 255;
    // An explosion stays up for a few seconds; even a heavy fight sets off
    // far fewer at once than this. Past it the oldest, the nearest to its
    // end, makes room.
    static constexpr size_t kMaxExplosions = 64;
    // The cockpit shows one radio message at a time, each for seconds: past
    // this many waiting, the oldest is stale chatter and goes.
    static constexpr size_t kMaxRadioMessages = 16;
    // Actor ids are bytes, and the scripts read 255 as "this actor": ground
    // objects get the ids up to this one that no cast member has.
    static constexpr uint8_t kLastActorId = 254;
    // The rounds of the gun the career's loadout always adds.
    static constexpr int32_t kGunRounds = 1000;

    int64_t busSubscription = -1;
    std::string name;
    // Made before the load so that it is the bus's first subscriber; its
    // cameras are built once the actors exist (when the player flies a
    // plane). Destroyed first by the unload.
    std::unique_ptr<TKCameraDirector> cameraDirector;
    uint32_t startTicks = 0;
    int32_t updateCount = 0;
    float aiAccumulator = 0.0f;
    GameState* gameState = nullptr;
    AssetManager* assets = nullptr;
    SceneRenderer* renderer = nullptr;
    HXMixer* mixer = nullptr;
    EventBus* bus = nullptr;
    std::vector<std::unique_ptr<TKMissionScene>> scenes;
    // Every actor, cast members first (in part order), then ground objects;
    // owned through ownedActors_ (adoptActor).
    std::vector<TKMissionActors*> actors;
    std::vector<TKMissionActors*> otherActors;
    std::vector<TKMissionActors*> teamActors;
    std::vector<std::unique_ptr<NavEntry>> navEntries;
    std::unordered_map<int16_t, int16_t> registers;
    uint8_t finished = 0;
    uint8_t playerArea = 0;
    TKMissionActors* player = nullptr;
    std::unique_ptr<HXArea> area;
    std::unique_ptr<HXMission> missionData;
    HXIntel intel;
    TKMissionActors* playerThreatenedBy = nullptr;
    TKMissionActors* playerThreatenedByBefore = nullptr;
    uint8_t launchFlag = 0;
    uint8_t launchFlagBefore = 0;
    float aiStagger = 0.0f;
    std::unique_ptr<HXWorld> world;
    SoundBank* soundBank = nullptr;
    uint8_t combatFlag = 0;
    std::vector<std::unique_ptr<RadioMessage>> radioMessages;
    // Explosions in progress, added through addExplosion; the world pass
    // animates them and drops the finished ones.
    std::vector<std::unique_ptr<Explosion>> explosions;
    uint8_t baseRadioFlag = 0;
    uint8_t baseRadioFlag2 = 0;
    int32_t framesPerSecond = 0;
    float sceneTimer = 0.0f;
    int32_t difficulty = 0;
    // Frames until the mission's ground weapon sites may fire again.
    int32_t groundFireCooldown = 0;
    // Every random draw of the flight: seeded from the clock when the
    // mission is made; a test seeds it again to replay a flight.
    SimulationRandom random;

private:
    void loadCast();
    // The aircraft of a cast member, built from its part's object at the
    // part's place and owned by the mission.
    TKPlane* buildPlane(MissionPart& part, TKMissionActors& actor);
    // Gear, throttle and speed of a computer-flown aircraft for where it
    // starts: on the ground or in the air.
    void placeAiPlane(MissionPart& part, TKPlane& plane);
    void applyLoadout(MissionPart& part);
    // The player's aircraft gets the career's loadout (with the gun) in
    // place of its object's own weapons, when the career holds one: before
    // its plane is built, so that no station ever points into a list that
    // is then rebuilt.
    void armPlayer(HXEntity& aircraft);
    void loadGroundObjects();
    void formTeams();
    void applyDifficulty();
    void placeSpots();
    void runPlayerPrograms();
    void postAiSteps(float dt);
    void postSceneActivations();
    // The centre of mission area `index` (its place in the area list), or
    // null for an index the mission does not have.
    const MissionAreaDef* areaByIndex(size_t index) const;

    // What the load made and the mission keeps until it is destroyed.
    std::vector<std::unique_ptr<TKMissionActors>> ownedActors_;
    std::vector<std::unique_ptr<HXEntity>> ownedEntities_;
    std::vector<std::unique_ptr<HXProf>> ownedProfiles_;
    std::vector<std::unique_ptr<MissionPart>> groundParts_;
    std::vector<std::unique_ptr<TKPlane>> ownedPlanes_;
    std::vector<std::unique_ptr<AIPilot>> ownedPilots_;
};
