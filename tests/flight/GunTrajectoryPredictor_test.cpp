#include <gtest/gtest.h>

#include "engine/EventBus.h"
#include "flight/GunSimulatedObject.h"
#include "flight/GunTrajectoryPredictor.h"
#include "flight/TKJetpPlane.h"
#include "flight/TKSimulatedObject.h"
#include "formats/EntityRecords.h"
#include "formats/HXEntity.h"
#include "mission/TKMissionActors.h"
#include "support/WeaponRig.h"

#include <cmath>

using namespace vftest;

namespace {

std::unique_ptr<HXEntity> weaponOfKind(uint32_t kind, int16_t hitRadius = 5)
{
    // A long range: tracers end at ten times it.
    return weaponEntity({.id = 1, .range = 100000, .hitRadius = hitRadius, .kind = kind, .mass = 1});
}

Vector3 unit(const Vector3& v)
{
    return v * (1.0f / v.length());
}

void expectNear(const Vector3& got, const Vector3& want, const char* what, float tolerance = 1e-5f)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

class PredictorTest : public ::testing::Test {
protected:
    void TearDown() override { EventBus::instance()->clear(); }
    GunTrajectoryPredictor predictor;
    // High above the flat ground of a missing terrain.
    const Vector3 start{0.0f, 1000.0f, 0.0f};
    const Vector3 launch{0.0f, 0.0f, -300.0f};
};

} // namespace

// A new predictor has no confidence yet: a bomb still falling after the 120
// ticks (1000 m up, it drops some 80 m in those 4 s) does not rate, so the
// quality stays where a new predictor holds it, at 0. Its probe stays until
// the next prediction.
TEST_F(PredictorTest, ANewPredictorHasNoConfidenceUntilABombLands)
{
    auto bomb = weaponOfKind(kEntityBomb);
    TargetActor target({0.0f, 0.0f, -1200.0f}, 2);
    const Vector3 d = predictor.predict(bomb.get(), nullptr, target.actor.get(), start, launch, nullptr);
    expectNear(d, {0.0f, 0.0f, -1.0f}, "a wide miss: the launch direction");
    EXPECT_EQ(predictor.path.size(), 121u) << "the start and 120 ticks";
    EXPECT_EQ(predictor.quality, 0.0f);
    ASSERT_NE(predictor.probe, nullptr);
    EXPECT_TRUE(predictor.probe->active) << "still in the air";
}

TEST_F(PredictorTest, WithoutTargetTheLaunchDirectionAfterAFullFlight)
{
    auto tracer = weaponOfKind(kEntityTracer);
    predictor.quality = 0.3f;
    const Vector3 d = predictor.predict(tracer.get(), nullptr, nullptr, start, launch, nullptr);
    expectNear(d, {0.0f, 0.0f, -1.0f}, "the launch direction");
    EXPECT_EQ(predictor.quality, 0.3f) << "no target: quality unchanged";
    ASSERT_EQ(predictor.path.size(), 121u) << "the start and 120 ticks";
    EXPECT_EQ(predictor.path[0], start);
    // One ballistic tick at 30 a second, by hand: drag 0.006125 * 300^2 *
    // 0.001 = 0.55125 N against the motion, gravity 9.8 N on 1 kg;
    // v' = (0, -9.8/30, -300 + 0.55125/30), p' = start + v'/30.
    expectNear(predictor.path[1], {0.0f, 1000.0f - 9.8f / 900.0f, -(300.0f - 0.55125f / 30.0f) / 30.0f},
               "first tick", 1e-4f);
    // It falls all the way: 120 ticks under gravity.
    EXPECT_LT(predictor.path.back().y, 1000.0f - 0.5f * 9.8f * 3.9f * 3.9f);
}

TEST_F(PredictorTest, ProbeIsAPredictionCopy)
{
    TargetActor target({0.0f, 1000.0f, -500.0f}, 2);
    TKMissionActors shooter;
    struct Case {
        uint32_t kind;
        bool ballistic;
    };
    for (const Case& c : {Case{kEntityBomb, true}, Case{kEntityTracer, true}, Case{kEntityMissile, false},
                          Case{kEntityNone, false}}) {
        auto weapon = weaponOfKind(c.kind);
        predictor.predict(weapon.get(), &shooter, target.actor.get(), start, {0.0f, 0.0f, -0.5f}, nullptr);
        ASSERT_NE(predictor.probe, nullptr);
        const TKSimulatedObject& p = *predictor.probe;
        EXPECT_EQ(dynamic_cast<const GunSimulatedObject*>(&p) != nullptr, c.ballistic) << c.kind;
        EXPECT_TRUE(p.prediction);
        EXPECT_EQ(p.weapon, weapon.get());
        EXPECT_EQ(p.shooter, &shooter);
        EXPECT_EQ(p.mass, 1.0f);
    }
    EXPECT_EQ(target.actor->incomingMissile, nullptr) << "nobody is warned of a copy";
}

namespace {

// The path a weapon flies without a target, to place targets on it.
std::vector<Vector3> pathOf(HXEntity* weapon, const Vector3& start, const Vector3& velocity,
                            TKMissionActors* shooter = nullptr)
{
    GunTrajectoryPredictor free;
    free.predict(weapon, shooter, nullptr, start, velocity, nullptr);
    return free.path;
}

} // namespace

TEST_F(PredictorTest, NearMissTurnsTowardTheTarget)
{
    // The target sits 20 m to the side of the 50th point of the path, so the
    // copy passes it at 20 m and the direction turns by (1 - 20/50) * factor
    // toward +x. The missile flies slowly (under 1 m a tick it does not
    // steer) and is shot by the target's own side (which it cannot hit), so
    // its path is a straight line.
    struct Case {
        const char* what;
        uint32_t kind;
        Vector3 velocity;
        float factor;
        bool qualityFromMiss;
    };
    const std::vector<Case> cases = {
        {"missile", kEntityMissile, {0.0f, 0.0f, -0.9f}, 0.1f, true},
        {"tracer", kEntityTracer, launch, 0.05f, true},
        {"bomb", kEntityBomb, launch, 0.02f, false},
    };
    for (const Case& c : cases) {
        auto weapon = weaponOfKind(c.kind);
        TKMissionActors sameSide;
        const std::vector<Vector3> path = pathOf(weapon.get(), start, c.velocity, &sameSide);
        ASSERT_EQ(path.size(), 121u) << c.what;
        TargetActor target(path[50] + Vector3{20.0f, 0.0f, 0.0f}, 2);
        predictor.quality = 0.25f;
        const Vector3 d = predictor.predict(weapon.get(), &sameSide, target.actor.get(), start, c.velocity, nullptr);
        expectNear(d, unit(unit(c.velocity) + Vector3{0.6f * c.factor, 0.0f, 0.0f}), c.what);
        EXPECT_NEAR(predictor.quality, c.qualityFromMiss ? 0.6f : 0.25f, 1e-4f) << c.what;
        EXPECT_EQ(predictor.path, path) << c.what << ": a miss flies the whole way";
    }
}

TEST_F(PredictorTest, HitOrWideMissKeepsTheLaunchDirection)
{
    struct Case {
        const char* what;
        uint32_t kind;
        int pathPoint;
        Vector3 offset;
        size_t pathPoints;
        float quality;
    };
    const std::vector<Case> cases = {
        {"hit on the first tick", kEntityTracer, 1, {2.0f, 0.0f, 0.0f}, 2, 0.9f},
        {"hit later", kEntityTracer, 40, {0.0f, 3.0f, 0.0f}, 41, 0.9f},
        {"a bomb's hit keeps its quality", kEntityBomb, 1, {2.0f, 0.0f, 0.0f}, 2, 0.25f},
        {"a miss of 50 m is not corrected", kEntityTracer, 60, {50.0f, 0.0f, 0.0f}, 121, 0.0f},
        {"a wide miss", kEntityTracer, 60, {0.0f, 300.0f, 0.0f}, 121, 0.0f},
    };
    for (const Case& c : cases) {
        auto weapon = weaponOfKind(c.kind);
        const std::vector<Vector3> path = pathOf(weapon.get(), start, launch);
        TargetActor target(path[c.pathPoint] + c.offset, 2);
        predictor.quality = 0.25f;
        const Vector3 d = predictor.predict(weapon.get(), nullptr, target.actor.get(), start, launch, nullptr);
        expectNear(d, {0.0f, 0.0f, -1.0f}, c.what);
        EXPECT_NEAR(predictor.quality, c.quality, 1e-4f) << c.what;
        EXPECT_EQ(predictor.path.size(), c.pathPoints) << c.what;
    }
}

TEST_F(PredictorTest, BombEndingOnTheFirstTickRatesItsImpactPoint)
{
    // 0.5 m above the ground, falling 10 m a tick: below it after one tick,
    // before it is measured against the target (so no correction).
    const Vector3 low{0.0f, 0.5f, 0.0f};
    const Vector3 down{0.0f, -300.0f, 0.0f};
    auto bomb = weaponOfKind(kEntityBomb, 20);
    const std::vector<Vector3> path = pathOf(bomb.get(), low, down);
    ASSERT_EQ(path.size(), 2u);
    struct Case {
        float targetX;
        float quality;  // 1 - distance / (20 * 1.5)
    };
    for (const Case& c : {Case{15.0f, 0.5f}, Case{0.0f, 1.0f}, Case{45.0f, 0.0f}}) {
        TargetActor target(path[1] + Vector3{c.targetX, 0.0f, 0.0f}, 2);
        const Vector3 d = predictor.predict(bomb.get(), nullptr, target.actor.get(), low, down, nullptr);
        EXPECT_EQ(predictor.path.size(), 2u);
        EXPECT_NEAR(predictor.quality, c.quality, 1e-4f) << c.targetX;
        expectNear(d, {0.0f, -1.0f, 0.0f}, "uncorrected");
    }
    // Without a hit radius only a landing on the point rates.
    auto pointBomb = weaponOfKind(kEntityBomb, 0);
    TargetActor off(path[1] + Vector3{1.0f, 0.0f, 0.0f}, 2);
    predictor.predict(pointBomb.get(), nullptr, off.actor.get(), low, down, nullptr);
    EXPECT_EQ(predictor.quality, 0.0f);
}

TEST_F(PredictorTest, PassingThroughTheTargetPointWithoutHitRadius)
{
    auto weapon = weaponOfKind(kEntityTracer, 0);
    const std::vector<Vector3> path = pathOf(weapon.get(), start, launch);
    TargetActor target(path[10], 2);
    const Vector3 d = predictor.predict(weapon.get(), nullptr, target.actor.get(), start, launch, nullptr);
    expectNear(d, {0.0f, 0.0f, -1.0f}, "no way to turn, no NaN");
    EXPECT_EQ(predictor.quality, 1.0f);
}

TEST_F(PredictorTest, AFlyingTargetIsWhereItsPlaneIs)
{
    auto weapon = weaponOfKind(kEntityTracer);
    const std::vector<Vector3> path = pathOf(weapon.get(), start, launch);
    TargetActor target(path[50] + Vector3{500.0f, 0.0f, 0.0f});
    target.fly({}).position = path[50] + Vector3{20.0f, 0.0f, 0.0f};
    const Vector3 d = predictor.predict(weapon.get(), nullptr, target.actor.get(), start, launch, nullptr);
    expectNear(d, unit(Vector3{0.6f * 0.05f, 0.0f, -1.0f}), "20 m off the plane, not 500 off its part");
}

TEST_F(PredictorTest, OddInputsDoNotBreakIt)
{
    TargetActor target({0.0f, 1000.0f, -500.0f}, 2);
    EXPECT_EQ(predictor.predict(nullptr, nullptr, target.actor.get(), start, {}, nullptr), Vector3{});
    TargetActor nowhere({}, 2);
    nowhere.actor->part = nullptr;
    auto weapon = weaponOfKind(kEntityTracer);
    predictor.quality = 0.4f;
    expectNear(predictor.predict(weapon.get(), nullptr, nowhere.actor.get(), start, launch, nullptr),
               {0.0f, 0.0f, -1.0f}, "a target that is nowhere counts as none");
    EXPECT_EQ(predictor.quality, 0.4f);
}
