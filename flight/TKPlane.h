#pragma once
#include "data/Matrix.h"
#include "data/Vector3.h"
#include "flight/LoadedHardpoint.h"
#include "formats/EntityRecords.h"
#include "mission/SimulationRandom.h"
#include "render/AttachedModel.h"

#include <cstdint>
#include <memory>
#include <vector>

class EventBus;
class EventMessage;
class GunTrajectoryPredictor;
class HXArea;
class HXEntity;
class HXMixer;
class SceneRenderer;
class SmokeTextureSet;
class TKMission;
class TKMissionActors;
class TKSimulatedObject;
class PlaneAttitudeEvent;
class PlaneControlEvent;
class PlaneFireEvent;
class PlaneKinematicEvent;
class PlaneWreckEvent;
struct MissionPart;

// One simulated aircraft of a running mission: the player's and every AI or
// wingman plane. TKPlane holds what a plane is (state vector, controls,
// stores, links to its mission actor) and declares the flight-model steps as
// virtual operations; TKJetpPlane implements the metric flight model every
// plane of the game flies with. The mission loader is the only creator.
//
// A plane is driven three ways: once per frame by its owner calling
// simulate; by bus messages addressed to it (controls, kinematic placement,
// fire, wreck, attitude); and by the in-flight key handling, which writes the
// throttle and stick fields and calls the toggles.
//
// Units: metres, kilograms, newtons, seconds; y is up. Attitude angles are
// tenths of a degree, rates degrees per second. Body axes: x right, y up, z
// toward the tail (the nose is -z).
class TKPlane {
public:
    // Values the flaps and the air brake take when lowered / extended.
    static constexpr float kFlapsDeployed = 40.0f;
    static constexpr float kAirBrakeDeployed = 60.0f;
    static constexpr float kGravity = 9.797f;
    static constexpr int kHardpointSlots = 9;
    // Gear moves one stage of 0 (up) .. 5 (down) per this many ticks.
    static constexpr int kGearStageTicks = 10;
    static constexpr int kGearStages = 5;

    // Subscribes to the process-wide bus and loads the plane's own smoke
    // textures. `area` is the terrain the plane flies over (may be null: flat
    // ground at 0); `start` its position.
    TKPlane(HXArea* area, const Vector3& start);
    // Virtual so that a plane deleted through this type frees its subclass
    // too; unsubscribes from the bus so that no later dispatch reaches a
    // dead plane.
    virtual ~TKPlane();
    TKPlane(const TKPlane&) = delete;
    TKPlane& operator=(const TKPlane&) = delete;

    // ---- The flight-model steps, in the order of the virtual table ----
    virtual void integrateMotion() = 0;
    virtual void computeAccelerations() = 0;
    virtual void integrateVelocity() = 0;
    virtual void sumForces() = 0;
    virtual void updateAtmosphere() = 0;
    virtual void updateGroundState() = 0;
    virtual void computeAerodynamics() = 0;
    virtual void computeDrag() = 0;
    virtual void computeWeight() = 0;
    virtual void computeThrust() = 0;
    virtual void applyControls() = 0;
    virtual void publishState() = 0;
    virtual void worldToBodyVelocity() = 0;
    // A wreck message for this plane (others are ignored): air brake out,
    // kinematic mode off, body speed along the tail cut, sink sped up.
    virtual void onWreck(const PlaneWreckEvent& event);
    // The world velocity and position (the fields of the same meaning).
    virtual Vector3 velocityVector() const { return velocity; }
    // One whole tick.
    virtual void simulate() = 0;
    // Where the plane is: the one answer every reader asks.
    virtual Vector3 positionVector() const { return position; }
    // Puts the plane at `where` (a placement, not a step): position, the
    // integrator's own position and the previous position all become it,
    // so the next integration step moves on from there and the last step's
    // motion reads as none.
    void placeAt(const Vector3& where);
    // Releases a store on a fire message (the computer pilots' path).
    virtual void fireWeaponFromEvent(int32_t hardpointIndex, TKMissionActors* target, TKMission* mission);
    // Body z velocity per tick (negative when flying forward); the body
    // value itself when ticksPerSecond is not positive.
    virtual float zVelocityPerTick() const;
    // Roll-rate limit for the current state, degrees per second.
    virtual float rateLimit() const = 0;
    // The load factor a full pull on the stick holds at the present speed
    // and health, in g.
    virtual float pullLimit() const = 0;

    // ---- Controls ----
    int32_t getThrottle() const { return throttle; }
    void setThrottle(int32_t value) { throttle = value; }
    uint16_t getGear() const { return gear; }
    int32_t getFlaps() const { return flaps; }
    int32_t getAirBrake() const { return airBrake; }
    void toggleFlaps();
    void toggleAirBrake();
    void toggleGear();

    // Velocity of a round fired forward at `speed` m/s: the plane's motion
    // over the last tick plus the speed along the nose.
    Vector3 muzzleVelocity(float speed) const;
    // Airspeed scaled by the air's density ratio of a standard atmosphere.
    float equivalentAirspeed() const;
    // Turns the velocity onto the nose and stops every rotation.
    void alignVelocityWithNose();
    // Angle between two vectors in degrees; 0 when either has no length.
    static float angleBetween(const Vector3& a, const Vector3& b);

    // ---- Ground ----
    // True when the plane's x and z lie inside the bounding rectangle of one
    // of the area's meshes (the airfields), edges included.
    bool isOverAirfield() const;
    // -1 crash, 0 plain, 1 good landing. sink: m/s down; roll: tenths of a
    // degree; side: body x speed; forward: knots (not used); gear: setting.
    int touchdownQuality(int sink, float roll, int side, int forward, uint16_t gear) const;

    // ---- Weapons in flight and drawing ----
    // Steps every object released by this plane, then forgets and deletes
    // the ones that have ended (the others keep their order).
    void simulateWeaponsInFlight();
    // While the plane is dead: the newest point of its smoke trail.
    void recordSmokeTrail();
    // Most points the smoke trail keeps: the smoke types of the plane's own
    // set plus ten.
    size_t smokeTrailLimit() const;
    // Draws the plane with its gear, afterburner and stores, then its
    // weapons in flight while it lives, else the smoke of its wreck.
    void render();
    void renderWeaponsInFlight();
    void renderDamageSmoke();
    // Stores of the hardpoints as drawn on the model: up to six per
    // hardpoint, stacked at a wing tip (kind 4), spread below it elsewhere;
    // the gun (kind 0) is not drawn.
    static std::vector<AttachedModel> storeModels(const std::vector<std::unique_ptr<LoadedHardpoint>>& hardpoints);
    // The smoke stage of trail slot c (from 5 on): 0..5, then 6 and 5 in turn.
    static int smokeStage(int slot);
    // The smoke type a stage draws with.
    static int smokeSetOfStage(int stage);

    // ---- Weapons ----
    // Spreads the loadout of the mission part's entity over its hardpoints,
    // in mirrored pairs (slot i and slot n - i), by weapon id.
    void loadHardpoints();
    // The player's fire key.
    void fireWeapon(int32_t hardpointIndex, TKMissionActors* target, TKMission* mission);
    // Fires the station if its class's reload timer has run out: a salvo of
    // one rocket per pod for pods, a pair for missiles of class 9 (but the
    // GBU-15), one store otherwise; then restarts the class's timer.
    void fireHardpoint(int32_t hardpointIndex, TKMissionActors* target, TKMission* mission);
    // One release from the station: aimed for a computer pilot who is good
    // enough (and for plain bombs), plain otherwise.
    void chooseRelease(int32_t hardpointIndex, TKMissionActors* target, TKMission* mission);
    // Plays the launch sound and, when the station (or its mirror) still has
    // stores, uses one up and launches it.
    void releaseStore(int32_t hardpointIndex, TKMissionActors* target, TKMission* mission);
    // A release along the direction the trajectory predictor finds.
    void releaseAimed(int32_t hardpointIndex, TKMissionActors* target, TKMission* mission);
    // The unit launch direction that would bring the station's weapon
    // nearest the target; (0, 0, 0) for an empty station.
    Vector3 aimRelease(int32_t hardpointIndex, TKMissionActors* target);
    // The velocity, in metres per second, a store of weapon `id` leaves
    // with: the plane's own plus the nose (the gun's muzzle speed for the
    // gun). The aim and the aimed release both start from it.
    Vector3 releaseVelocity(uint8_t id) const;
    // Counts every class's reload timer down, never below 0.
    void tickReloadTimers(float dt);

    // How strongly the weapon's seeker sees the target, 0..255.
    uint8_t targetSignature(const HXEntity* weapon, const TKMissionActors* target, const Vector3& shooterVelocity) const;
    // The target lies within the weapon's range and within its cone about
    // the nose.
    bool isTargetInSeekerCone(const HXEntity* weapon, const TKMissionActors* target) const;
    // A rear-aspect seeker locks only on a plane flying the same way.
    bool aspectAllowsLock(const HXEntity* weapon, const TKMissionActors* target) const;
    bool canLockTarget(const HXEntity* weapon, const TKMissionActors* target) const;
    // The target the weapon's seeker settles on: the current one, or the
    // brightest in its cone when that one is bright enough to draw it away.
    TKMissionActors* chooseWeaponTarget(const HXEntity* weapon, TKMissionActors* current, TKMission* mission) const;

    // v turned by a random angle of at most `coneDegrees` (the gun's
    // dispersion), keeping its length.
    Vector3 randomCone(const Vector3& v, float coneDegrees);
    // A random value in [-n, n] from the gun's stream of the plane's
    // generator.
    int32_t randomSigned(int32_t n);
    // The generator the plane's draws come from: the running mission's (the
    // one given, else its actor's), or, for a plane outside any mission,
    // one of its own.
    SimulationRandom& randomSource(TKMission* mission = nullptr) const;

    // The bus callback: takes the messages addressed to this plane.
    void onEvent(const EventMessage& message);
    // The messages addressed to this plane, one kind each (others' are
    // ignored).
    void onEvent(const PlaneControlEvent& message);
    void onEvent(const PlaneKinematicEvent& message);
    void onEvent(const PlaneFireEvent& message);
    void onEvent(const PlaneAttitudeEvent& message);

    // ---- State (names as the rest of the game knows them) ----
    int32_t renderFrameCount = 0;
    int32_t throttle = 0;
    float flapsDeployedValue = kFlapsDeployed;
    float airBrakeDeployedValue = kAirBrakeDeployed;
    int32_t fuelKg = 0;
    int16_t bodyClimbSpeed = 0;
    int32_t refuelOnTouchdown = 1;
    uint32_t createdAtMs = 0;
    int32_t tickCount = 0;
    uint16_t gear = 1;
    int32_t flaps = 0;
    int32_t airBrake = 0;
    int32_t gearStage = 0;
    int32_t gearStageTicks = kGearStageTicks;
    std::unique_ptr<SmokeTextureSet> smokeTextures;
    std::vector<Vector3> smokeTrail;
    std::vector<int32_t> smokeFrames;
    Vector3 thrustForce;
    Vector3 liftForce;
    Vector3 gravityBody;
    Vector3 dragForce;
    Vector3 acceleration;
    bool analogStick = false;
    float analogX = 0.0f;
    float analogY = 0.0f;
    uint8_t kinematicMode = 0;
    Vector3 kinematicVelocity;
    float kinematicYaw = 0.0f;
    float kinematicPitch = 0.0f;
    float kinematicRoll = 0.0f;
    SceneRenderer* renderer = nullptr;
    HXMixer* mixer = nullptr;
    // Made on the first aimed release.
    std::unique_ptr<GunTrajectoryPredictor> predictor;
    uint8_t predictionMade = 0;
    EventBus* bus = nullptr;
    int64_t subscriptionId = -1;
    // Current health of each damage system, by section and system name;
    // filled by the mission loader from the entity's damage diagram.
    SystemDamage damageState;
    uint32_t structureIntact = 580000;
    float flareTimer = 0.0f;
    float chaffTimer = 0.0f;
    int32_t chaffCount = 30;
    int32_t flareCount = 30;
    float reloadTimers[4] = {};  // weapon classes 8, 9, 10 and 13
    float mach = 0.0f;
    float loadFactor = 0.0f;
    float alphaLimitHigh = 0.0f;
    float alphaLimitLow = 0.0f;
    float groundHeight = 0.0f;
    float inverseMass = 0.0f;
    float lastPitchRate = 0.0f;
    float lastYawRate = 0.0f;
    float previousYaw = 0.0f;
    float previousPitch = 0.0f;
    float yawDelta = 0.0f;
    float pitchDelta = 0.0f;
    float lift = 0.0f;
    float drag = 0.0f;
    float weight = 0.0f;
    int32_t ticksPerSecond = 30;
    Vector3 bodyVelocity;
    float effectiveAlpha = 0.0f;
    Vector3 previousPosition;
    Vector3 position;
    Vector3 accelerationCopy;
    float gravity = 0.0f;
    float thrust = 0.0f;
    float dragCoefficient = 0.0f;
    int16_t stalled = 0;
    float speedOfSound = 0.0f;
    int32_t stickX = 0;
    int32_t stickY = 0;
    float pitchRate = 0.0f;
    float yawRate = 0.0f;
    float rollRate = 0.0f;
    int16_t onGround = 1;
    int32_t speedKnots = 0;
    float lastRoll = 0.0f;
    float lastYaw = 0.0f;
    float lastPitch = 0.0f;
    float rollCommand = 0.0f;
    float rudderCommand = 0.0f;
    float pitchCommand = 0.0f;
    HXArea* area = nullptr;
    uint8_t unlimitedStores = 0;
    // One slot per hardpoint of the entity, null where empty.
    std::vector<std::unique_ptr<LoadedHardpoint>> hardpoints;
    // Objects this plane released that are still flying.
    std::vector<std::unique_ptr<TKSimulatedObject>> weaponsInFlight;
    int32_t selectedHardpoint = 0;
    MissionPart* missionPart = nullptr;
    TKMissionActors* actor = nullptr;
    uint8_t airborneOnce = 0;
    uint8_t landed = 0;
    uint8_t crashed = 0;
    uint8_t ejected = 0;
    float pitch = 0.0f;  // [-900, 900]
    float roll = 0.0f;   // [0, 3600)
    float yaw = 0.0f;    // [0, 3600)
    Vector3 velocity;
    Vector3 integrationPosition;
    Vector3 nose;
    Vector3 angularSmoothing;
    // Body right, up and tail axes in world coordinates (elements 0-2, 4-6,
    // 8-10) and the position (12-14).
    Matrix orientation;

protected:
    // Drawing from it changes no state of the plane itself.
    mutable SimulationRandom ownRandom_{1};

    // Keeps a released object in flight and tells the mission of it.
    void launchStore(std::unique_ptr<TKSimulatedObject> object);
    // The terrain height under a point; flat 0 without an area.
    float groundHeightAt(float x, float z) const;
    // A body vector in world axes and a world vector in body axes, through
    // the rotation part of orientation.
    Vector3 bodyToWorld(const Vector3& body) const;
    Vector3 worldToBody(const Vector3& world) const;
};
