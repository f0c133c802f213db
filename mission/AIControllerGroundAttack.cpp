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

void AIController::groundAttackStep(TKMissionActors* target)
{
    TKPlane* own = plane();
    AIPilot* ap = pilot();
    const HXEntity* targetEntity = entityOf(target);
    if (!target || target->destroyed || !targetEntity || targetEntity->targetByte != 2 || targets_.threatState >= 2 ||
        !own || !ap || own->onGround || !target->hasPosition()) {
        endGroundAttack(false);
        return;
    }
    if (target != groundAttack_.attackTarget) {
        endGroundAttack(false);
        if (!chooseGroundWeapon()) return;
        groundAttack_.attackTarget = target;
        if (maneuver_.maneuverId != AIControllerParts::kGroundAttack) pushCommand(kCommandGroundAttack);
    }
    const uint32_t phaseBefore = groundAttack_.attackPhase;

    // The own speed from the last step's position: none after a pause.
    if (timing_.tickCount != groundAttack_.lastOwnPositionTick + 1) groundAttack_.lastOwnPosition = own->position;
    const Vector3 v = (own->position - groundAttack_.lastOwnPosition) * 25.0f;
    const float speed = v.length();
    groundAttack_.lastOwnPosition = own->position;
    groundAttack_.lastOwnPositionTick = timing_.tickCount;

    actor->currentTargetId = target->actorId;
    const Vector3 t = target->part ? target->part->position : target->currentPosition();
    const Vector3 runIn{t.x, t.y + kRunInHeight, t.z};
    const float dx = own->position.x - t.x;
    const float dz = own->position.z - t.z;
    const float d = std::hypot(dx, dz);
    const float angle = std::fabs(wrapDegreesTo180(radToDeg(std::atan2(own->nose.x, own->nose.z)) -
                                                   radToDeg(std::atan2(dx, dz))));
    if (groundAttack_.attackPhase != 3 && ap->approachRunning()) ap->cancelApproach();
    const JetDynamics* dynamics = ownDynamics();
    const float attackSpeed = dynamics ? static_cast<float>(dynamics->cornerSpeed()) : 0.0f;
    const char* name = actor->name.c_str();
    const int id = actor->actorId;

    if (groundAttack_.attackPhase == 4) {
        if (!groundAttack_.releasedWeapon) {
            for (const auto& object : own->weaponsInFlight) {
                if (!object) continue;
                if (std::find(groundAttack_.weaponsBeforeRelease.begin(), groundAttack_.weaponsBeforeRelease.end(),
                              object->serial) != groundAttack_.weaponsBeforeRelease.end())
                    continue;
                if (object->weapon == groundAttack_.attackWeapon || weaponIdOf(groundAttack_.attackWeapon) == kIdPod) {
                    groundAttack_.releasedWeapon = object->serial;
                    std::printf("AI %s#%d bomb released weapon=%d\n", name, id, weaponIdOf(groundAttack_.attackWeapon));
                    break;
                }
            }
            if (!groundAttack_.releasedWeapon && --groundAttack_.releaseWatch <= 0) {
                std::printf("AI %s#%d bomb release not seen, attack restarts\n", name, id);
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
        ap->setPitchHold(5.0f, 5.0f);
        ap->targetSpeed = attackSpeed;
        groundAttack_.groundAttackActive = 1;
        return;
    }

    float headingError = 0.0f;
    float pitchError = 0.0f;
    if (groundAttack_.attackPhase <= 1) {
        Vector3 direction;
        bool steer = true;
        const Vector3 away{dx, 0.0f, dz};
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
            direction = groundAttack_.attackPhase == 0 ? away : runIn - own->position;
        } else {
            groundAttack_.attackPhase = 1;
            direction = runIn - own->position;
        }
        if (steer) {
            if (angle > 169.0f && d > 9000.0f) ap->setPitchHold(0.0f, 5.0f);
            else if (groundAttack_.attackPhase == 1 && angle > 169.0f && own->position.y - runIn.y > 2000.0f)
                ap->setPitchHold(-40.0f, 5.0f);
            else ap->setFlyToPoint(direction);
            headingError = -wrapTenthsTo1800(headingTenthsOfVector(direction) - own->yaw) / 10.0f;
            pitchError = elevationDegrees(direction) - ap->pitchDegrees();
        }
    }
    if (groundAttack_.attackPhase == 2) {
        ap->startApproach(runIn, unit(runIn - own->position) * kDiveSpeed);
        groundAttack_.attackAimPoint = t;
        groundAttack_.podAimTime = 0.0f;
        groundAttack_.attackPhase = 3;
    } else if (groundAttack_.attackPhase == 3 && !(t == groundAttack_.attackAimPoint)) {
        ap->updateApproach(runIn, unit(runIn - own->position) * kDiveSpeed);
        groundAttack_.attackAimPoint = t;
    }

    ap->targetSpeed = attackSpeed;
    groundAttack_.groundAttackActive = 1;
    if (groundAttack_.attackPhase != 3) {
        if (timing_.tickCount % 25 == 0)
            std::printf("AI %s#%d ground attack phase=%d target=%s d=%.0f angle=%.0f heading_err=%.1f pitch_err=%.1f "
                        "own_y=%.0f speed=%.0f\n",
                        name, id, groundAttack_.attackPhase, target->name.c_str(), d, angle, headingError, pitchError,
                        own->position.y, speed);
    } else {
        if (!groundAttack_.attackWeapon) groundAttack_.attackWeapon = chooseGroundWeapon();
        const bool stocked = groundAttack_.attackWeapon && std::any_of(own->hardpoints.begin(), own->hardpoints.end(),
                                                         [&](const auto& station) {
                                                             return station && station->rounds >= 1 &&
                                                                    station->weapon == groundAttack_.attackWeapon;
                                                         });
        if (!stocked) {
            endGroundAttack(false);
            return;
        }
        const int weapon = weaponIdOf(groundAttack_.attackWeapon);
        bool release = false;
        if (weapon == kIdAgm65 || weapon == kIdGbu15) {
            const float distance = (t - own->position).length();
            if (groundAttack_.attackWeapon->kind == kEntityBomb) {
                // An unguided glide bomb is not let go: the run goes on as
                // without a release.
                if (groundAttack_.attackWeapon->bombDataByte != 0) {
                    const float airspeed = own->velocity.length();
                    const float time = airspeed > 0.0f ? distance / airspeed : 0.0f;
                    const float turn =
                        std::fmod(static_cast<float>(groundAttack_.attackWeapon->bombDataValue) * time, 360.0f);
                    release = std::cos(degToRad(turn)) < unit(t - own->position).dot(own->nose);
                }
            } else {
                const WdatRecord* data = groundAttack_.attackWeapon->weaponData.get();
                release = data && distance < static_cast<float>(data->range);
            }
            if (release) std::printf("AI %s#%d guided weapon=%d fired d=%.0f\n", name, id, weapon, distance);
        } else if (weapon == kIdPod) {
            groundAttack_.podAimTime += kStep;
            if (groundAttack_.podAimTime >= kPodAimSeconds) {
                release = true;
                std::printf("AI %s#%d rockets fired d=%.0f own_y=%.0f\n", name, id, d, own->position.y);
            }
        } else {
            Vector3 impact;
            if (weapon == kIdDurandal) {
                impact = own->position + unit({v.x, 0.0f, v.z}) * kDurandalThrow;
                impact.y = own->position.y;
            } else {
                GunSimulatedObject probe;
                probe.prediction = true;
                probe.weapon = const_cast<HXEntity*>(groundAttack_.attackWeapon);
                probe.mass = static_cast<float>(groundAttack_.attackWeapon->mass);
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
            float tolerance = speed * kStep + 20.0f;
            if (attribute(kBombing) < (drawRandom() & 15)) tolerance += 150.0f;
            if (miss <= tolerance) {
                release = true;
                std::printf("AI %s#%d bomb release requested weapon=%d miss=%.0f tolerance=%.0f d=%.0f own_y=%.0f "
                            "speed=%.0f\n",
                            name, id, weapon, miss, tolerance, d, own->position.y, speed);
            }
            if (timing_.tickCount % 25 == 0)
                std::printf("AI %s#%d ground attack phase=%d target=%s d=%.0f angle=%.0f miss=%.0f tolerance=%.0f "
                            "impact=(%.0f,%.0f) impact_y=%.0f target_y=%.0f range=%.0f ballistic_range=%.0f "
                            "own_y=%.0f speed=%.0f autopilot=%d reached=%d\n",
                            name, id, groundAttack_.attackPhase, target->name.c_str(), d, angle, miss, tolerance,
                            impact.x, impact.z, impact.y, t.y, groundDistance(impact, own->position),
                            std::hypot(v.x, v.z) * fall, own->position.y, speed, ap->approachRunning() ? 1 : 0,
                            ap->approachAligned);
        }
        if (release) {
            groundAttack_.weaponsBeforeRelease.clear();
            for (const auto& object : own->weaponsInFlight)
                if (object) groundAttack_.weaponsBeforeRelease.push_back(object->serial);
            ap->fireWeapon(WeaponId::maskOf(weapon), target);
            ap->cancelApproach();
            groundAttack_.releasedWeapon = 0;
            groundAttack_.releaseWatch = kReleaseWatchSteps;
            groundAttack_.attackPhase = 4;
        } else if (ap->approachAligned) {
            ap->cancelApproach();
            groundAttack_.attackPhase = 0;
        }
    }
    if (groundAttack_.attackPhase != phaseBefore)
        std::printf("AI %s#%d ground attack phase %d -> %d\n", name, id, phaseBefore, groundAttack_.attackPhase);
}
