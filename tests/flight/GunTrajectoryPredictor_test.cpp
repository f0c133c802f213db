#include <gtest/gtest.h>

#include "engine/EventBus.h"
#include "flight/GunTrajectoryPredictor.h"
#include "flight/StoreLauncher.h"
#include "flight/TKJetpPlane.h"
#include "formats/EntityRecords.h"
#include "formats/HXEntity.h"
#include "mission/TKMissionActors.h"
#include "support/WeaponRig.h"

#include <cmath>

using namespace vftest;

namespace {

std::unique_ptr<HXEntity> weaponOfKind(uint32_t kind, int16_t hitRadius = 5)
{
    return weaponEntity({.id = 1, .hitRadius = hitRadius, .kind = kind, .mass = 42});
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
    // Flies 10 m a tick along -z from the origin.
    const Vector3 start{0.0f, 0.0f, 0.0f};
    const Vector3 launch{0.0f, 0.0f, -300.0f};
};

} // namespace

TEST_F(PredictorTest, StartsEmpty)
{
    EXPECT_TRUE(predictor.path.empty());
    EXPECT_EQ(predictor.maxSteps, 120);
    EXPECT_EQ(predictor.probe, nullptr);
    EXPECT_EQ(predictor.quality, 0.0f);
}

TEST_F(PredictorTest, WithoutTargetTheLaunchDirectionAfterAFullFlight)
{
    LaunchRecorder recorder;
    auto weapon = weaponOfKind(kEntityMissile);
    predictor.quality = 0.3f;
    const Vector3 d = predictor.predict(weapon.get(), nullptr, nullptr, start, launch, nullptr);
    expectNear(d, {0.0f, 0.0f, -1.0f}, "the launch direction");
    EXPECT_EQ(predictor.quality, 0.3f) << "no target: quality unchanged";
    ASSERT_EQ(predictor.path.size(), 121u) << "the start and 120 ticks";
    EXPECT_EQ(predictor.path[0], start);
    expectNear(predictor.path[1], {0.0f, 0.0f, -10.0f}, "one tick at 30 a second");
    expectNear(predictor.path.back(), {0.0f, 0.0f, -1200.0f}, "120 ticks", 1e-3f);
}

TEST_F(PredictorTest, NearMissTurnsTowardTheTarget)
{
    // The straight path passes 20 m from the target, level with it at tick
    // 50: the direction turns by (1 - 20/50) * factor toward +x.
    struct Case {
        const char* what;
        uint32_t kind;
        float factor;
        bool qualityFromMiss;
    };
    const std::vector<Case> cases = {
        {"missile", kEntityMissile, 0.1f, true},
        {"tracer", kEntityTracer, 0.05f, true},
        {"bomb", kEntityBomb, 0.02f, false},
    };
    for (const Case& c : cases) {
        LaunchRecorder recorder;
        TargetActor target({20.0f, 0.0f, -500.0f}, 2);
        auto weapon = weaponOfKind(c.kind);
        predictor.quality = 0.25f;
        const Vector3 d = predictor.predict(weapon.get(), nullptr, target.actor.get(), start, launch, nullptr);
        expectNear(d, unit(Vector3{0.6f * c.factor, 0.0f, -1.0f}), c.what);
        EXPECT_NEAR(predictor.quality, c.qualityFromMiss ? 0.6f : 0.25f, 1e-5f) << c.what;
        EXPECT_EQ(predictor.path.size(), 121u) << c.what << ": a miss flies the whole way";
    }
}

TEST_F(PredictorTest, HitOrWideMissKeepsTheLaunchDirection)
{
    struct Case {
        const char* what;
        uint32_t kind;
        Vector3 target;
        size_t pathPoints;
        float quality;
    };
    const std::vector<Case> cases = {
        {"hit on the first tick", kEntityMissile, {0.0f, 0.0f, -12.0f}, 2, 0.9f},
        {"hit later", kEntityTracer, {3.0f, 0.0f, -400.0f}, 41, 0.9f},
        {"a bomb's hit keeps its quality", kEntityBomb, {0.0f, 0.0f, -12.0f}, 2, 0.25f},
        {"a miss of 50 m is not corrected", kEntityMissile, {50.0f, 0.0f, -500.0f}, 121, 0.0f},
        {"a wide miss", kEntityMissile, {0.0f, 300.0f, -500.0f}, 121, 0.0f},
    };
    for (const Case& c : cases) {
        LaunchRecorder recorder;
        TargetActor target(c.target, 2);
        auto weapon = weaponOfKind(c.kind);
        predictor.quality = 0.25f;
        const Vector3 d = predictor.predict(weapon.get(), nullptr, target.actor.get(), start, launch, nullptr);
        expectNear(d, {0.0f, 0.0f, -1.0f}, c.what);
        EXPECT_NEAR(predictor.quality, c.quality, 1e-5f) << c.what;
        EXPECT_EQ(predictor.path.size(), c.pathPoints) << c.what;
    }
}

TEST_F(PredictorTest, BombEndingOnTheFirstTickRatesItsImpactPoint)
{
    StoreLauncher::install({}, {}, [](const StoreLaunch& l) -> std::unique_ptr<TrajectoryProbe> {
        return std::make_unique<StraightProbe>(l.position, l.velocity, -1.0f);
    });
    // Falls 10 m on the first tick and is below the ground at -1.
    const Vector3 down{0.0f, -300.0f, 0.0f};
    auto bomb = weaponOfKind(kEntityBomb, 20);
    struct Case {
        float targetX;
        float quality;  // 1 - distance / (20 * 1.5)
    };
    for (const Case& c : {Case{15.0f, 0.5f}, Case{0.0f, 1.0f}, Case{45.0f, 0.0f}}) {
        TargetActor target({c.targetX, -10.0f, 0.0f}, 2);
        const Vector3 d = predictor.predict(bomb.get(), nullptr, target.actor.get(), start, down, nullptr);
        EXPECT_EQ(predictor.path.size(), 2u);
        EXPECT_NEAR(predictor.quality, c.quality, 1e-5f) << c.targetX;
        // It ended before it could be measured against the target: no
        // closest pass, so no correction.
        expectNear(d, {0.0f, -1.0f, 0.0f}, "uncorrected");
    }
    // Without a hit radius only a landing on the point rates.
    auto pointBomb = weaponOfKind(kEntityBomb, 0);
    TargetActor off({1.0f, -10.0f, 0.0f}, 2);
    predictor.predict(pointBomb.get(), nullptr, off.actor.get(), start, down, nullptr);
    EXPECT_EQ(predictor.quality, 0.0f);
    StoreLauncher::install({}, {}, {});
}

TEST_F(PredictorTest, PassingThroughTheTargetPointWithoutHitRadius)
{
    LaunchRecorder recorder;
    auto weapon = weaponOfKind(kEntityMissile, 0);
    // Put the target exactly on the tenth point of the path.
    predictor.predict(weapon.get(), nullptr, nullptr, start, launch, nullptr);
    TargetActor target(predictor.path[10], 2);
    const Vector3 d = predictor.predict(weapon.get(), nullptr, target.actor.get(), start, launch, nullptr);
    expectNear(d, {0.0f, 0.0f, -1.0f}, "no way to turn, no NaN");
    EXPECT_EQ(predictor.quality, 1.0f);
}

TEST_F(PredictorTest, AFlyingTargetIsWhereItsPlaneIs)
{
    LaunchRecorder recorder;
    TargetActor target({500.0f, 0.0f, -500.0f});
    target.fly({}).position = {20.0f, 0.0f, -500.0f};
    auto weapon = weaponOfKind(kEntityMissile);
    const Vector3 d = predictor.predict(weapon.get(), nullptr, target.actor.get(), start, launch, nullptr);
    expectNear(d, unit(Vector3{0.06f, 0.0f, -1.0f}), "20 m off the plane, not 500 off its part");
}

TEST_F(PredictorTest, ProbeIsAPredictionCopyOfTheLaunch)
{
    LaunchRecorder recorder;
    TargetActor target({0.0f, 0.0f, -500.0f}, 2);
    TKMissionActors shooter;
    struct Case {
        uint32_t kind;
        StoreLaunch::Flight flight;
    };
    for (const Case& c : {Case{kEntityBomb, StoreLaunch::Flight::Ballistic},
                          Case{kEntityTracer, StoreLaunch::Flight::Ballistic},
                          Case{kEntityMissile, StoreLaunch::Flight::Missile}, Case{kEntityNone, StoreLaunch::Flight::Missile}}) {
        auto weapon = weaponOfKind(c.kind);
        predictor.predict(weapon.get(), &shooter, target.actor.get(), {1.0f, 2.0f, 3.0f}, launch, nullptr);
        const StoreLaunch& l = recorder.probes.back();
        EXPECT_EQ(l.flight, c.flight) << c.kind;
        EXPECT_TRUE(l.prediction);
        EXPECT_EQ(l.weapon, weapon.get());
        EXPECT_EQ(l.shooter, &shooter);
        EXPECT_EQ(l.target, target.actor.get());
        EXPECT_EQ(l.position, (Vector3{1.0f, 2.0f, 3.0f}));
        EXPECT_EQ(l.velocity, launch);
        EXPECT_EQ(l.mass, 42.0f);
    }
    EXPECT_EQ(recorder.probes.size(), 4u);
    EXPECT_TRUE(recorder.launches.empty()) << "a prediction launches nothing";
    ASSERT_NE(predictor.probe, nullptr);
}

TEST_F(PredictorTest, NothingToFlyLeavesTheLaunchDirection)
{
    TargetActor target({20.0f, 0.0f, -500.0f}, 2);
    auto weapon = weaponOfKind(kEntityMissile);
    predictor.quality = 0.7f;
    const Vector3 d = predictor.predict(weapon.get(), nullptr, target.actor.get(), start, launch, nullptr);
    expectNear(d, {0.0f, 0.0f, -1.0f}, "uncorrected");
    EXPECT_EQ(predictor.path, std::vector<Vector3>{start});
    EXPECT_EQ(predictor.quality, 0.7f);
    EXPECT_EQ(predictor.probe, nullptr);
    // A null weapon or a zero launch velocity do not break it either.
    EXPECT_EQ(predictor.predict(nullptr, nullptr, target.actor.get(), start, {}, nullptr), Vector3{});
}
