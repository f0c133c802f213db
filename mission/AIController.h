#pragma once
#include "data/Vector3.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class AIPilot;
class HXEntity;
class TKMission;
class TKMissionActors;
class TKPlane;
class TKSimulatedObject;
struct JetDynamics;

// The brain of one computer-flown aircraft. Its actor owns it and steps it
// once per 0.04 s of mission time; it decides what the autopilot should do
// (follow the script's order, fight, evade, fly in formation, take off or
// land) and steers only through the autopilot and the bus messages the two
// of them post, never by writing the plane.
//
// What the controller is doing now is its command stack: an empty stack
// leaves each step to the orders and the pilot's goals, a non-empty one runs
// its top command.
//
// Pointers to other actors stay valid until the mission unloads (destroyed
// actors stay listed), so every use tests the destroyed byte, not the
// pointer. An object in flight is deleted once it ends: the mission tells
// every controller first (forgetSimulatedObject), and what is kept only to
// recognise an object again is its serial number, never its address.
class AIController {
public:
    // Command ids of the stack.
    static constexpr uint8_t kCommandManeuver = 0;
    static constexpr uint8_t kCommandFlyTo = 1;
    static constexpr uint8_t kCommandGroundAttack = 2;
    static constexpr uint8_t kCommandTakeoff = 3;
    static constexpr uint8_t kCommandLanding = 4;

    // Reactions that override the orders.
    static constexpr uint8_t kReactionNone = 0;
    static constexpr uint8_t kReactionEngageAttacker = 1;
    static constexpr uint8_t kReactionEvadeMissile = 2;
    static constexpr uint8_t kReactionCollision = 3;
    static constexpr uint8_t kReactionGroundAvoid = 4;
    static constexpr uint8_t kReactionStallRecovery = 5;

    // The pilot's attribute bytes, by their place in the profile.
    static constexpr size_t kFireDiscipline = 0;
    static constexpr size_t kCourage = 1;
    static constexpr size_t kRadioReluctance = 2;
    static constexpr size_t kLoyalty = 3;
    static constexpr size_t kSkill = 4;
    static constexpr size_t kBombing = 5;
    static constexpr size_t kGunnery = 6;
    static constexpr size_t kJudgement = 8;

    static constexpr float kStep = 0.04f;        // seconds of one AI step
    static constexpr float kStagger = 0.09765625f;  // clock offset between controllers
    static constexpr int kHistory = 32;          // entries of the formation delay lines

    // The score of an air candidate or of an incoming missile.
    struct CandidateScore {
        int offence = 0;  // A
        int defence = 0;  // B
        int skillBonus = 0;  // si, added to the skill in the acceptance roll
    };

    explicit AIController(TKMissionActors* owner);
    AIController(const AIController&) = delete;
    AIController& operator=(const AIController&) = delete;

    // ---- Stepped from outside ----
    void tick();
    // The actor stored a new order (isNew) or refused one while orders are
    // locked.
    void onOrderChanged(bool isNew);
    void runOrders();

    // ---- Command stack ----
    void pushCommand(uint8_t id);
    bool hasCommands() const { return !stack_.commands.empty(); }
    void popCommand(uint8_t id, bool removeOne);
    void abortTopCommand();
    void abortFlyTo();
    void runTopCommand();

    // ---- Fly to point ----
    void startFlyTo(const Vector3& point, const Vector3& velocity, float seconds);
    bool flyToSpot(const Vector3& point, const Vector3& velocity);
    void flyToStep();

    // ---- Script orders ----
    bool orderStep();
    bool returnToGuardPoint();
    void wander();

    // ---- Shared operations ----
    TKMissionActors* findPlayer() const;
    TKMissionActors* findLeader() const;
    TKMissionActors* leader();
    uint16_t loadedWeaponMask() const;
    bool skillRoll(int bonus, int skill);
    // The pilot's attribute byte at `index`, 8 when the profile has none.
    int attribute(size_t index) const;

    // ---- Target selection and engagement ----
    bool selectTarget(bool allowGround);
    CandidateScore scoreAirCandidate(TKMissionActors* candidate, const Vector3& rel);
    CandidateScore scoreMissileThreat(TKSimulatedObject* missile);
    bool engageTarget(bool allowGround);
    bool engageAttacker();
    bool destroytargetorder();

    // ---- Weapons ----
    bool weaponsStep();
    uint16_t chooseWeaponMask();
    // 0..10: how good a shot the current weapon mask has now.
    int computeShotQuality();
    bool seekerHasLock(const HXEntity* weaponEntity);

    // ---- Ground attack ----
    void groundAttackStep(TKMissionActors* target);
    void endGroundAttack(bool removeOne);
    const HXEntity* chooseGroundWeapon() const;

    // ---- Takeoff and landing ----
    bool takeoffStep();
    bool landingStep(uint8_t approachSpot, uint8_t touchdownSpot);
    // A unit runway direction along the world axis `direction` lies on.
    Vector3 runwayAxisOf(const Vector3& direction) const;

    // ---- Morale, missile evasion, formation ----
    int computeMoraleState();
    bool moraleStep();
    bool evadeMissile();
    // An object in flight is about to be deleted: a missile being evaded is
    // dropped as one that has ended would be.
    void forgetSimulatedObject(const TKSimulatedObject* object);
    bool followAllyOrder();
    bool engageWithLeader(TKMissionActors* leaderActor);
    bool flyFormation(TKMissionActors* leaderActor, AIController* leaderController);
    Vector3 formationSlot(TKMissionActors* leaderActor);

    // ---- Dogfight maneuvers ----
    void computeGeometry(TKMissionActors* target);
    int scoreManeuver(int id, TKMissionActors* target);
    bool chooseManeuver();
    void startManeuver(int id, TKMissionActors* target, uint8_t reactionLevel);
    bool runManeuver();
    void endManeuver(uint8_t reason);
    void speedControl(float goal);
    void throttleForSpeed(float goal);
    bool followLeg();
    float maneuverSpeed() const;
    bool isSlowOrStalled() const;
    int verticalRating() const;
    bool pursuitStep(TKMissionActors* target);
    float lowAltitudeFloor() const;

    // ---- Reflexes, collision, threat warning, ejection ----
    bool reflexCheck();
    // The ground watched at every step, whatever the command stack holds:
    // true when it started the ground-avoid reflex.
    bool groundCheck();
    // True when the pull-out the ground-avoid reflex would fly from here
    // (the wings rolled level, then the nose raised at this pilot's own
    // rates) would come nearer the ground ahead than its clearance times
    // `margin`.
    bool groundAhead(float margin) const;
    bool collisionCheck();
    bool tryCollisionAvoidance(TKMissionActors* other);
    void threatWarning();
    bool gunSnap(TKMissionActors* target);
    bool checkEject(int kind);

    // ---- Where the owner is ----
    TKPlane* plane() const;
    AIPilot* pilot() const;
    TKMission* mission() const;
    // The actor's position: its plane's, else its part's.
    Vector3 ownPosition() const;
    bool onGround() const;

    // ---- What the fight reads of the mission and the aircraft ----
    // Places of the AI's distances among the intelligence record's whole
    // numbers (metres).
    static constexpr size_t kRadarMissileMin = 0;
    static constexpr size_t kRadarMissileMax = 1;  // also the alert distance
    static constexpr size_t kIrMissileMin = 2;
    static constexpr size_t kIrMissileMax = 3;
    static constexpr size_t kGroundAttackRange = 4;
    static constexpr size_t kCombatAltitude = 5;
    // Metres: the intelligence record's fixed-point value before its whole
    // numbers; 0 without a mission.
    float gunRange() const;
    // The distance at `index` above; 0 without a mission.
    int intelDistance(size_t index) const;
    bool missilesAllowed() const;
    // The own aircraft's flight-model record, or null.
    const JetDynamics* ownDynamics() const;
    // One draw of the mission's generator (0..32767).
    int drawRandom();
    // The entity of an actor's part, or null.
    static const HXEntity* entityOf(const TKMissionActors* a);

    // ---- What the controller keeps, by concern ----
    // Each group is changed only by the controller's own operations, the
    // ones named beside it; the rest of the game reads it through the views
    // below. The concerns hand over to each other (a reflex starts a
    // maneuver, morale locks the orders), so an operation of one concern
    // may change another's group too: those are named as well.

    // The step's clock (the constructor, tick).
    struct Timing {
        float clock = 0.0f;    // AI time in seconds, staggered between controllers
        int32_t tickCount = 0;  // steps done
    };

    // What overrides or locks the script's orders, and the point or actor a
    // defend order guards (onOrderChanged, runOrders, orderStep, flyToSpot;
    // the reaction also by engageAttacker, reflexCheck, groundCheck,
    // collisionCheck, tryCollisionAvoidance and endManeuver; the lock also
    // by destroytargetorder, engageAttacker, followAllyOrder and
    // moraleStep).
    struct Orders {
        uint8_t reaction = 0;  // kReaction...
        uint8_t ordersLocked = 0;
        TKMissionActors* guardActor = nullptr;
        Vector3 guardPoint{0.0f, 1000.0f, 0.0f};
        float guardRadius = 30000.0f;
        float guardAltitude = 2000.0f;
        float cruiseSpeed = 250.0f;
    };

    // The command stack (pushCommand, popCommand; endManeuver records its
    // maneuver as the last command).
    struct CommandStack {
        std::vector<uint8_t> commands;  // the top is the last
        int32_t lastCommandCode = 0;    // code of the last command removed
    };

    // Command 1, fly to a point (startFlyTo, returnToGuardPoint and wander
    // through beginFlyTo, flyToStep; engageAttacker marks it arrived).
    struct FlyTo {
        Vector3 flyToPoint;
        Vector3 flyToVelocity;
        float flyToTimeLeft = 0.0f;
        uint8_t flyToArrived = 0;
    };

    // Whom the pilot fights (selectTarget, engageTarget, engageAttacker,
    // destroytargetorder, noteHit; a leader's or the player's target taken
    // over by followAllyOrder, engageWithLeader and moraleStep; a missile
    // threat dropped by evadeMissile and forgetSimulatedObject; tick clears
    // the hit and the timed reselection latches, and holds the player as the
    // air target of a pilot that turned on it).
    struct Targets {
        TKMissionActors* airTarget = nullptr;
        TKMissionActors* groundTarget = nullptr;
        TKSimulatedObject* missileThreat = nullptr;
        uint8_t threatState = 0;  // 2 just after the selection confirmed a missile threat
        uint8_t wasHit = 0;       // cleared at the end of every step
        TKMissionActors* lastAttacker = nullptr;
        uint8_t reselectMask = 7;
        uint8_t engageReselectDone = 0;
        uint8_t attackerReselectDone = 0;
        std::array<int32_t, 3> loggedCandidates{-1, -1, -1};
        TKMissionActors* sharedTarget = nullptr;  // taken over from the leader or an attacker
        TKMissionActors* destroyTarget = nullptr;  // of the last destroy-target order seen
    };

    // The guns and missiles (weaponsStep; runOrders fires the rest of a gun
    // burst; tick clears the step's flag).
    struct Weapons {
        uint16_t weaponMask = 0;
        int32_t shotQuality = 0;
        int32_t loggedWeaponMask = -1;
        int32_t burstLeft = 0;
        uint16_t lastFiredMask = 0;
        int32_t lastFireTime = 0;  // whole seconds of the clock
        TKMissionActors* seekerTarget = nullptr;
        uint8_t weaponsStepDone = 0;
    };

    // The dogfight maneuver running as command 0 (scoreManeuver,
    // chooseManeuver, startManeuver, runManeuver with each maneuver's own
    // step, endManeuver, followLeg; threatWarning and
    // tryCollisionAvoidance start the defensive turn and the avoidance
    // leg).
    struct Maneuver {
        int32_t maneuverId = 0;
        TKMissionActors* maneuverTarget = nullptr;
        uint8_t maneuverReaction = 0;
        float maneuverTimer = 0.0f;
        int32_t maneuverPhase = 0;
        int32_t maneuverVariant = 0;
        int32_t maneuverCount = 0;
        int32_t maneuverSide = 0;
        uint8_t maneuverFlags = 0;
        Vector3 aimVector;
        Vector3 legVector;
        float legTimer = 0.0f;
        float startHeading = 0.0f;
        std::array<int32_t, 32> maneuverUses{};
        float pursuitAspect = 0.0f;
    };

    // The engagement geometry against one aircraft (computeGeometry).
    struct Geometry {
        TKMissionActors* geometryTarget = nullptr;
        float ownSpeed = 0.0f;
        float ownCornerSpeed = 0.0f;
        float ownMinSpeed = 0.0f;
        float ownAirspeed = 0.0f;
        Vector3 toTarget;
        Vector3 toTargetIn3s;
        float targetDistance = 0.0f;
        float angleOff = 0.0f;
        float angleOffIn3s = 0.0f;
        float targetAspect = 0.0f;
        float targetNoseAngle = 0.0f;
        float enemySpeed = 0.0f;
        float relativeHeading = 0.0f;
        uint8_t threatBehind = 0;
        uint8_t headOn = 0;
    };

    // Command 2, the attack on a ground target (groundAttackStep through its
    // phases: takeGroundTarget, measureAttack, watchRelease, runOutAndIn,
    // steerDive, diveAndRelease, podReleaseDue, letGo; endGroundAttack; tick
    // clears the step's flag).
    struct GroundAttack {
        uint8_t groundAttackActive = 0;  // the attack steered the plane in this step
        TKMissionActors* attackTarget = nullptr;
        uint32_t attackPhase = 0;
        const HXEntity* attackWeapon = nullptr;
        uint64_t releasedWeapon = 0;  // serial of the store seen leaving; 0 before
        Vector3 lastOwnPosition;
        int32_t lastOwnPositionTick = -2;
        Vector3 attackAimPoint;
        std::vector<uint64_t> weaponsBeforeRelease;  // serials of what flew before the release
        int32_t releaseWatch = 0;
        float podAimTime = 0.0f;
    };

    // Commands 3 and 4, take-off and landing (takeoffStep, landingStep).
    struct Runway {
        int32_t runwayMode = 0;  // 0 none, 1 take-off, 2 landing
        int32_t runwayPhase = 0;
        float runwayTime = 0.0f;
        float takeoffPitch = 0.0f;
        Vector3 runwayAxis{0.0f, 0.0f, 1.0f};
        Vector3 approachPoint;
        Vector3 touchdownPoint;
        Vector3 approachDirection;
        float landingSpeed = 0.0f;
        float approachDuration = 0.0f;
        float landingPitch = 0.0f;
        int32_t landingTicks = 0;  // step counter of the landing
        uint8_t touchdownDone = 0;
        uint8_t landed = 0;
    };

    // Following a leader and flying its formation (leader,
    // followAllyOrder, engageWithLeader, flyFormation; onOrderChanged,
    // engageAttacker and moraleStep change the follow state; wingmanWaiting
    // is set on the leader's controller by its followers and cleared by the
    // leader's tick).
    struct Formation {
        TKMissionActors* cachedLeader = nullptr;
        uint8_t leaderId = 255;
        uint8_t followState = 0;
        uint8_t inFormation = 0;
        uint8_t formationPrimed = 0;
        std::array<Vector3, kHistory> leaderDirectionHistory{};
        std::array<Vector3, kHistory> leaderAttitudeHistory{};
        int32_t historyIndex = 0;
        float historyClock = 0.0f;
        uint8_t wingmanWaiting = 0;
    };

    // The pilot's morale and what it makes the pilot do (tick,
    // computeMoraleState, moraleStep).
    struct Morale {
        int32_t moraleState = 2;
        uint8_t loyal = 1;
        float loyaltyTimer = 0.0f;
        float moraleTimer = 0.0f;
        uint8_t onPlayer = 0;
        uint8_t fleeing = 0;
        Vector3 homePoint;
        Vector3 startPosition;
        uint8_t startCaptured = 0;
        int32_t enemiesAlive = 0;
        int32_t friendsLost = 0;
        uint8_t enemyNear = 0;
    };

    // Evading a missile and the defensive turn against a gun threat
    // (evadeMissile, forgetSimulatedObject, threatWarning).
    struct Evasion {
        int32_t evadeHold = 0;
        uint64_t reportedMissile = 0;  // serial of the missile last called out
        uint8_t defensiveTurnLatched = 0;
    };

    const Timing& timing() const { return timing_; }
    const Orders& orders() const { return orders_; }
    const CommandStack& commandStack() const { return stack_; }
    const FlyTo& flyTo() const { return flyTo_; }
    const Targets& targets() const { return targets_; }
    const Weapons& weapons() const { return weapons_; }
    const Maneuver& maneuver() const { return maneuver_; }
    const Geometry& geometry() const { return geometry_; }
    const GroundAttack& groundAttack() const { return groundAttack_; }
    const Runway& runway() const { return runway_; }
    const Formation& formation() const { return formation_; }
    const Morale& morale() const { return morale_; }
    const Evasion& evasion() const { return evasion_; }

    // The owner was hit by `shooter` (null when nobody is to blame).
    void noteHit(TKMissionActors* shooter);

    TKMissionActors* const actor;  // the owner

private:
    // Tests set a controller up in a given situation through it.
    friend class AIControllerAccess;

    Timing timing_;
    Orders orders_;
    CommandStack stack_;
    FlyTo flyTo_;
    Targets targets_;
    Weapons weapons_;
    Maneuver maneuver_;
    Geometry geometry_;
    GroundAttack groundAttack_;
    Runway runway_;
    Formation formation_;
    Morale morale_;
    Evasion evasion_;

    // The order's velocity or point from mission spot `index`; zero past
    // the spot list.
    Vector3 spotPosition(uint8_t index) const;
    // Points the fly-to at a new destination and runs its first step.
    void beginFlyTo(const Vector3& point, const Vector3& velocity, float seconds);
    // Releases the plane into free flight with its present motion.
    void releasePlane();
    // A defend order's step once the point or actor to defend is set.
    bool defendStep();

    // What one step of a maneuver reads once, before the maneuver's own
    // step runs.
    struct ManeuverStep {
        AIPilot* ap = nullptr;
        TKPlane* own = nullptr;
        TKMissionActors* target = nullptr;  // a live target with a plane, or null
        float corner = 0.0f;                // the aircraft's corner speed
        float k = 0.0f;                     // the jink's dive and climb angle, by skill
        float altitude = 0.0f;
        float ground = 0.0f;
        bool low = false;                   // within the low band above the ground
        float pitch = 0.0f;
        const JetDynamics* dynamics = nullptr;
        float minimum = 0.0f;               // the aircraft's minimum speed
    };
    // One step of each maneuver: true while it goes on.
    bool flyTurnOffInLegs(const ManeuverStep& step);
    bool flyJink(const ManeuverStep& step);
    // The last phase of the jink and of the extension: level at corner
    // speed; true once level.
    bool levelOff(const ManeuverStep& step);
    bool flyDefensiveTurn(const ManeuverStep& step);
    bool flyZoomAndPullOver(const ManeuverStep& step);
    bool flyClimbRollAndDive(const ManeuverStep& step);
    // The phases the two vertical maneuvers share: rolling toward `v`,
    // levelling at its elevation, wings level.
    bool rollOutOfTheVertical(const ManeuverStep& step, const Vector3& v);
    bool flyPursuit(const ManeuverStep& step);
    // The pursuit's extension: climbing away along `aimVector`.
    void extendAlongAim(AIPilot& ap);
    bool flyExtendAndZoom(const ManeuverStep& step);
    bool flyGroundAvoid(const ManeuverStep& step);
    bool flyStallRecovery(const ManeuverStep& step);
    bool flyAccelerate(const ManeuverStep& step);
    bool flyGroundAttack(const ManeuverStep& step);

    // What one step of the ground attack measures once, before its phase
    // runs.
    struct AttackStep {
        AIPilot* ap = nullptr;
        TKPlane* own = nullptr;
        TKMissionActors* target = nullptr;
        Vector3 t;          // the target's position
        Vector3 runIn;      // the point above it the dive aims at
        Vector3 v;          // the own velocity from the last step's position
        float speed = 0.0f;
        float dx = 0.0f;    // the own position less the target's, across the ground
        float dz = 0.0f;
        float d = 0.0f;     // the distance across the ground
        float angle = 0.0f; // degrees between the nose and the line from the target
        float attackSpeed = 0.0f;
        const char* name = "";
        int id = 0;
    };
    // How far the run-out and run-in steer from their direction, for the log.
    struct AttackSteering {
        float headingError = 0.0f;
        float pitchError = 0.0f;
    };
    // The phases of the ground attack, one step each.
    bool takeGroundTarget(TKMissionActors* target);
    AttackStep measureAttack(TKMissionActors* target);
    void watchRelease(const AttackStep& step);
    AttackSteering runOutAndIn(const AttackStep& step);
    void steerDive(const AttackStep& step);
    bool diveAndRelease(const AttackStep& step);
    bool guidedReleaseDue(const AttackStep& step);
    bool podReleaseDue(const AttackStep& step);
    bool bombReleaseDue(const AttackStep& step);
    void letGo(const AttackStep& step);
};

// The horizontal part of v turned so that its heading decreases by
// `degrees`.
Vector3 rotateHeading(const Vector3& v, float degrees);
