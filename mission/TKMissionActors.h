#pragma once
#include "data/Vector3.h"
#include "mission/AIController.h"
#include "mission/SimulationRandom.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AIPilot;
class AIRefreshEvent;
class AssetManager;
class EventBus;
class EventMessage;
class MissionEventActorHit;
class MissionUpdateEvent;
class TKMission;
class TKPlane;
class TKSimulatedObject;
struct HXProf;
struct MissionPart;

// One participant of a running mission: a cast member of the mission file
// (the player, the home base, wingmen, enemies, scripted ground units) or a
// placed ground object of the terrain. It joins the part that places it with
// what makes it act: an aircraft and its pilots for those that fly, the
// part's programs for everybody. Actors listen on the event bus from their
// construction: the mission's update message runs their frame.
//
// The operations that take an actor id act on the first actor of the
// mission with that id, not on this one; they are what the mission scripts
// call.
class TKMissionActors {
public:
    TKMissionActors();
    virtual ~TKMissionActors();
    TKMissionActors(const TKMissionActors&) = delete;
    TKMissionActors& operator=(const TKMissionActors&) = delete;

    virtual bool deactivate(uint8_t id);
    virtual bool showMessage(uint8_t number);
    virtual bool isInArea(uint8_t id);
    // Radio command n (1-based) from the player: the profile's n-th reaction.
    virtual bool react(int command, TKMission* mission, TKMissionActors* player);
    virtual bool activate(uint8_t id);
    // Gives an order; true while it is in progress.
    virtual bool setOrder(int opcode, uint8_t argument);
    virtual uint32_t distanceToTarget(uint8_t id);
    virtual uint32_t distanceToSpot(uint8_t spot);
    // A weapon in flight struck this actor; `shooter` fired it (may be null).
    // The weapon's damage comes off the hit points and off one system of the
    // aircraft; the hit that takes the last point kills the actor and credits
    // the shooter. A dead actor still takes damage but is not killed again.
    virtual void takeHit(TKSimulatedObject* object, TKMissionActors* shooter);
    // Whether this is the player's own actor (the cast member "PLAYER", made
    // as TKMissionActorsPlayer): the one answer to that question.
    virtual bool isPlayer() const { return false; }

    // A weapon in flight reports that it struck `target`: the actor it names
    // takes the hit, and a hit that does not kill shows the weapon's
    // explosion where the weapon is.
    void onHit(const MissionEventActorHit& hit);
    // The frame of the actor, from the mission's update message.
    void update(const MissionUpdateEvent& event);
    // One AI step of a computer-flown aircraft: the radio orders waiting,
    // then its controller's step.
    void onAiStep(const AIRefreshEvent& step);
    // One shot of a ground weapon site at `aimedAt`, when the site's weapon
    // is ready, has rounds and reaches it. The sites of a mission share one
    // reload count.
    void fireAtTarget(TKMissionActors* aimedAt);

    // The generator the actor's draws come from: its mission's, else (an
    // actor outside any mission) one of its own.
    SimulationRandom& randomSource();

    // The first actor of the mission with that id, or null.
    TKMissionActors* findActor(uint8_t id) const;
    // Where the actor is: its aircraft's position, else its part's, else
    // (0, 0, 0). Every reader of the simulation asks this.
    Vector3 currentPosition() const;
    // Whether the actor is anywhere at all: it has an aircraft or a part.
    bool hasPosition() const { return plane || part; }

    // Script words: opcode in the low byte, argument in the upper 16 bits.
    static uint32_t scriptWord(uint8_t opcode, uint16_t argument)
    {
        return uint32_t{opcode} | (uint32_t{argument} << 16);
    }

    // Orders the actors and the scripts know by number.
    static constexpr int kOrderTakeOff = 161;
    static constexpr int kOrderLand = 162;
    static constexpr int kOrderFlyToSpot = 165;
    static constexpr int kOrderFlyToArea = 166;
    static constexpr int kOrderDestroyTarget = 167;
    static constexpr int kOrderDefendTarget = 168;
    static constexpr int kOrderDefendArea = 169;

    // Sound effects of a kill: a tracer shell's, any other weapon's.
    static constexpr size_t kTracerKillEffect = 10;
    static constexpr size_t kKillEffect = 2;
    // Death calls are radio messages 23 to 26.
    static constexpr uint8_t kFirstDeathCall = 23;
    static constexpr int kDeathCalls = 4;
    static constexpr size_t kRadioReluctance = 2;  // the profile's third attribute byte
    // A crash sounds effect 5 on channel 4.
    static constexpr size_t kCrashEffect = 5;
    static constexpr int32_t kCrashChannel = 4;
    // Frames every ground site waits after a site's missile or gun shot.
    static constexpr int32_t kMissileSiteCooldown = 160;
    static constexpr int32_t kGunSiteCooldown = 30;

    uint8_t radioOn = 1;
    int32_t score = 0;
    int32_t airKills = 0;
    int32_t groundKills = 0;
    std::string name;
    uint8_t actorId = 0;
    HXProf* profile = nullptr;
    std::vector<uint32_t> startProgram;
    std::vector<uint32_t> initProgram;
    std::vector<uint32_t> onDestroyProgram;
    std::vector<uint32_t> ordersProgram;
    std::vector<uint32_t> pendingOrders;
    // The shots of a ground weapon.
    std::vector<std::unique_ptr<TKSimulatedObject>> weaponsInFlight;
    MissionPart* part = nullptr;
    TKPlane* plane = nullptr;
    AIPilot* pilot = nullptr;
    std::unique_ptr<AIController> ai;
    TKMission* mission = nullptr;
    TKMissionActors* target = nullptr;
    TKMissionActors* targetedBy = nullptr;
    TKSimulatedObject* incomingMissile = nullptr;
    int32_t lastExecutedOrder = 0;
    uint8_t active = 0;
    uint8_t navMapVisible = 0;
    uint8_t takeoffDone = 0;
    uint8_t destroyed = 0;
    uint8_t startDone = 0;
    int32_t hitPoints = 0;
    int32_t team = 0;
    int32_t currentTargetId = -1;
    uint8_t orderFinished = 0;
    int32_t order = 0;
    uint8_t orderArg = 0;
    uint8_t orderArg2 = 255;
    Vector3 formationOffset;
    uint8_t hasFormationOffset = 0;
    Vector3 aimVector;
    int32_t shotsLeft = 0;
    float waitTimer = 0.0f;
    AssetManager* assets = nullptr;
    EventBus* bus = nullptr;
    int64_t busSubscription = -1;

protected:
    // Tells the actor's AI who hit it.
    void noteHit(TKMissionActors* shooter);
    // The damage the hitting object's weapon does; 0 when it has no weapon
    // record.
    static uint16_t weaponDamage(const TKSimulatedObject* object);
    // Takes `damage` off one system of the aircraft, chosen at random, down
    // to 0; nothing for an actor without an aircraft or with no system.
    void damageSystems(uint16_t damage);
    // The kill: the part dies, its explosion goes off with the weapon's
    // sound and the shooter gets the score and the kill.
    void die(const TKSimulatedObject* object, TKMissionActors* shooter);
    // Plays effect `index` of the mission's sound list; only called with an
    // index the list holds.
    virtual void playEffect(size_t index);

private:
    // Runs one of the part's programs once; `slot` picks its program id
    // (0 init, 1 orders, 2 on-destroy, 3 start).
    void runProgram(const std::vector<uint32_t>& words, size_t slot);
    void handleDeath();
    // A ground weapon site picks an enemy aircraft and fires at it.
    void stepGroundWeapon();
    void stepWeaponsInFlight();
    void followPlane();
    void checkCrash();

    SimulationRandom ownRandom_{1};
    int32_t ownGroundFireCooldown_ = 0;
};
