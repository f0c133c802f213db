#include "mission/AIController.h"

#include "data/AngleHelpers.h"
#include "flight/GunSimulatedObject.h"
#include "flight/LoadedHardpoint.h"
#include "flight/TKPlane.h"
#include "formats/HXEntity.h"
#include "formats/MissionPart.h"
#include "formats/WeaponId.h"
#include "mission/AIPilot.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "mission/AIControllerParts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// A computer pilot's attack on one ground object: out past the target, back
// in toward a point above it, a scripted dive and the release of its weapon
// at the moment the weapon's own rule gives, then a watch on what it let go.

namespace {

constexpr int kIdAgm65 = WeaponId::kAgm65;
constexpr int kIdPod = WeaponId::kRocketPod;
constexpr int kIdDurandal = WeaponId::kDurandal;
constexpr int kIdGbu15 = WeaponId::kGbu15;
// The weapons an attack takes, the first one carried winning.
constexpr int kPreference[] = {kIdAgm65, kIdGbu15, WeaponId::kMk20, WeaponId::kMk82, kIdDurandal, kIdPod};

constexpr float kRunInHeight = 1000.0f;
constexpr float kDiveSpeed = 100.0f;
constexpr int kReleaseWatchSteps = 25;
constexpr float kPodAimSeconds = 3.0f;
constexpr float kDurandalThrow = 2500.0f;

int weaponIdOf(const HXEntity* weapon)
{
    return weapon && weapon->weaponData ? weapon->weaponData->weaponId : 0;
}

using AIControllerParts::unit;

float groundDistance(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

} // namespace

const HXEntity* AIController::chooseGroundWeapon() const
{
    const TKPlane* own = plane();
    if (!own) return nullptr;
    for (int wanted : kPreference) {
        for (const auto& station : own->hardpoints) {
            if (station && station->rounds >= 1 && weaponIdOf(station->weapon) == wanted) return station->weapon;
        }
    }
    return nullptr;
}

void AIController::endGroundAttack(bool removeOne)
{
    const TKMissionActors* had = groundAttack_.attackTarget;
    if (groundAttack_.attackPhase == 3 && pilot()) pilot()->cancelApproach();
    groundAttack_.attackPhase = 0;
    groundAttack_.attackWeapon = nullptr;
    groundAttack_.releasedWeapon = 0;
    groundAttack_.attackTarget = nullptr;
    groundAttack_.groundAttackActive = 0;
    if (had && maneuver_.maneuverId != AIControllerParts::kGroundAttack) popCommand(kCommandGroundAttack, removeOne);
}

// The step's first look: false when the attack ends here, or when no
// weapon is left for a new target.
bool AIController::takeGroundTarget(TKMissionActors* target)
{
    const TKPlane* own = plane();
    const AIPilot* ap = pilot();
    const HXEntity* targetEntity = entityOf(target);
    if (!target || target->destroyed || !targetEntity || targetEntity->targetByte != 2 || targets_.threatState >= 2 ||
        !own || !ap || own->onGround || !target->hasPosition()) {
        endGroundAttack(false);
        return false;
    }
    if (target != groundAttack_.attackTarget) {
        endGroundAttack(false);
        if (!chooseGroundWeapon()) return false;
        groundAttack_.attackTarget = target;
        if (maneuver_.maneuverId != AIControllerParts::kGroundAttack) pushCommand(kCommandGroundAttack);
    }
    return true;
}

AIController::AttackStep AIController::measureAttack(TKMissionActors* target)
{
    AttackStep step;
    step.own = plane();
    step.ap = pilot();
    step.target = target;
    TKPlane* own = step.own;

    // The own speed from the last step's position: none after a pause.
    if (timing_.tickCount != groundAttack_.lastOwnPositionTick + 1) groundAttack_.lastOwnPosition = own->position;
    step.v = (own->position - groundAttack_.lastOwnPosition) * 25.0f;
    step.speed = step.v.length();
    groundAttack_.lastOwnPosition = own->position;
    groundAttack_.lastOwnPositionTick = timing_.tickCount;

    actor->currentTargetId = target->actorId;
    step.t = target->part ? target->part->position : target->currentPosition();
    step.runIn = {step.t.x, step.t.y + kRunInHeight, step.t.z};
    step.dx = own->position.x - step.t.x;
    step.dz = own->position.z - step.t.z;
    step.d = std::hypot(step.dx, step.dz);
    step.angle = std::fabs(wrapDegreesTo180(radToDeg(std::atan2(own->nose.x, own->nose.z)) -
                                            radToDeg(std::atan2(step.dx, step.dz))));
    const JetDynamics* dynamics = ownDynamics();
    step.attackSpeed = dynamics ? static_cast<float>(dynamics->cornerSpeed()) : 0.0f;
    step.name = actor->name.c_str();
    step.id = actor->actorId;
    return step;
}

void AIController::groundAttackStep(TKMissionActors* target)
{
    if (!takeGroundTarget(target)) return;
    const uint32_t phaseBefore = groundAttack_.attackPhase;
    const AttackStep step = measureAttack(target);
    AIPilot* ap = step.ap;
    if (groundAttack_.attackPhase != 3 && ap->approachRunning()) ap->cancelApproach();

    if (groundAttack_.attackPhase == 4) {
        watchRelease(step);
        return;
    }

    const AttackSteering steering = groundAttack_.attackPhase <= 1 ? runOutAndIn(step) : AttackSteering{};
    steerDive(step);

    ap->targetSpeed = step.attackSpeed;
    groundAttack_.groundAttackActive = 1;
    if (groundAttack_.attackPhase != 3) {
        if (timing_.tickCount % 25 == 0)
            std::printf("AI %s#%d ground attack phase=%d target=%s d=%.0f angle=%.0f heading_err=%.1f pitch_err=%.1f "
                        "own_y=%.0f speed=%.0f\n",
                        step.name, step.id, groundAttack_.attackPhase, target->name.c_str(), step.d, step.angle,
                        steering.headingError, steering.pitchError, step.own->position.y, step.speed);
    } else if (!diveAndRelease(step)) {
        return;
    }
    if (groundAttack_.attackPhase != phaseBefore)
        std::printf("AI %s#%d ground attack phase %d -> %d\n", step.name, step.id, phaseBefore,
                    groundAttack_.attackPhase);
}

// Phase 4: the store has been let go; the attack holds a gentle climb until
// it sees the store leave and until that store has ended.
void AIController::watchRelease(const AttackStep& step)
{
    const TKPlane* own = step.own;
    if (!groundAttack_.releasedWeapon) {
        for (const auto& object : own->weaponsInFlight) {
            if (!object) continue;
            if (std::find(groundAttack_.weaponsBeforeRelease.begin(), groundAttack_.weaponsBeforeRelease.end(),
                          object->serial) != groundAttack_.weaponsBeforeRelease.end())
                continue;
            if (object->weapon == groundAttack_.attackWeapon || weaponIdOf(groundAttack_.attackWeapon) == kIdPod) {
                groundAttack_.releasedWeapon = object->serial;
                std::printf("AI %s#%d bomb released weapon=%d\n", step.name, step.id,
                            weaponIdOf(groundAttack_.attackWeapon));
                break;
            }
        }
        if (!groundAttack_.releasedWeapon && --groundAttack_.releaseWatch <= 0) {
            std::printf("AI %s#%d bomb release not seen, attack restarts\n", step.name, step.id);
            endGroundAttack(false);
            return;
        }
    } else {
        // Looked for by its number: the object may be gone, and a new
        // one may live where it was.
        const bool flying =
            std::any_of(own->weaponsInFlight.begin(), own->weaponsInFlight.end(), [&](const auto& object) {
                return object && object->serial == groundAttack_.releasedWeapon;
            });
        if (!flying) {
            endGroundAttack(false);
            return;
        }
    }
    step.ap->setPitchHold(5.0f, 5.0f);
    step.ap->targetSpeed = step.attackSpeed;
    groundAttack_.groundAttackActive = 1;
}

// Phases 0 and 1: out past the target, then back toward the point above it;
// phase 2 once turned round inside 5 km with the wings level.
AIController::AttackSteering AIController::runOutAndIn(const AttackStep& step)
{
    AIPilot* ap = step.ap;
    const TKPlane* own = step.own;
    const float d = step.d;
    const float angle = step.angle;
    AttackSteering steering;
    Vector3 direction;
    bool steer = true;
    const Vector3 away{step.dx, 0.0f, step.dz};
    if (d < 5000.0f && angle > 170.0f) {
        steer = false;
        ap->setDirectMode();
        ap->setThrottleTarget(5);
        if (ap->holdBank(0.0f, 5.0f)) {
            ap->setThrottleTarget(3);
            groundAttack_.attackPhase = 2;
        }
    } else if (d < 5000.0f) {
        groundAttack_.attackPhase = 0;
        direction = away;
    } else if (d <= 8000.0f && angle <= 170.0f) {
        direction = groundAttack_.attackPhase == 0 ? away : step.runIn - own->position;
    } else {
        groundAttack_.attackPhase = 1;
        direction = step.runIn - own->position;
    }
    if (steer) {
        if (angle > 169.0f && d > 9000.0f) ap->setPitchHold(0.0f, 5.0f);
        else if (groundAttack_.attackPhase == 1 && angle > 169.0f && own->position.y - step.runIn.y > 2000.0f)
            ap->setPitchHold(-40.0f, 5.0f);
        else ap->setFlyToPoint(direction);
        steering.headingError = -wrapTenthsTo1800(headingTenthsOfVector(direction) - own->yaw) / 10.0f;
        steering.pitchError = elevationDegrees(direction) - ap->pitchDegrees();
    }
    return steering;
}

// Phases 2 and 3: the scripted dive toward the point above the target,
// started once and moved with the target.
void AIController::steerDive(const AttackStep& step)
{
    AIPilot* ap = step.ap;
    const Vector3& t = step.t;
    const Vector3 toRunIn = step.runIn - step.own->position;
    if (groundAttack_.attackPhase == 2) {
        ap->startApproach(step.runIn, unit(toRunIn) * kDiveSpeed);
        groundAttack_.attackAimPoint = t;
        groundAttack_.podAimTime = 0.0f;
        groundAttack_.attackPhase = 3;
    } else if (groundAttack_.attackPhase == 3 && !(t == groundAttack_.attackAimPoint)) {
        ap->updateApproach(step.runIn, unit(toRunIn) * kDiveSpeed);
        groundAttack_.attackAimPoint = t;
    }
}

// Phase 3, in the dive: the weapon's own rule says when it goes; false when
// the attack has ended (nothing left to release).
bool AIController::diveAndRelease(const AttackStep& step)
{
    TKPlane* own = step.own;
    if (!groundAttack_.attackWeapon) groundAttack_.attackWeapon = chooseGroundWeapon();
    const bool stocked = groundAttack_.attackWeapon &&
                         std::any_of(own->hardpoints.begin(), own->hardpoints.end(), [&](const auto& station) {
                             return station && station->rounds >= 1 && station->weapon == groundAttack_.attackWeapon;
                         });
    if (!stocked) {
        endGroundAttack(false);
        return false;
    }
    const int weapon = weaponIdOf(groundAttack_.attackWeapon);
    bool release = false;
    if (weapon == kIdAgm65 || weapon == kIdGbu15) release = guidedReleaseDue(step);
    else if (weapon == kIdPod) release = podReleaseDue(step);
    else release = bombReleaseDue(step);
    if (release) letGo(step);
    else if (step.ap->approachAligned) {
        step.ap->cancelApproach();
        groundAttack_.attackPhase = 0;
    }
    return true;
}

// A guided weapon goes once inside its release range; a glide bomb once the
// turn it will fly on the way down points it at the target.
bool AIController::guidedReleaseDue(const AttackStep& step)
{
    const TKPlane* own = step.own;
    const HXEntity* weapon = groundAttack_.attackWeapon;
    const float distance = (step.t - own->position).length();
    bool release = false;
    if (weapon->kind == kEntityBomb) {
        // An unguided glide bomb is not let go: the run goes on as
        // without a release.
        if (weapon->bombDataByte != 0) {
            const float airspeed = own->velocity.length();
            const float time = airspeed > 0.0f ? distance / airspeed : 0.0f;
            const float turn = std::fmod(static_cast<float>(weapon->bombDataValue) * time, 360.0f);
            release = std::cos(degToRad(turn)) < unit(step.t - own->position).dot(own->nose);
        }
    } else {
        const WdatRecord* data = weapon->weaponData.get();
        release = data && distance < static_cast<float>(data->range);
    }
    if (release)
        std::printf("AI %s#%d guided weapon=%d fired d=%.0f\n", step.name, step.id, weaponIdOf(weapon), distance);
    return release;
}

// Rockets go after the dive has held the target for a while.
bool AIController::podReleaseDue(const AttackStep& step)
{
    groundAttack_.podAimTime += kStep;
    if (groundAttack_.podAimTime < kPodAimSeconds) return false;
    std::printf("AI %s#%d rockets fired d=%.0f own_y=%.0f\n", step.name, step.id, step.d, step.own->position.y);
    return true;
}

// Bombs and the runway bomb go when their impact point, flown ahead on the
// weapon's own ballistics (the runway bomb's a fixed throw ahead), meets the
// target within the pilot's tolerance.
bool AIController::bombReleaseDue(const AttackStep& step)
{
    TKPlane* own = step.own;
    const Vector3& t = step.t;
    const Vector3& v = step.v;
    const HXEntity* attackWeapon = groundAttack_.attackWeapon;
    const int weapon = weaponIdOf(attackWeapon);
    Vector3 impact;
    if (weapon == kIdDurandal) {
        impact = own->position + unit({v.x, 0.0f, v.z}) * kDurandalThrow;
        impact.y = own->position.y;
    } else {
        GunSimulatedObject probe;
        probe.prediction = true;
        probe.weapon = const_cast<HXEntity*>(attackWeapon);
        probe.mass = static_cast<float>(attackWeapon->mass);
        probe.position = own->position;
        probe.previousPosition = own->position;
        probe.velocity = own->muzzleVelocity(1.0f);
        probe.heading = own->yaw;
        probe.pitch = own->pitch;
        probe.mission = mission();
        impact = probe.predictGroundImpact(own->ticksPerSecond).position;
    }
    const float vy = own->velocity.y;
    const float drop = own->position.y - t.y;
    const float fall = drop > 0.0f ? (vy + std::sqrt(vy * vy + 19.6f * drop)) / 9.8f : 0.0f;
    const float miss = groundDistance(impact, t);
    float tolerance = step.speed * kStep + 20.0f;
    if (attribute(kBombing) < (drawRandom() & 15)) tolerance += 150.0f;
    const bool release = miss <= tolerance;
    if (release)
        std::printf("AI %s#%d bomb release requested weapon=%d miss=%.0f tolerance=%.0f d=%.0f own_y=%.0f "
                    "speed=%.0f\n",
                    step.name, step.id, weapon, miss, tolerance, step.d, own->position.y, step.speed);
    if (timing_.tickCount % 25 == 0)
        std::printf("AI %s#%d ground attack phase=%d target=%s d=%.0f angle=%.0f miss=%.0f tolerance=%.0f "
                    "impact=(%.0f,%.0f) impact_y=%.0f target_y=%.0f range=%.0f ballistic_range=%.0f "
                    "own_y=%.0f speed=%.0f autopilot=%d reached=%d\n",
                    step.name, step.id, groundAttack_.attackPhase, step.target->name.c_str(), step.d, step.angle,
                    miss, tolerance, impact.x, impact.z, impact.y, t.y, groundDistance(impact, own->position),
                    std::hypot(v.x, v.z) * fall, own->position.y, step.speed, step.ap->approachRunning() ? 1 : 0,
                    step.ap->approachAligned);
    return release;
}

// The release itself: what flies before it is noted, so that the store
// that leaves is told from them, and the watch of phase 4 begins.
void AIController::letGo(const AttackStep& step)
{
    groundAttack_.weaponsBeforeRelease.clear();
    for (const auto& object : step.own->weaponsInFlight)
        if (object) groundAttack_.weaponsBeforeRelease.push_back(object->serial);
    step.ap->fireWeapon(WeaponId::maskOf(weaponIdOf(groundAttack_.attackWeapon)), step.target);
    step.ap->cancelApproach();
    groundAttack_.releasedWeapon = 0;
    groundAttack_.releaseWatch = kReleaseWatchSteps;
    groundAttack_.attackPhase = 4;
}
