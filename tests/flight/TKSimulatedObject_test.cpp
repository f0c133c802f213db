/*
 * Exercises the objects that fly in a mission: missiles, gun rounds, bombs, decoys, the ejection
 * seat and pilot, and explosions. The fixture places TargetActor instances that record their hits.
 * launch builds an object of any of these types with its weapon, position, velocity, shooter and
 * mission, and the test keeps ownership of it. computeTrajectory is checked as a next-state
 * function against forces worked out by hand, simulate as the full step with hits, trails and
 * explosions, and render through a recorder swapped into the shared renderer. Guided hits travel
 * through the event bus, so those tests dispatch before they check.
 */
#include <gtest/gtest.h>

#include "engine/EventBus.h"
#include "flight/MissionEventActorHit.h"
#include "flight/DumbSimulatedObject.h"
#include "flight/EjectedPilotSimulatedObject.h"
#include "flight/EjectionSeatSimulatedObject.h"
#include "flight/Explosion.h"
#include "flight/GunSimulatedObject.h"
#include "flight/TKJetpPlane.h"
#include "flight/TKSimulatedObject.h"
#include "formats/HXEntity.h"
#include "formats/MissionPart.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "render/SceneRenderer.h"
#include "render/SmokeTextureSet.h"
#include "support/ObjectWriter.h"
#include "support/OutputCapture.h"
#include "support/RecordingEmitter.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace TKSimulatedObject_test {

using namespace vftest;

// Objects in flight stepped over a mission without terrain (flat ground at
// 0) whose actors the tests place by hand; hits are recorded by the actors.

namespace {

// Steps a second for every simulate and computeTrajectory call here, so a hand-worked force is
// divided by 30 for one step.
constexpr int kRate = 30;

// An actor that keeps the hits it takes; `killOnHit` ends its part.
class TargetActor : public TKMissionActors {
public:
    // Runs when a hit is delivered, directly for unguided objects and from the bus for guided
    // ones. Killing the part lets a test see that a kill brings no explosion from the object.
    void takeHit(TKSimulatedObject* object, TKMissionActors* from) override
    {
        hits.push_back({object, from});
        if (killOnHit) part->alive = false;
    }
    struct Hit {
        TKSimulatedObject* object;
        TKMissionActors* shooter;
    };
    std::vector<Hit> hits;
    bool killOnHit = false;
    // Each actor's part points here, so a test can move, kill or remove the part without other
    // storage.
    MissionPart ownPart;
};

// Weapon objects as the object reader fills them.
std::unique_ptr<HXEntity> missileEntity(int32_t topSpeed, int32_t range, int32_t mass, uint8_t decoyKind = 0)
{
    // topSpeed becomes the missile data's first value, range the weapon record's long9, and mass
    // the entity's own mass. That mass enters the thrust as the 80 of 900^2 x 0.5 x 80 / 6000; the
    // flying object's mass is set separately on the object.
    auto e = std::make_unique<HXEntity>();
    e->kind = kEntityMissile;
    e->mass = mass;
    e->weaponData = std::make_unique<WdatRecord>();
    e->weaponData->long9 = range;
    // Picks the decoy that loses the missile, going by the decoy test: 1 for chaff, 2 for flares,
    // 0 for neither.
    e->weaponData->decoyKind = decoyKind;
    e->missileData = std::make_unique<MissileData>();
    e->missileData->firstValue = topSpeed;
    return e;
}

std::unique_ptr<HXEntity> ballisticEntity(uint32_t kind, int16_t blast = 0, int32_t range = 1000)
{
    auto e = std::make_unique<HXEntity>();
    e->kind = kind;
    e->weaponData = std::make_unique<WdatRecord>();
    // word2 is the blast value the bomb tests vary. long9 is the range, and a tracer ends once
    // past ten times it.
    e->weaponData->word2 = blast;
    e->weaponData->long9 = range;
    return e;
}

// An entity whose frames are `frames` small textures.
std::unique_ptr<HXEntity> framedEntity(size_t frames)
{
    auto e = std::make_unique<HXEntity>();
    for (size_t i = 0; i < frames; ++i) {
        auto t = std::make_unique<GlTexture>();
        t->width = 2;
        t->height = 2;
        // Four bytes a pixel, with a fill of its own for each frame, so the recordings can tell
        // frames apart by their bound texture.
        t->pixels.assign(16, static_cast<uint8_t>(40 + i));
        e->animationFrames.push_back(std::move(t));
    }
    return e;
}

void giveExplosion(HXEntity& weapon, size_t frames)
{
    // Only a weapon given an explosion entity leaves an explosion in the mission, and that
    // explosion refers to this entity.
    weapon.explosion = std::make_unique<ExplosionRef>();
    weapon.explosion->entity = framedEntity(frames);
}

class ObjectsInFlight : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Silences what the mission prints when its file cannot be found.
        OutputCapture quiet;
        mission = std::make_unique<TKMission>("NOSUCH.IFF");
    }
    void TearDown() override
    {
        // The mission owns every actor addActor made, so it goes first; the shared bus is then
        // cleared of what the test left on it.
        mission.reset();
        EventBus::instance()->clear();
    }

    // A new actor of `team` at `where`, owned by the mission.
    TargetActor& addActor(int team, const Vector3& where)
    {
        // The mission takes ownership, and the reference stays good until TearDown resets the
        // mission. Actors land in mission->actors in the order they are added, which is the order
        // the hit tests mean by "first".
        auto owned = std::make_unique<TargetActor>();
        TargetActor& actor = *owned;
        mission->adoptActor(std::move(owned));
        actor.team = team;
        actor.ownPart.position = where;
        actor.part = &actor.ownPart;
        actor.mission = mission.get();
        return actor;
    }

    // The default type flies the missile model and GunSimulatedObject the ballistic one. The
    // caller owns the object, not the mission.
    template <class T = TKSimulatedObject>
    std::unique_ptr<T> launch(HXEntity* weapon, const Vector3& at, const Vector3& velocity, TKMissionActors* from)
    {
        auto o = std::make_unique<T>();
        o->weapon = weapon;
        o->position = at;
        o->velocity = velocity;
        o->shooter = from;
        o->mission = mission.get();
        return o;
    }

    std::unique_ptr<TKMission> mission;
};

// The process-wide renderer drawing into a recording emitter, camera at the origin.
struct RecordedScene {
    RecordingEmitter recorder;
    SceneRenderer& renderer = *SceneRenderer::instance();

    RecordedScene()
    {
        // The renderer is one shared instance, and its output goes to this recorder until the
        // destructor detaches it. The recording is cleared so that set-up output is not counted.
        renderer.setEmitter(&recorder);
        renderer.init(320, 200);
        renderer.camera.setPosition(Vector3());
        recorder.clearRecording();
    }
    ~RecordedScene() { renderer.setEmitter(nullptr); }

    // The textured squares drawn, in order.
    std::vector<const RecordedBatch*> billboards() const
    {
        std::vector<const RecordedBatch*> found;
        // Textured quads are how trail puffs, decoy frames and explosions are drawn; models do not
        // pass this filter.
        for (const RecordedBatch& b : recorder.batches)
            if (b.state.texture2D && b.primitive == Primitive::Quads) found.push_back(&b);
        return found;
    }
    // One modelview push per model placed, so this counts models.
    int modelsPlaced() const { return recorder.count("pushModelview"); }
};

Vector3 centreOf(const RecordedBatch& b)
{
    // The mean of the vertices is the square's centre, to compare with the point it was drawn for.
    Vector3 sum;
    for (const RecordedVertex& v : b.vertices) sum += Vector3{v.x, v.y, v.z};
    return sum * (1.0f / static_cast<float>(b.vertices.size()));
}

} // namespace

// ---- The missile model's air -----------------------------------------------

TEST(MissileAir, StandardAtmosphereRowsAndTheirIndexing)
{
    EXPECT_FLOAT_EQ(TKSimulatedObject::airDensity(0), 0.0023081f);
    EXPECT_FLOAT_EQ(TKSimulatedObject::airDensity(9), 0.0017556f);
    EXPECT_FLOAT_EQ(TKSimulatedObject::airDensity(19), 0.0012673f);
    EXPECT_FLOAT_EQ(TKSimulatedObject::airDensity(34), 0.0007382f);
    EXPECT_FLOAT_EQ(TKSimulatedObject::airDensity(63), 0.00018336f);
    EXPECT_FLOAT_EQ(TKSimulatedObject::airDensity(74), 0.00011022f);
    // Rows fall strictly with height. Below-range indices read row 0, and past-the-end indices
    // read row 74.
    for (int row = 1; row < TKSimulatedObject::kAirRows; ++row)
        EXPECT_LT(TKSimulatedObject::airDensity(row), TKSimulatedObject::airDensity(row - 1)) << row;
    EXPECT_EQ(TKSimulatedObject::airDensity(-3), TKSimulatedObject::airDensity(0));
    EXPECT_EQ(TKSimulatedObject::airDensity(500), TKSimulatedObject::airDensity(74));

    // dragRow turns metres into thousands of feet: 305 m is 1000.6 ft, row 1, and 3048 m is 10000
    // ft, row 10. turnRow divides by 1024 m: 3048 / 1024 = 2.98, row 2. Both clamp to 0 and 74,
    // and NaN gives 0.
    const struct {
        float y;
        int drag;
        int turn;
    } cases[] = {
        {0.0f, 0, 0},          {-50.0f, 0, 0},      {304.0f, 0, 0},   {305.0f, 1, 0},
        {1023.9f, 3, 0},       {1024.0f, 3, 1},     {3048.0f, 10, 2}, {22860.0f, 74, 22},
        {1e9f, 74, 74},        {NAN, 0, 0},         {-1e9f, 0, 0},    {76800.0f, 74, 74},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TKSimulatedObject::dragRow(c.y), c.drag) << c.y;
        EXPECT_EQ(TKSimulatedObject::turnRow(c.y), c.turn) << c.y;
    }
}

TEST(MissileAir, DirectionToAngles)
{
    const float pi = std::numbers::pi_v<float>;
    const struct {
        Vector3 v;
        float azimuth;
        float elevation;
    } cases[] = {
        {{0, 0, 1}, 0.0f, pi / 2},
        {{1, 0, 0}, pi / 2, pi / 2},
        {{0, 5, 0}, 0.0f, 0.0f},
        {{0, -2, 0}, 0.0f, pi},
        {{0, 0, 0}, 0.0f, 0.0f},
    };
    // Azimuth is atan2(x, z) and elevation the angle from +y, acos(y / |v|); a zero vector gives
    // (0, 0).
    for (const auto& c : cases) {
        const Vector3 a = TKSimulatedObject::directionToAngles(c.v);
        EXPECT_NEAR(a.x, c.azimuth, 1e-6f);
        EXPECT_NEAR(a.y, c.elevation, 1e-6f);
    }
}

// ---- Missile model ---------------------------------------------------------

// The next velocity for known states, each force worked out by hand from
// the model's rules (v in metres a step, 30 steps a second, mass 100 kg):
//   speed 10 m a step = 300 m/s; drag = rho x 0.5 x 515.379 x 300^2 x 0.001
//     at sea level (row 0, 0.0023081 slug/ft^3): 53.5296 N,
//     at 6000 m (6000 x 3.28084 / 1000 = 19.69, row 19, 0.0012673): 29.3913 N;
//   thrust of top speed 900, dynamics 80, range 6000: 900^2 x 0.5 x 80 / 6000 = 5400 N;
//   lift holds a burning missile up (0 net), a burnt-out one sinks with
//     2% of 980 N = 19.6 N, a bomb falls with all 980 N.
// Each force changes the velocity by F / 100 / 30 m a step.
TEST_F(ObjectsInFlight, MissileModelForces)
{
    // Metres a step here, unlike the ballistic model's metres a second.
    const Vector3 v{0.0f, 0.0f, -10.0f};

    // An entity with neither missile nor weapon record: no thrust at all.
    auto noData = std::make_unique<HXEntity>();
    auto missile = missileEntity(900, 6000, 80);
    auto bomb = ballisticEntity(kEntityBomb);
    auto noRange = missileEntity(900, 0, 80);

    const struct {
        const char* what;
        HXEntity* weapon;
        float altitude;
        bool motorOut;
        float nextZ;  // metres a step
        float nextY;
    } cases[] = {
        // -10 + 53.5296 / 3000
        {"no missile data: no thrust", noData.get(), 0.0f, false, -9.982157f, 0.0f},
        // -10 - (5400 - 53.5296) / 3000
        {"burning missile", missile.get(), 0.0f, false, -11.782157f, 0.0f},
        // -10 - (5400 - 29.3913) / 3000: thinner air, less drag
        {"burning missile at 6000 m", missile.get(), 6000.0f, false, -11.790203f, 0.0f},
        // y: -19.6 / 3000
        {"burnt out: sinks at 2% of its weight", missile.get(), 0.0f, true, -9.982157f, -0.0065333f},
        // y: -980 / 3000
        {"bomb: no lift", bomb.get(), 0.0f, false, -9.982157f, -0.3266667f},
        {"range 0: no thrust rather than endless", noRange.get(), 0.0f, false, -9.982157f, 0.0f},
    };
    for (const auto& c : cases) {
        // A fresh object for each case at the case's altitude; the object's own 100 kg is what
        // every force is divided by.
        auto o = launch(c.weapon, {0, c.altitude, 0}, v, nullptr);
        o->mass = 100.0f;
        o->motorOut = c.motorOut;
        // Returns the next state only. The object keeps its velocity, but the step counter and
        // rate are still recorded on it.
        const auto next = o->computeTrajectory(kRate);
        EXPECT_NEAR(next.velocity.z, c.nextZ, 2e-5f) << c.what;
        EXPECT_NEAR(next.velocity.y, c.nextY, 2e-6f) << c.what;
        EXPECT_FLOAT_EQ(next.velocity.x, 0.0f) << c.what;
        // The new position is the old one plus the new velocity, so one step moves the object by
        // nextZ.
        EXPECT_NEAR(next.position.z, c.nextZ, 2e-5f) << c.what << ": one step's move";
        EXPECT_NEAR(next.position.y, c.altitude + c.nextY, 1e-3f) << c.what << ": one step's move";
        EXPECT_EQ(o->velocity, v) << c.what << ": the state is left alone";
        EXPECT_EQ(o->stepCount, 1) << c.what;
        EXPECT_EQ(o->ticksPerSecond, kRate) << c.what;
    }
}

TEST_F(ObjectsInFlight, MissileSpeedIsCappedAtItsTopSpeedPerStep)
{
    auto fast = missileEntity(600, 1000000, 50);
    auto noData = std::make_unique<HXEntity>();
    const struct {
        HXEntity* weapon;
        float cap;
    } cases[] = {{fast.get(), 600.0f / kRate}, {noData.get(), 2000.0f / kRate}};
    // The cap is the top speed over the rate: 600 / 30 = 20 m a step, or 2000 / 30 without missile
    // data. Starting at 500 m a step, the next velocity is cut to the cap along the same
    // direction.
    for (const auto& c : cases) {
        auto o = launch(c.weapon, {0, 1000, 0}, {0.0f, 0.0f, -500.0f}, nullptr);
        o->mass = 50.0f;
        const auto next = o->computeTrajectory(kRate);
        EXPECT_NEAR(next.velocity.length(), c.cap, 1e-3f);
        EXPECT_LT(next.velocity.z, 0.0f) << "the cap keeps the direction";
    }
}

// Steering across the flight: the aerodynamic force at the turn-limit row,
// never more than 50 g; a bomb steers with 10 g. By hand, for 100 kg at
// 2 m a step = 60 m/s: F = rho' x 0.5 x 515.379 x 60^2 x 15 x 0.1, that is
//   at sea level (row 0, 0.0023081): 3211.77 N = 3.27732 g,
//   at 9500 m (9500 / 1024 = 9.3, row 9, 0.0017556): 2442.97 N = 2.49281 g;
// at 20 m a step = 600 m/s it would be 321177 N, over the 50 g of 49000 N.
TEST_F(ObjectsInFlight, GuidanceTurnLimits)
{
    // With the thrust gone, drag, lift and steering are left, and the sideways part of the
    // velocity is the steering alone.
    auto missile = missileEntity(3000, 1000000, 100);
    missile->missileData.reset();  // no thrust: only drag, lift and steering
    auto bomb = ballisticEntity(kEntityBomb);

    const float dt = 1.0f / kRate;
    const struct {
        const char* what;
        HXEntity* weapon;
        float altitude;
        float stepSpeed;  // metres per step
        float lateralG;   // expected sideways acceleration in g
    } cases[] = {
        {"slow at sea level: the air limits the turn", missile.get(), 0.0f, 2.0f, 3.27732f},
        {"fast: at most 50 g", missile.get(), 0.0f, 20.0f, 50.0f},
        {"high and slow: thinner air", missile.get(), 9500.0f, 2.0f, 2.49281f},
        {"bomb: 10 g", bomb.get(), 0.0f, 20.0f, 10.0f},
    };
    for (const auto& c : cases) {
        // The target sits 5000 m to the +x side of a missile flying along -z, so all the steering
        // shows in velocity.x. A new actor comes with each case and earlier ones are not targeted.
        TargetActor& aside = addActor(2, {5000.0f, c.altitude, 0.0f});
        auto o = launch(c.weapon, {0.0f, c.altitude, 0.0f}, {0.0f, 0.0f, -c.stepSpeed}, nullptr);
        o->mass = 100.0f;
        o->target = &aside;
        const auto next = o->computeTrajectory(kRate);
        // velocity.x over one step's dt is the sideways acceleration, and divided by 9.8 it is in
        // g.
        EXPECT_NEAR(next.velocity.x / dt / 9.8f, c.lateralG, 1e-3f * c.lateralG) << c.what;

        o->guided = false;
        EXPECT_FLOAT_EQ(o->computeTrajectory(kRate).velocity.x, 0.0f) << c.what << ": unguided";
        o->guided = true;
        // 0.9 m a step is below the 1 m a step under which there is no steering.
        o->velocity = {0.0f, 0.0f, -0.9f};
        EXPECT_FLOAT_EQ(o->computeTrajectory(kRate).velocity.x, 0.0f) << c.what << ": no steering below 1 m a step";
    }
}

TEST_F(ObjectsInFlight, ATargetDeadAheadNeedsNoSteering)
{
    auto missile = missileEntity(3000, 100000, 100);
    // A target straight along the flight path needs no change of heading, so no sideways velocity
    // appears.
    TargetActor& ahead = addActor(2, {0.0f, 0.0f, -5000.0f});
    auto o = launch(missile.get(), {0, 0, 0}, {0.0f, 0.0f, -20.0f}, nullptr);
    o->target = &ahead;
    const auto next = o->computeTrajectory(kRate);
    EXPECT_FLOAT_EQ(next.velocity.x, 0.0f);
}

// ---- Missile step ----------------------------------------------------------

TEST_F(ObjectsInFlight, DecoysLoseTheMissileByKind)
{
    const struct {
        uint8_t decoyKind;
        float chaff;
        float flare;
        bool lost;
    } cases[] = {
        {1, 0.5f, 0.0f, true},  {1, 0.0f, 0.5f, false}, {2, 0.0f, 0.5f, true},
        {2, 0.5f, 0.0f, false}, {0, 0.5f, 0.5f, false}, {1, 0.0f, 0.0f, false},
    };
    for (const auto& c : cases) {
        auto missile = missileEntity(900, 100000, 80, c.decoyKind);
        TargetActor& enemy = addActor(2, {0.0f, 1000.0f, -20000.0f});
        TKJetpPlane plane(nullptr, 9000.0f, 0.0f, 0.0f, enemy.ownPart.position);
        // The decoy timers are read from the plane that the targeted actor points to.
        enemy.plane = &plane;
        plane.chaffTimer = c.chaff;
        plane.flareTimer = c.flare;
        auto o = launch(missile.get(), {0, 1000, 0}, {0.0f, 0.0f, -10.0f}, nullptr);
        o->target = &enemy;
        o->simulate(kRate);
        EXPECT_EQ(o->target == nullptr, c.lost) << int(c.decoyKind) << " " << c.chaff << " " << c.flare;
        // Losing the target also clears the target's record of the incoming missile.
        EXPECT_EQ(enemy.incomingMissile == nullptr, c.lost);
        // Lost for good: the decoys gone, it does not come back.
        plane.chaffTimer = plane.flareTimer = 0.0f;
        o->simulate(kRate);
        EXPECT_EQ(o->target == nullptr, c.lost);
        EXPECT_TRUE(o->active);
        // The plane lives on this iteration's stack while the actor stays in the mission, so the
        // link is cut before the plane goes.
        enemy.plane = nullptr;
    }
}

TEST_F(ObjectsInFlight, ADeadTargetIsDropped)
{
    auto missile = missileEntity(900, 100000, 80);
    TargetActor& enemy = addActor(2, {0.0f, 1000.0f, -20000.0f});
    // A dead part makes the missile drop its target, and the incoming-missile record goes with it.
    enemy.ownPart.alive = false;
    auto o = launch(missile.get(), {0, 1000, 0}, {0.0f, 0.0f, -10.0f}, nullptr);
    o->target = &enemy;
    o->simulate(kRate);
    EXPECT_EQ(o->target, nullptr);
    EXPECT_EQ(enemy.incomingMissile, nullptr);
}

// A guided missile reaching its target posts the hit for the target's own
// handler and stays where it was; a bystander on the way is not touched.
TEST_F(ObjectsInFlight, AGuidedHitIsPostedToTheTarget)
{
    auto missile = missileEntity(900, 100000, 80);
    // The shooter is 200 m behind, a bystander 10 m behind and the enemy 30 m ahead. Both of the
    // last two are within 50 m of the start, but a guided missile with a live target counts only
    // the target.
    TargetActor& shooter = addActor(1, {0, 1000, 200});
    TargetActor& bystander = addActor(3, {0, 1000, 10});
    TargetActor& enemy = addActor(2, {0, 1000, -30});
    struct Posted {
        TKMissionActors* shooter;
        TKMissionActors* target;
        TKSimulatedObject* object;
        TKMission* mission;
    };
    std::vector<Posted> posted;
    // Records each hit message posted. TearDown clears the bus, so the lambda's reference to
    // posted does not outlive the test.
    EventBus::instance()->subscribe([&](const EventMessage& m) {
        if (const auto* hit = dynamic_cast<const MissionEventActorHit*>(&m))
            posted.push_back({hit->shooter, hit->target, hit->object, hit->mission});
    });

    auto o = launch(missile.get(), {0, 1000, 0}, {0.0f, 0.0f, -10.0f}, &shooter);
    o->target = &enemy;
    o->simulate(kRate);
    EXPECT_TRUE(bystander.hits.empty()) << "a guided missile with a live target hits nothing else";
    EXPECT_EQ(enemy.incomingMissile, o.get());
    EXPECT_EQ(o->position, (Vector3{0, 1000, 0})) << "within 50 m of the target: the step ends at the hit";
    EXPECT_TRUE(o->active) << "the target's handler ends it";
    EXPECT_TRUE(enemy.hits.empty()) << "the hit waits for the delivery";
    // The delivery runs the enemy's takeHit and ends the object, as the checks after it show.
    EventBus::instance()->dispatch();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].shooter, &shooter);
    EXPECT_EQ(posted[0].target, &enemy);
    EXPECT_EQ(posted[0].object, o.get());
    EXPECT_EQ(posted[0].mission, mission.get());
    ASSERT_EQ(enemy.hits.size(), 1u) << "delivered to the target alone";
    EXPECT_EQ(enemy.hits[0].object, o.get());
    EXPECT_EQ(enemy.hits[0].shooter, &shooter);
    EXPECT_TRUE(bystander.hits.empty());
    EXPECT_FALSE(o->active);
}

// Without a target the first actor it meets takes the hit: the object ends,
// an explosion follows when the actor lived through it.
TEST_F(ObjectsInFlight, AnUnguidedRocketHitsTheFirstEnemyItMeets)
{
    auto rocket = missileEntity(900, 100000, 20);
    giveExplosion(*rocket, 3);
    TargetActor& shooter = addActor(1, {0, 1000, 200});
    // The wingman 10 m ahead is on the shooter's side and is skipped. The enemy at 20 m is met
    // before the one at 25 m.
    TargetActor& wingman = addActor(1, {0, 1000, -10});
    TargetActor& first = addActor(2, {0, 1000, -20});
    TargetActor& second = addActor(2, {0, 1000, -25});

    auto o = launch(rocket.get(), {0, 1000, 0}, {0.0f, 0.0f, -10.0f}, &shooter);
    o->guided = false;
    o->simulate(kRate);
    EXPECT_TRUE(wingman.hits.empty()) << "its own side is never hit";
    ASSERT_EQ(first.hits.size(), 1u);
    EXPECT_EQ(first.hits[0].object, o.get());
    EXPECT_EQ(first.hits[0].shooter, &shooter);
    EXPECT_TRUE(second.hits.empty()) << "only the first actor";
    EXPECT_FALSE(o->active);
    ASSERT_EQ(mission->explosions.size(), 1u);
    // The explosion uses the weapon's explosion entity and sits where the rocket ended.
    EXPECT_EQ(mission->explosions[0]->entity, rocket->explosion->entity.get());
    EXPECT_EQ(mission->explosions[0]->position, o->position);

    // Now the hit kills. The explosion count stays at one, so a killed actor gets no explosion
    // from the rocket.
    first.killOnHit = true;
    first.hits.clear();
    auto killer = launch(rocket.get(), {0, 1000, 0}, {0.0f, 0.0f, -10.0f}, &shooter);
    killer->simulate(kRate);
    EXPECT_EQ(first.hits.size(), 1u);
    EXPECT_EQ(mission->explosions.size(), 1u) << "a kill makes its own explosion elsewhere";
}

TEST_F(ObjectsInFlight, AnUntargetedRocketFarFromEveryoneFliesOn)
{
    auto rocket = missileEntity(900, 100000, 20);
    // The only actor is 5000 m off, so nothing is in reach over the five steps.
    addActor(2, {0, 1000, -5000});
    auto o = launch(rocket.get(), {0, 1000, 0}, {0.0f, 0.0f, -10.0f}, nullptr);
    o->target = nullptr;
    for (int i = 0; i < 5; ++i) o->simulate(kRate);
    EXPECT_TRUE(o->active);
    EXPECT_LT(o->position.z, -40.0f);
}

// One burning step at 6000 m of a 100 kg missile (thrust 900^2 x 0.5 x 80 /
// 100000 = 324 N) flying 5 m a step = 150 m/s: drag 0.0012673 x 257.6895 x
// 150^2 x 0.001 = 7.3478 N, lift cancels the weight, so it keeps its
// direction and gains (324 - 7.3478) / 100 / 30 = 0.105551 m a step.
TEST_F(ObjectsInFlight, MissileStepMovesAndTurnsTheObject)
{
    const float pi = std::numbers::pi_v<float>;
    const struct {
        Vector3 direction;
        float heading;  // atan2(x, z) - pi/2
        float pitch;    // pi/2 - acos(y)
    } cases[] = {
        {{0.6f, 0.8f, 0.0f}, 0.0f, 0.9272952f},       // 53.13 degrees up
        {{0.0f, 0.0f, 1.0f}, -pi / 2, 0.0f},          // level, along +z
        {{-0.8f, 0.0f, 0.6f}, -2.4980915f, 0.0f},     // atan2(-0.8, 0.6) - pi/2
        {{0.0f, -0.6f, -0.8f}, pi / 2, -0.6435011f},  // diving 36.87 degrees along -z
    };
    for (const auto& c : cases) {
        auto missile = missileEntity(900, 100000, 80);
        const Vector3 start{0, 6000, 0};
        auto o = launch(missile.get(), start, c.direction * 5.0f, nullptr);
        o->mass = 100.0f;
        o->simulate(kRate);
        // 5 m a step plus the 0.105551 gained, along the unchanged direction.
        const float speed = 5.105551f;
        EXPECT_NEAR(o->velocity.x, c.direction.x * speed, 1e-4f);
        EXPECT_NEAR(o->velocity.y, c.direction.y * speed, 1e-4f);
        EXPECT_NEAR(o->velocity.z, c.direction.z * speed, 1e-4f);
        // Heading is compared modulo 2 pi, since atan2(x, z) - pi/2 can fall outside (-pi, pi].
        EXPECT_NEAR(std::remainder(o->heading - c.heading, 2 * pi), 0.0f, 1e-5f) << c.direction.x;
        EXPECT_NEAR(o->pitch, c.pitch, 1e-5f) << c.direction.x;
        EXPECT_EQ(o->previousPosition, start);
        EXPECT_NEAR((o->position - start).length(), speed, 1e-4f);
        // distance adds up the path flown, here one step's length.
        EXPECT_NEAR(o->distance, speed, 1e-4f);
        EXPECT_EQ(missile->worldPosition, o->position) << "the entity knows where its object is";
    }
}

// Past its range the motor is out: no thrust, no new trail, none drawn, and
// it sinks at 2% of gravity while it still steers.
TEST_F(ObjectsInFlight, AMissilePastItsRangeBurnsOut)
{
    // Entity mass 0 means zero thrust, so the speed holds at 20 m a step. The range of 50 is
    // passed on the third step, at 60 m.
    auto missile = missileEntity(900, 50, 0);  // no mass: no thrust, a steady 20 m a step
    auto o = launch(missile.get(), {0, 1000, 0}, {0.0f, 0.0f, -20.0f}, nullptr);
    o->mass = 80.0f;
    o->simulate(kRate);
    o->simulate(kRate);
    EXPECT_FALSE(o->motorOut) << "40 m flown";
    o->simulate(kRate);
    EXPECT_TRUE(o->motorOut) << "past 50 m";
    const size_t trail = o->trail.size();
    // One point per step flown so far; with no shooter there is no gap near the launch point.
    EXPECT_EQ(trail, 3u);
    o->simulate(kRate);
    EXPECT_EQ(o->trail.size(), trail) << "no new points";

    const Vector3 before = o->velocity;
    const auto next = o->computeTrajectory(kRate);
    const float dt = 1.0f / kRate;
    // Burnt out, the missile sinks by 2% of 9.8 m/s^2 over one step: 0.00653 m a step.
    EXPECT_NEAR(next.velocity.y - before.y, -0.02f * 9.8f * dt, 1e-4f);

    RecordedScene scene;
    o->render();
    EXPECT_TRUE(scene.billboards().empty()) << "the trail is no longer drawn";
}

TEST_F(ObjectsInFlight, TheTrailKeepsTwentyPointsNewestFirstAwayFromTheShooter)
{
    auto missile = missileEntity(900, 1000000, 80);
    TargetActor& shooter = addActor(1, {0, 1000, 0});
    auto o = launch(missile.get(), {0, 1000, 0}, {0.0f, 0.0f, -10.0f}, &shooter);
    o->simulate(kRate);
    o->simulate(kRate);
    o->simulate(kRate);
    EXPECT_EQ(o->trail.size(), 0u) << "within 30 m of the shooter";
    // Forty more steps give more than twenty points, and only the newest twenty are kept, the
    // front one equal to the current position.
    for (int i = 0; i < 40; ++i) o->simulate(kRate);
    ASSERT_EQ(o->trail.size(), 20u);
    EXPECT_EQ(o->trail.front(), o->position);
    EXPECT_LT(o->trail[0].z, o->trail[1].z) << "newest first";
}

TEST_F(ObjectsInFlight, AMissileDrawsItsModelAndAFadingTrail)
{
    auto missile = missileEntity(900, 1000000, 80);
    auto o = launch(missile.get(), {0, 1000, 0}, {0.0f, 0.0f, -10.0f}, nullptr);
    // Four steps give four trail points, since there is no shooter to keep clear of.
    for (int i = 0; i < 4; ++i) o->simulate(kRate);
    ASSERT_EQ(o->trail.size(), 4u);
    RecordedScene scene;
    o->render();
    EXPECT_EQ(scene.modelsPlaced(), 1);
    const auto squares = scene.billboards();
    ASSERT_EQ(squares.size(), 4u);
    const GlTexture& puff = *SmokeTextureSet::shared()->puffs.front();
    // Alpha drops by a quarter per point from the newest: 1, 0.75, 0.5 and 0.25 for four points.
    const float alphas[] = {1.0f, 0.75f, 0.5f, 0.25f};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(squares[k]->state.boundTexture, puff.glTexture) << k;
        EXPECT_FLOAT_EQ(squares[k]->vertices[0].a, alphas[k]) << k;
        const Vector3 c = centreOf(*squares[k]);
        // Each puff is centred on its trail point, and they are drawn newest first.
        EXPECT_NEAR(c.z, o->trail[k].z, 1e-3f) << k;
    }
}

TEST_F(ObjectsInFlight, MissileAtTheGroundExplodesAndHitsWhatIsThere)
{
    auto missile = missileEntity(900, 100000, 80);
    giveExplosion(*missile, 2);
    TargetActor& shooter = addActor(1, {0, 1000, 0});
    TargetActor& tank = addActor(2, {0, 0, -8000});
    TargetActor& target = addActor(2, {0, 1000, -90000});
    // Two metres up and falling 5 m a step, so the step ends below the ground, 82000 m short of
    // the target.
    auto o = launch(missile.get(), {0, 2, -8000}, {0.0f, -5.0f, 0.0f}, &shooter);
    o->target = &target;
    o->simulate(kRate);
    EXPECT_FALSE(o->active);
    EXPECT_EQ(target.incomingMissile, nullptr);
    EXPECT_EQ(mission->explosions.size(), 1u);
    // Under the ground beside the tank: the tank is within reach.
    EXPECT_EQ(tank.hits.size(), 1u);
}

TEST_F(ObjectsInFlight, HitTestTable)
{
    auto boxed = std::make_unique<HXEntity>();
    // The box runs from (-100, -5, -10) to (100, 5, 10) around the enemy at x 1000, and its faces
    // count as inside.
    boxed->setBoundingBox({-100.0f, -5.0f, -10.0f, 100.0f, 5.0f, 10.0f});
    TargetActor& shooter = addActor(1, {0, 0, 0});
    TargetActor& friendly = addActor(1, {0, 0, 0});
    TargetActor& enemy = addActor(2, {1000, 0, 0});
    enemy.ownPart.entity = boxed.get();
    TargetActor& bare = addActor(2, {0, 0, 5000});

    // No weapon and no motion: hitTest needs only the position and the shooter.
    auto o = launch<TKSimulatedObject>(nullptr, {}, {}, &shooter);
    const struct {
        const char* what;
        TKMissionActors* actor;
        Vector3 at;
        bool hit;
    } cases[] = {
        {"the shooter", &shooter, {0, 0, 0}, false},
        {"its own side", &friendly, {0, 0, 0}, false},
        {"inside the box", &enemy, {1090, 4, -9}, true},
        {"on the box's corner", &enemy, {1100, 5, 10}, true},
        {"just outside the box, within 50 m", &enemy, {1000, 40, 0}, true},
        {"outside the box, 50 m away", &enemy, {1000, 0, 50}, false},
        {"no box: within 50 m", &bare, {0, 30, 5039}, true},
        {"no box: beyond", &bare, {0, 0, 5051}, false},
        {"nobody", nullptr, {0, 0, 0}, false},
    };
    // Outside a box, a hit needs a point less than 50 m from the part: 40 m above hits, exactly 50
    // m away does not. Without a box, (0, 30, 5039) is sqrt(30^2 + 39^2) = 49.2 m off and hits,
    // while 51 m off misses.
    for (const auto& c : cases) {
        o->position = c.at;
        EXPECT_EQ(o->hitTest(c.actor), c.hit) << c.what;
    }
    // Being destroyed, having a dead part, or having no part each rule an actor out; each is
    // checked alone, from a point that would otherwise hit.
    o->position = {0, 0, 5000};
    bare.destroyed = 1;
    EXPECT_FALSE(o->hitTest(&bare)) << "destroyed";
    bare.destroyed = 0;
    bare.ownPart.alive = false;
    EXPECT_FALSE(o->hitTest(&bare)) << "dead part";
    bare.ownPart.alive = true;
    bare.part = nullptr;
    EXPECT_FALSE(o->hitTest(&bare)) << "no part";
    bare.part = &bare.ownPart;
    // With no shooter there is no side to spare.
    o->shooter = nullptr;
    o->position = {0, 0, 0};
    EXPECT_TRUE(o->hitTest(&friendly)) << "nobody fired it: every side can be hit";
}

// ---- Ballistic objects -----------------------------------------------------

// Velocity in metres a second, 30 steps a second; drag 0.006125 x s^2 x
// 0.001 N against the motion, gravity 9.8 m/s^2, each divided by the mass and
// by 30 for one step:
//   at rest, 1 kg: only gravity, -9.8 / 30 = -0.326667;
//   1000 m/s, 0.1 kg: drag 6.125 N, +6.125 / 0.1 / 30 = +2.041667;
//   (300, 400, 0) = 500 m/s, 250 kg: drag 1.53125 N along -(0.6, 0.8, 0),
//     x: -0.91875 / 7500, y: (-1.225 - 2450) / 7500 = -0.326830;
//   100 m/s, no mass (so 0.2 kg): drag 0.06125 N, +0.06125 / 0.2 / 30 = +0.010208.
TEST_F(ObjectsInFlight, BallisticModel)
{
    // Tracer kind, flown by GunSimulatedObject's ballistic model.
    auto round = ballisticEntity(kEntityTracer);
    const struct {
        Vector3 v;
        float mass;
        Vector3 next;
    } cases[] = {
        {{0, 0, 0}, 1.0f, {0.0f, -0.326667f, 0.0f}},
        {{0, 0, -1000}, 0.1f, {0.0f, -0.326667f, -997.958333f}},
        {{300, 400, 0}, 250.0f, {299.9998775f, 399.673170f, 0.0f}},
        {{0, 0, -100}, 0.0f, {0.0f, -0.326667f, -99.989792f}},
    };
    for (const auto& c : cases) {
        // Velocity in metres a second, 500 m up so that no ground is met.
        auto o = launch<GunSimulatedObject>(round.get(), {0, 500, 0}, c.v, nullptr);
        o->mass = c.mass;
        const auto next = o->computeTrajectory(kRate);
        // computeTrajectory writes 0.2 kg into a round of mass 0, so the object's own mass changes
        // along the way.
        EXPECT_EQ(o->mass, c.mass == 0.0f ? 0.2f : c.mass) << "a massless round weighs 0.2 kg";
        EXPECT_NEAR(next.velocity.x, c.next.x, 1e-4f) << c.v.z;
        EXPECT_NEAR(next.velocity.y, c.next.y, 1e-4f) << c.v.z;
        EXPECT_NEAR(next.velocity.z, c.next.z, 1e-3f) << c.v.z;
        // Metres a second: the step moves a thirtieth of the new velocity.
        EXPECT_NEAR(next.position.y, 500.0f + c.next.y / 30.0f, 1e-3f) << c.v.z;
        EXPECT_NEAR(next.position.z, c.next.z / 30.0f, 1e-3f) << c.v.z;
    }
}

TEST_F(ObjectsInFlight, ABombDroppedFromRestFallsAndMeetsTheGround)
{
    auto bomb = ballisticEntity(kEntityBomb);
    auto o = launch<GunSimulatedObject>(bomb.get(), {0, 100, 0}, {}, nullptr);
    o->mass = 250.0f;
    int steps = 0;
    // The loop stops when the bomb meets the ground, capped at 1000 steps so the test ends even if
    // it never lands.
    while (o->active && steps < 1000) {
        o->simulate(kRate);
        ++steps;
    }
    EXPECT_FALSE(o->active);
    // 100 m at 9.8 m/s^2 (little drag at these speeds): about 4.5 s.
    EXPECT_NEAR(static_cast<float>(steps) / kRate, std::sqrt(200.0f / 9.8f), 0.1f);
    EXPECT_LT(o->position.y, 0.0f);
}

TEST_F(ObjectsInFlight, AGunRoundHitsAtMostOneActor)
{
    auto round = ballisticEntity(kEntityTracer);
    // 600 m/s is 20 m a step. a at 30 m and b at 31 m are both in reach after that step, and a
    // comes first in the mission's list.
    TargetActor& shooter = addActor(1, {0, 500, 100});
    TargetActor& a = addActor(2, {0, 500, -30});
    TargetActor& b = addActor(2, {0, 500, -31});
    auto o = launch<GunSimulatedObject>(round.get(), {0, 500, 0}, {0, 0, -600}, &shooter);
    o->simulate(kRate);
    EXPECT_EQ(a.hits.size() + b.hits.size(), 1u);
    EXPECT_EQ(a.hits.size(), 1u) << "the first in the list";
    EXPECT_FALSE(o->active);
}

TEST_F(ObjectsInFlight, ATracerEndsPastTenTimesItsRange)
{
    // Range 20, so the tracer ends once past 200 m. At 1500 m/s it covers 50 m a step: 150 m after
    // three steps and 250 m after five.
    auto round = ballisticEntity(kEntityTracer, 0, 20);
    auto o = launch<GunSimulatedObject>(round.get(), {0, 5000, 0}, {0, 0, -1500}, nullptr);
    o->simulate(kRate);  // 50 m
    o->simulate(kRate);  // 100 m
    o->simulate(kRate);  // 150 m
    EXPECT_TRUE(o->active);
    o->simulate(kRate);
    o->simulate(kRate);  // 250 m
    EXPECT_FALSE(o->active);

    // The same record with bomb kind flies on; 5000 m up, it meets no ground in five steps.
    auto shell = ballisticEntity(kEntityBomb, 0, 20);
    auto other = launch<GunSimulatedObject>(shell.get(), {0, 5000, 0}, {0, 0, -1500}, nullptr);
    for (int i = 0; i < 5; ++i) other->simulate(kRate);
    EXPECT_TRUE(other->active) << "only tracers end by range";
}

TEST_F(ObjectsInFlight, BombBlastReachesEveryLiveActorWithinItsRadius)
{
    const struct {
        int16_t blast;
        uint32_t kind;
        bool blasts;
    } cases[] = {{6, kEntityBomb, true}, {5, kEntityBomb, false}, {40, kEntityTracer, false}};
    // Blast 6 reaches near, 4 m from the struck point, and blast 5 does not. A tracer with blast
    // 40 makes no blast at all.
    for (const auto& c : cases) {
        auto bomb = ballisticEntity(c.kind, c.blast);
        giveExplosion(*bomb, 1);
        mission->explosions.clear();
        TargetActor& shooter = addActor(1, {0, 900, 0});
        TargetActor& struck = addActor(2, {0, 0, 0});
        TargetActor& near = addActor(1, {0, 0, 4});
        TargetActor& dead = addActor(2, {0, 0, 3});
        dead.ownPart.alive = false;
        TargetActor& far = addActor(2, {0, 0, 100});
        // Falling 30 m/s from 0.1 m up, the first step takes it below the ground onto the struck
        // actor.
        auto o = launch<GunSimulatedObject>(bomb.get(), {0, 0.1f, 0}, {0, -30, 0}, &shooter);
        o->simulate(kRate);
        EXPECT_FALSE(o->active);
        EXPECT_EQ(struck.hits.size(), c.blasts ? 2u : 1u) << c.blast << ": struck, then in the blast";
        EXPECT_EQ(near.hits.size(), c.blasts ? 1u : 0u) << c.blast << ": the blast spares no side";
        EXPECT_TRUE(dead.hits.empty());
        EXPECT_TRUE(far.hits.empty());
        EXPECT_EQ(mission->explosions.size(), 1u);
        // Actors pile up across cases, so each case's are killed at its end to keep them out of
        // the next case's hits and blast.
        for (TKMissionActors* a : mission->actors) a->part->alive = false;
    }
}

TEST_F(ObjectsInFlight, NoExplosionWithoutAnExplosionObject)
{
    auto bomb = ballisticEntity(kEntityBomb, 10);
    // Blast 10 and a landing, but no explosion entity, so the mission gains no explosion.
    auto o = launch<GunSimulatedObject>(bomb.get(), {0, 0.1f, 0}, {0, -30, 0}, nullptr);
    o->simulate(kRate);
    EXPECT_FALSE(o->active);
    EXPECT_TRUE(mission->explosions.empty());
}

// A prediction flies like the real thing and leaves the mission as it was.
TEST_F(ObjectsInFlight, PredictionsTouchNothing)
{
    auto bomb = ballisticEntity(kEntityBomb, 50);
    giveExplosion(*bomb, 1);
    TargetActor& tank = addActor(2, {0, 0, 0});
    // Two identical bombs 60 m above the tank. The copy, flagged as a prediction, is stepped first
    // and must leave no trace.
    auto real = launch<GunSimulatedObject>(bomb.get(), {0, 60, 0}, {0, 0, -2}, nullptr);
    auto copy = launch<GunSimulatedObject>(bomb.get(), {0, 60, 0}, {0, 0, -2}, nullptr);
    copy->prediction = true;
    while (copy->active) copy->simulate(kRate);
    EXPECT_TRUE(tank.hits.empty()) << "it passed within reach of the tank and landed in its blast";
    EXPECT_TRUE(mission->explosions.empty());

    auto ahead = launch<GunSimulatedObject>(bomb.get(), {0, 60, 0}, {0, 0, -2}, nullptr);
    ahead->prediction = true;
    // Steps the prediction until it first goes below the ground and returns that state;
    // previousPosition keeps the step before.
    const auto impact = ahead->predictGroundImpact(kRate);
    EXPECT_LT(impact.position.y, 0.0f);
    EXPECT_GE(ahead->previousPosition.y, 0.0f) << "the step before was above the ground";
    EXPECT_EQ(impact.position, copy->position) << "the prediction lands where the stepped copy did";
    // The tank is moved out of the way, so the real bomb has nothing to hit on its way down.
    tank.ownPart.position = {5000, 0, 0};
    while (real->active) real->simulate(kRate);
    EXPECT_EQ(impact.position, real->position) << "and where the real bomb does";
    EXPECT_EQ(mission->explosions.size(), 1u) << "the real one explodes";

    auto missile = missileEntity(900, 100000, 80);
    // A predicted missile with a target does not claim the target, leaves no trail and does not
    // move its entity's worldPosition.
    auto probe = launch(missile.get(), {0, 500, 0}, {0, 0, -10}, nullptr);
    probe->prediction = true;
    probe->target = &tank;
    for (int i = 0; i < 60; ++i) probe->simulate(kRate);
    EXPECT_EQ(tank.incomingMissile, nullptr);
    EXPECT_TRUE(probe->trail.empty());
    EXPECT_NE(missile->worldPosition, probe->position);
}

TEST_F(ObjectsInFlight, APredictionThatNeverLandsStillEnds)
{
    auto bomb = ballisticEntity(kEntityBomb);
    // 1e30 m up the bomb cannot reach the ground, so predictGroundImpact stops after
    // kMaxPredictionSteps with a point still above it.
    auto o = launch<GunSimulatedObject>(bomb.get(), {0, 1e30f, 0}, {0, 0, 0}, nullptr);
    o->prediction = true;
    const auto at = o->predictGroundImpact(kRate);
    EXPECT_EQ(o->stepCount, GunSimulatedObject::kMaxPredictionSteps);
    EXPECT_GT(at.position.y, 0.0f);
}

TEST_F(ObjectsInFlight, GunRoundsDrawAModelOrATracerStreak)
{
    auto tracer = ballisticEntity(kEntityTracer);
    auto modelled = ballisticEntity(kEntityBomb);
    modelled->vertices.push_back({0, 0, 0});
    RecordedScene scene;
    // A tracer draws one coloured ribbon centred on the round and no model.
    auto streak = launch<GunSimulatedObject>(tracer.get(), {0, 0, -100}, {0, 0, -800}, nullptr);
    streak->render();
    ASSERT_EQ(scene.recorder.batches.size(), 1u);
    const RecordedBatch& ribbon = scene.recorder.batches[0];
    EXPECT_FLOAT_EQ(ribbon.vertices[0].r, 1.0f);
    EXPECT_FLOAT_EQ(ribbon.vertices[0].g, 0.85f);
    EXPECT_FLOAT_EQ(ribbon.vertices[0].b, 0.3f);
    EXPECT_FLOAT_EQ(ribbon.vertices[0].a, 0.9f);
    EXPECT_NEAR(centreOf(ribbon).z, -100.0f, 1e-3f);
    EXPECT_EQ(scene.modelsPlaced(), 0);

    scene.recorder.clearRecording();
    // A bomb-kind record with vertices draws its model instead.
    auto bomb = launch<GunSimulatedObject>(modelled.get(), {0, 0, -100}, {0, 0, -800}, nullptr);
    bomb->render();
    EXPECT_EQ(scene.modelsPlaced(), 1);

    scene.recorder.clearRecording();
    // A tracer at rest has no direction to streak along. The weapon-less round is drawn and
    // stepped once as well.
    auto still = launch<GunSimulatedObject>(tracer.get(), {0, 0, -100}, {0, 0, 0}, nullptr);
    still->render();
    auto none = launch<GunSimulatedObject>(nullptr, {0, 0, -100}, {0, 0, -1}, nullptr);
    none->render();
    none->simulate(kRate);
    EXPECT_TRUE(scene.recorder.batches.empty()) << "no direction, no weapon: nothing to draw";
}

// ---- Decoys ----------------------------------------------------------------

TEST_F(ObjectsInFlight, DecoysStayPutAndVanishAfterFiveSeconds)
{
    const struct {
        int rate;
        int lastActiveStep;
    } cases[] = {{30, 150}, {60, 300}, {5, 25}};
    // Five seconds is 150, 300 and 25 steps at these rates. The loop also counts the step that
    // ends the decoy, hence one more, allowing one either way.
    for (const auto& c : cases) {
        auto flare = framedEntity(3);
        DumbSimulatedObject decoy;
        decoy.weapon = flare.get();
        decoy.position = {10, 20, 30};
        // A decoy's default mass.
        EXPECT_EQ(decoy.mass, 0.2f);
        int step = 0;
        while (decoy.active && step < 1000) {
            decoy.simulate(c.rate);
            ++step;
        }
        EXPECT_NEAR(step, c.lastActiveStep + 1, 1) << c.rate;
        // A decoy never moves from where it was placed.
        EXPECT_EQ(decoy.position, (Vector3{10, 20, 30}));
    }
}

TEST_F(ObjectsInFlight, DecoyFramesChangeEveryThirteenDraws)
{
    auto flare = framedEntity(2);
    DumbSimulatedObject decoy;
    decoy.weapon = flare.get();
    decoy.position = {0, 0, -50};
    RecordedScene scene;
    std::vector<uint32_t> bound;
    // Thirty draws, each with its own recording, keeping the texture bound each time.
    for (int i = 0; i < 30; ++i) {
        scene.recorder.clearRecording();
        decoy.render();
        const auto squares = scene.billboards();
        ASSERT_EQ(squares.size(), 1u);
        bound.push_back(squares[0]->state.boundTexture);
    }
    const uint32_t first = flare->animationFrames[0]->glTexture;
    const uint32_t second = flare->animationFrames[1]->glTexture;
    for (int i = 0; i < 30; ++i) {
        // Draws 1-12 show frame 0, 13-25 frame 1, 26- frame 0 again.
        const uint32_t expected = (i < 12 || i >= 25) ? first : second;
        EXPECT_EQ(bound[static_cast<size_t>(i)], expected) << i;
    }

    auto bare = std::make_unique<HXEntity>();
    DumbSimulatedObject empty;
    empty.weapon = bare.get();
    scene.recorder.clearRecording();
    // Thirty draws of an entity with no frames.
    for (int i = 0; i < 30; ++i) empty.render();
    EXPECT_TRUE(scene.recorder.batches.empty()) << "a decoy object without frames draws nothing";
}

// ---- Ejection --------------------------------------------------------------

// The rocket pushes 50 m/s^2 at first and 10 m/s^2 less each second, so
// step k (at 30 a second) climbs by (50 - k/3 - 9.8) / 30 until it is spent
// after 150 steps:
//   step 0: 40.2 / 30 = 1.34 m/s;
//   steps 0 to 149: (150 x 40.2 - (149 x 150 / 2) / 3) / 30 = (6030 - 3725) / 30 = 76.8333 m/s;
//   50 steps later, gravity alone: 76.8333 - 50 x 9.8 / 30 = 60.5 m/s.
TEST_F(ObjectsInFlight, TheSeatClimbsWhileItsRocketLasts)
{
    EjectionSeatSimulatedObject seat;
    seat.position = {0, 1000, 0};
    // Only the vertical speed should change under rocket and gravity; x and z are checked
    // unchanged afterwards.
    seat.velocity = {12, 0, -7};
    seat.simulate(kRate);
    EXPECT_NEAR(seat.velocity.y, 1.34f, 1e-4f);
    // After one step the rocket has lost 10 / 30 of its 50 m/s^2.
    EXPECT_NEAR(seat.rocketAcceleration, 50.0f - 1.0f / 3.0f, 1e-4f);
    for (int i = 1; i < 150; ++i) seat.simulate(kRate);
    EXPECT_NEAR(seat.velocity.y, 76.8333f, 2e-3f);
    for (int i = 0; i < 50; ++i) seat.simulate(kRate);
    EXPECT_NEAR(seat.velocity.y, 60.5f, 2e-3f);
    EXPECT_EQ(seat.rocketAcceleration, 0.0f) << "gone after five seconds";
    EXPECT_EQ(seat.velocity.x, 12.0f);
    EXPECT_EQ(seat.velocity.z, -7.0f);
    EXPECT_TRUE(seat.active);
    EXPECT_EQ(seat.mass, 150.0f);

    // The seat then falls below the ground, which ends it; 10000 steps bound the loop.
    int steps = 0;
    while (seat.active && steps < 10000) {
        seat.simulate(kRate);
        ++steps;
    }
    EXPECT_FALSE(seat.active) << "back under the ground";
    EXPECT_LT(seat.position.y, 0.0f);
}

TEST_F(ObjectsInFlight, ThePilotFallsAtATenthOfGravityFromRest)
{
    EjectedPilotSimulatedObject pilot;
    // A pilot's default mass.
    EXPECT_EQ(pilot.mass, 20.0f);
    pilot.position = {0, 10, 0};
    // 60 steps is 2 s at 30 a second. From rest at 0.98 m/s^2 that gives -1.96 m/s and a drop of
    // 1.96 m.
    for (int i = 1; i <= 60; ++i) pilot.simulate(kRate);
    EXPECT_NEAR(pilot.velocity.y, -0.98f * 2.0f, 1e-4f);
    EXPECT_NEAR(pilot.position.y, 10.0f - 0.5f * 0.98f * 4.0f, 0.05f);
    // With the mission attached, the fall runs on until the pilot ends, bounded at 100000 steps.
    pilot.mission = mission.get();
    int steps = 0;
    while (pilot.active && steps < 100000) {
        pilot.simulate(kRate);
        ++steps;
    }
    EXPECT_FALSE(pilot.active);
}

// The seat, pilot and parachute objects come from the archives; without them
// nothing of theirs is drawn.
TEST_F(ObjectsInFlight, EjectionObjectsReadTheirFilesAndDrawWhatTheyHave)
{
    RecordedScene scene;
    {
        // No archive is mounted, so every entity stays null and drawing places no model.
        EjectionSeatSimulatedObject seat;
        EjectedPilotSimulatedObject pilot;
        EXPECT_EQ(seat.seatEntity, nullptr);
        EXPECT_EQ(pilot.parachuteEntity, nullptr);
        seat.velocity.y = 5.0f;
        seat.render();
        pilot.render();
        EXPECT_EQ(scene.modelsPlaced(), 0);
    }

    TempDir dir;
    TreWriter tre;
    // A small cube object file, stored under all three paths.
    const auto cube = objfile::realFile(objfile::polyAppr(objfile::cubePoly(3)));
    tre.file(EjectionSeatSimulatedObject::kSeatPath, cube)
        .file(EjectionSeatSimulatedObject::kPilotPath, cube)
        .file(EjectedPilotSimulatedObject::kChutePath, cube);
    // Mounted before the objects are built, since each reads its files when constructed.
    objfile::mountObjectArchive(dir, tre);
    EjectionSeatSimulatedObject seat;
    EjectedPilotSimulatedObject pilot;
    ASSERT_NE(seat.seatEntity, nullptr);
    ASSERT_NE(seat.pilotInSeatEntity, nullptr);
    ASSERT_NE(pilot.parachuteEntity, nullptr);
    EXPECT_EQ(seat.seatEntity->name, EjectionSeatSimulatedObject::kSeatPath);

    const struct {
        float climb;
        int models;
    } cases[] = {{5.0f, 2}, {0.0f, 1}, {-3.0f, 1}};
    // While climbing (velocity.y > 0) the seat draws itself and the pilot in it; level or falling,
    // it draws the seat alone.
    for (const auto& c : cases) {
        scene.recorder.clearRecording();
        seat.velocity.y = c.climb;
        seat.render();
        EXPECT_EQ(scene.modelsPlaced(), c.models) << "the pilot sits in the seat only while it climbs";
    }
    scene.recorder.clearRecording();
    pilot.render();
    EXPECT_EQ(scene.modelsPlaced(), 1);
}

// ---- Explosion -------------------------------------------------------------

// The first frame shows for 6 calls and each later one for 7: n frames end
// on call 7n, which draws nothing.
TEST(ExplosionEffect, FramesAndLifetime)
{
    RecordedScene scene;
    // 0, 1 and 3 frames; with no frames the explosion is done on its first call.
    for (size_t n : {size_t{0}, size_t{1}, size_t{3}}) {
        auto boom = framedEntity(n);
        Explosion e(boom.get(), {0, 0, -300});
        EXPECT_FALSE(e.done);
        std::vector<uint32_t> shown;
        int calls = 0;
        while (!e.done && calls < 100) {
            scene.recorder.clearRecording();
            e.animate();
            ++calls;
            const auto squares = scene.billboards();
            if (e.done) {
                EXPECT_TRUE(squares.empty());
                break;
            }
            ASSERT_EQ(squares.size(), 1u);
            EXPECT_NEAR(centreOf(*squares[0]).z, -300.0f, 1e-3f);
            shown.push_back(squares[0]->state.boundTexture);
        }
        const int frames = static_cast<int>(n);
        // n frames end on call 7n: one frame at call 7, three at call 21.
        EXPECT_EQ(calls, n == 0 ? 1 : 7 * frames) << n;
        for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
            // Shown draws 0 to 5 use frame 0. After that, (i + 1) / 7 gives frame 1 for draws 6 to
            // 12 and frame 2 for draws 13 to 19.
            const size_t frame = i < 6 ? 0 : static_cast<size_t>((i + 1) / 7);
            EXPECT_EQ(shown[static_cast<size_t>(i)], boom->animationFrames[frame]->glTexture) << n << " call " << i;
        }
        // Once done, further calls do nothing.
        scene.recorder.clearRecording();
        e.animate();
        EXPECT_TRUE(scene.recorder.batches.empty());
    }
}

TEST(ExplosionEffect, WithoutAnEntityItIsDoneAtOnce)
{
    RecordedScene scene;
    // With a null entity the explosion is done at construction, its frame stays 0 and it draws
    // nothing.
    Explosion e(nullptr, {1, 2, 3});
    EXPECT_TRUE(e.done);
    e.animate();
    EXPECT_TRUE(scene.recorder.batches.empty());
    EXPECT_EQ(e.frame, 0);
}

TEST(ExplosionEffect, BillboardSizeIsFifty)
{
    RecordedScene scene;
    auto boom = framedEntity(1);
    Explosion e(boom.get(), {0, 0, -300});
    e.animate();
    const auto squares = scene.billboards();
    ASSERT_EQ(squares.size(), 1u);
    const auto& v = squares[0]->vertices;
    const Vector3 a{v[0].x, v[0].y, v[0].z};
    const Vector3 b{v[1].x, v[1].y, v[1].z};
    // One edge of the square, from its first vertex to its second, is 50 long.
    EXPECT_NEAR((b - a).length(), 50.0f, 1e-3f);
}

// ---- The mission's side ----------------------------------------------------

TEST_F(ObjectsInFlight, TheMissionForgetsAnObjectAndNotesGuidedLaunches)
{
    auto missile = missileEntity(900, 100000, 80);
    TargetActor& a = addActor(2, {});
    TargetActor& b = addActor(2, {});
    auto o = launch(missile.get(), {}, {}, nullptr);
    auto other = launch(missile.get(), {}, {}, nullptr);
    // Each actor records a different incoming missile, so forgetting o clears only a's record.
    a.incomingMissile = o.get();
    b.incomingMissile = other.get();
    mission->forgetSimulatedObject(o.get());
    EXPECT_EQ(a.incomingMissile, nullptr);
    EXPECT_EQ(b.incomingMissile, other.get());
    // A null object is accepted.
    mission->forgetSimulatedObject(nullptr);

    // The launch flag follows byte7 of the weapon record: 0 leaves the flag at 0, and 1 sets it.
    mission->noteWeaponLaunch(o.get());
    EXPECT_EQ(mission->launchFlag, 0);
    missile->weaponData->byte7 = 1;
    mission->noteWeaponLaunch(o.get());
    EXPECT_EQ(mission->launchFlag, 1);
    mission->noteWeaponLaunch(nullptr);
}

// ---- Bad data --------------------------------------------------------------

// Weapon records at the ends of their ranges fly, hit and draw without a
// crash, and what still flies stays finite.
TEST_F(ObjectsInFlight, ExtremeWeaponRecordsNeverBreakTheFlight)
{
    // Every combination of extreme top speed, range and mass with five kinds gives 625 records,
    // each flown under both models. word2 cycles through the shorts, every third record gets an
    // explosion of 0 or 1 frames, and every fifth loses its weapon record.
    const int32_t ints[] = {INT32_MIN, -1, 0, 1, INT32_MAX};
    const int16_t shorts[] = {INT16_MIN, 0, 6, INT16_MAX};
    const uint32_t kinds[] = {kEntityNone, kEntityMissile, kEntityBomb, kEntityTracer, 255};
    TargetActor& shooter = addActor(1, {0, 500, 100});
    addActor(2, {0, 500, -300});
    addActor(2, {0, 0, -600});
    RecordedScene scene;
    int flown = 0;
    for (int32_t speed : ints)
        for (int32_t range : ints)
            for (int32_t mass : ints)
                for (uint32_t kind : kinds) {
                    auto weapon = missileEntity(speed, range, mass, static_cast<uint8_t>(kind % 3));
                    weapon->kind = kind;
                    weapon->weaponData->word2 = shorts[static_cast<size_t>(flown) % 4];
                    if (flown % 3 == 0) giveExplosion(*weapon, static_cast<size_t>(flown % 2));
                    if (flown % 5 == 0) weapon->weaponData.reset();
                    std::vector<std::unique_ptr<TKSimulatedObject>> objects;
                    objects.push_back(launch(weapon.get(), {0, 500, 0}, {0, 0, -10}, &shooter));
                    objects.push_back(launch<GunSimulatedObject>(weapon.get(), {0, 500, 0}, {0, 0, -300}, &shooter));
                    for (auto& o : objects) {
                        o->mass = static_cast<float>(mass);
                        // actors[1] is the first enemy, 300 m ahead of the launch point.
                        o->target = mission->actors[1];
                        for (int step = 0; step < 60 && o->active; ++step) {
                            o->simulate(kRate);
                            o->render();
                            if (!o->active) break;
                            // Finiteness is checked only for objects that are still active.
                            ASSERT_TRUE(std::isfinite(o->position.x) && std::isfinite(o->position.y) &&
                                        std::isfinite(o->position.z))
                                << speed << " " << range << " " << mass << " " << kind;
                        }
                    }
                    // Explosions are drawn once and dropped, and incoming-missile records are
                    // cleared, so that nothing refers to this record's objects once they go out of
                    // scope.
                    for (auto& e : mission->explosions) e->animate();
                    mission->explosions.clear();
                    for (TKMissionActors* a : mission->actors) a->incomingMissile = nullptr;
                    ++flown;
                }
    EXPECT_EQ(flown, 5 * 5 * 5 * 5);
}

TEST_F(ObjectsInFlight, ANegativeTopSpeedStopsTheMissileRatherThanTurningIt)
{
    auto missile = missileEntity(-900, 1000, 80);
    // With a top speed of -900 the next velocity comes out zero, not reversed.
    auto o = launch(missile.get(), {0, 500, 0}, {0, 0, -10}, nullptr);
    const auto next = o->computeTrajectory(kRate);
    EXPECT_EQ(next.velocity, Vector3{});
}

// Damaged ejection object files give what the reader makes of them.
TEST_F(ObjectsInFlight, DamagedEjectionFilesAreReadWithoutHarm)
{
    const auto cube = objfile::realFile(objfile::polyAppr(objfile::cubePoly(3)));
    // The cube file cut to 0 bytes, 5 bytes, half its size, and all but one of its bytes.
    for (size_t cut : {size_t{0}, size_t{5}, cube.size() / 2, cube.size() - 1}) {
        TempDir dir;
        TreWriter tre;
        const std::vector<uint8_t> part(cube.begin(), cube.begin() + static_cast<std::ptrdiff_t>(cut));
        tre.file(EjectionSeatSimulatedObject::kSeatPath, part)
            .file(EjectionSeatSimulatedObject::kPilotPath, part)
            .file(EjectedPilotSimulatedObject::kChutePath, part);
        objfile::mountObjectArchive(dir, tre);
        RecordedScene scene;
        EjectionSeatSimulatedObject seat;
        EjectedPilotSimulatedObject pilot;
        seat.position = pilot.position = {0, 100, 0};
        seat.velocity.y = 1.0f;
        seat.render();
        pilot.render();
        seat.simulate(kRate);
        pilot.simulate(kRate);
        // Whatever the reader makes of the cut files, both objects draw, step once and stay
        // active.
        EXPECT_TRUE(seat.active && pilot.active) << cut;
    }
}

}  // namespace TKSimulatedObject_test
