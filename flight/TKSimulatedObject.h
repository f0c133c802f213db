#pragma once
#include "data/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HXEntity;
class HXMixer;
class SceneRenderer;
class SmokeTextureSet;
class TKMission;
class TKMissionActors;

// Something that flies on its own once it has left an aircraft or a ground
// launcher: this class flies missiles and rockets (powered, possibly guided);
// its subclasses fly gun rounds and bombs, decoys, the ejection seat and the
// pilot under his parachute. Each object moves one step per simulate call,
// looks for the actors it hits and the ground, and draws itself. Whoever
// released it keeps it in a list, steps and draws it, and deletes it once it
// is no longer active.
//
// Units: metres, seconds, y up; heading and pitch in radians. This class
// keeps its velocity in metres per step; the subclasses in metres per second.
class TKSimulatedObject {
public:
    // The next state of a step, computed without changing the object.
    struct Trajectory {
        Vector3 velocity;
        Vector3 position;
    };

    static constexpr int kTrailPoints = 20;
    // The air of the missile model: 75 rows of density in slug per cubic
    // foot, row i at (i + 1) x 1000 ft.
    static constexpr int kAirRows = 75;
    static constexpr float kGravity = 9.8f;

    TKSimulatedObject();
    // Virtual: owners delete every kind of object through this type.
    virtual ~TKSimulatedObject();
    TKSimulatedObject(const TKSimulatedObject&) = delete;
    TKSimulatedObject& operator=(const TKSimulatedObject&) = delete;

    virtual void simulate(int ticksPerSecond);
    virtual void render();
    // Counts the step but changes nothing else.
    virtual Trajectory computeTrajectory(int ticksPerSecond);

    // Whether the object, where it is now, strikes the actor: never its own
    // side, the shooter, or an actor that is destroyed or dead; inside the
    // box of the actor's object placed at its part, or within 50 m of it.
    bool hitTest(const TKMissionActors* actor) const;
    const Vector3& currentPosition() const { return position; }

    // (atan2(v.x, v.z), acos(v.y / |v|)) in radians; (0, 0) for no length.
    static Vector3 directionToAngles(const Vector3& v);
    // Density of the missile model's air table at row `row` (clamped).
    static float airDensity(int row);
    // The row for drag at altitude y (metres) and the row for the turn limit.
    static int dragRow(float y);
    static int turnRow(float y);
    // An object file at `path` in the archives read into a new entity named
    // by that path; null when the archives do not hold it.
    static std::unique_ptr<HXEntity> readEntity(const std::string& path);

    // This object's own number, never given to another object of the
    // process: whoever only needs to recognise an object again (and must not
    // read it, as it may be gone) keeps this, since a freed object's address
    // can be handed to the next one made.
    const uint64_t serial;
    Vector3 previousPosition;
    int32_t ticksPerSecond = 30;
    std::vector<Vector3> trail;  // newest first
    int32_t stepCount = 0;
    SceneRenderer* renderer = nullptr;
    HXMixer* mixer = nullptr;
    SmokeTextureSet* smokeTextures = nullptr;
    bool guided = true;
    bool motorOut = false;
    Vector3 position;
    Vector3 velocity;
    float heading = 0.0f;
    float pitch = 0.0f;
    float mass = 1.0f;
    // Path flown; a decoy's remaining life in seconds.
    float distance = 0.0f;
    bool active = true;
    // The object struck its target and the hit is on the bus. Until the
    // target's handler spends it, the object stays where it struck, still
    // active, so that its owner keeps it while the message names it.
    bool hitPosted = false;
    HXEntity* weapon = nullptr;
    TKMissionActors* target = nullptr;
    TKMissionActors* shooter = nullptr;
    TKMission* mission = nullptr;
    // A throw-away copy flown ahead by a sight or the AI: it moves like the
    // real one but leaves the mission as it found it (no hits, explosions,
    // sounds, missile warnings, trail or entity position).
    bool prediction = false;

protected:
    // The seconds of one step at `ticksPerSecond` (a rate below 1 counts
    // as 1).
    static float stepSeconds(int ticksPerSecond);
    // One step of a body that only rises and falls by its own vertical
    // acceleration (m/s^2), as the ejection seat and the pilot do: the
    // vertical speed changes over the step, the body moves along its
    // velocity, and it is over once it is under the ground.
    void verticalStep(int ticksPerSecond, float verticalAcceleration);
    // The ground height under (x, z): the mission's terrain, else 0.
    float groundHeightAt(float x, float z) const;
    // Moves the object to the step's end: angles, velocity, previous
    // position, position, distance flown and the entity's world position.
    void advanceTo(const Trajectory& next);
    // Effect `index` of the mission's sound list, on the first free channel.
    void playEffect(size_t index) const;
    // An explosion of the weapon's explosion object at `where`, added to the
    // mission's list; nothing when the weapon names none.
    void explodeAt(const Vector3& where) const;
    // Whether the mission can be touched (not a prediction, a mission given).
    bool affectsMission() const { return mission && !prediction; }

private:
    bool decoyedFrom(const TKMissionActors& actor) const;
};
