#include "mission/AIController.h"

#include "data/AngleHelpers.h"
#include "engine/EventBus.h"
#include "flight/PlaneAttitudeEvent.h"
#include "flight/TKPlane.h"
#include "formats/HXEntity.h"
#include "formats/MissionPart.h"
#include "mission/AIPilot.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "mission/AIControllerParts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

// What overrides a computer pilot's orders and dogfight choices when
// something urgent happens: a stall or the ground coming up, another
// aircraft about to collide, an enemy about to shoot, a target that slides
// into the gun's window, or an aircraft too broken to fly.

namespace {

using AIControllerParts::kDefensiveTurn;
using AIControllerParts::kGroundAvoid;
using AIControllerParts::kStallRecovery;
using AIControllerParts::kAvoidanceLeg;
constexpr float kMissDistance = 80.0f;
constexpr float kWarningSeconds = 4.0f;
// Seconds of sinking the ground watch keeps above its 200 m floor.
constexpr float kPullOutSeconds = 4.0f;

using AIControllerParts::headingDegrees;
using AIControllerParts::unit;

// The way out of a collision for the aircraft at `r` from one flying at
// `otherVelocity`: across that aircraft's path and the line between them,
// straight up when the two are too close to aligned to give one.
Vector3 escapeAcross(const Vector3& otherVelocity, const Vector3& r)
{
    const Vector3 across = (otherVelocity * 4.0f).cross(r);
    return across.length() < 1.0f ? Vector3{5.0f, 1000.0f, -5.0f} : across;
}

} // namespace

bool AIController::reflexCheck()
{
    AIPilot* ap = pilot();
    if (maneuver_.maneuverId != 0 || onGround() || !ap || !plane() || ap->approachRunning()) return false;
    // A pilot told to take off that has not yet, or told to land, is on or
    // over its runway by order: settling the last metres onto the strip
    // after a placement is no dive to pull out of.
    if (actor->order == TKMissionActors::kOrderTakeOff && !actor->takeoffDone) return false;
    if (actor->order == TKMissionActors::kOrderLand || runway_.landed) return false;
    int id = 0;
    uint8_t level = 0;
    const char* what = nullptr;
    if (orders_.reaction <= kReactionStallRecovery && scoreManeuver(kStallRecovery, nullptr) > 0) {
        id = kStallRecovery;
        level = kReactionStallRecovery;
        what = "stall recovery reflex";
    } else if (orders_.reaction <= kReactionGroundAvoid && scoreManeuver(kGroundAvoid, nullptr) > 0) {
        id = kGroundAvoid;
        level = kReactionGroundAvoid;
        what = "ground avoid reflex";
    } else {
        return false;
    }
    startManeuver(id, nullptr, level);
    orders_.reaction = level;
    std::printf("AI %s#%d %s\n", actor->name.c_str(), actor->actorId, what);
    runManeuver();
    return true;
}

bool AIController::groundCheck()
{
    TKPlane* own = plane();
    AIPilot* ap = pilot();
    if (!own || !ap || onGround() || formation_.inFormation || ap->manualControls || ap->approachRunning())
        return false;
    if (maneuver_.maneuverId == kGroundAvoid || orders_.reaction > kReactionGroundAvoid) return false;
    if (runway_.runwayMode != 0 || runway_.landed || actor->order == TKMissionActors::kOrderLand) return false;
    if (actor->order == TKMissionActors::kOrderTakeOff && !actor->takeoffDone) return false;
    const float sink = -own->velocity.y;
    if (!(sink > 0.0f)) return false;
    // The reflex of the empty stack waits for 200 m over the ground, too
    // late for a plane diving after its target: the floor rises with the
    // sink rate, so that the pull-out starts while there is height for it.
    if (own->position.y >= lowAltitudeFloor() + sink * kPullOutSeconds) return false;
    abortTopCommand();
    startManeuver(kGroundAvoid, nullptr, kReactionGroundAvoid);
    orders_.reaction = kReactionGroundAvoid;
    std::printf("AI %s#%d ground avoid reflex\n", actor->name.c_str(), actor->actorId);
    runManeuver();
    return true;
}

bool AIController::collisionCheck()
{
    if (hasCommands()) {
        if (orders_.reaction != kReactionCollision) return false;
        runTopCommand();
        return true;
    }
    if (orders_.reaction == kReactionCollision) orders_.reaction = 0;
    const TKMission* m = mission();
    if (!m || !plane()) return false;
    for (TKMissionActors* other : m->actors) {
        if (!other || other == actor || !other->plane || other->destroyed) continue;
        const HXEntity* entity = entityOf(other);
        if (!entity || entity->targetByte != 1) continue;
        if (tryCollisionAvoidance(other)) return true;
    }
    return false;
}

bool AIController::tryCollisionAvoidance(TKMissionActors* other)
{
    const TKPlane* own = plane();
    if (!own || !other || !other->plane || other == actor) return false;
    const Vector3 r = own->position - other->plane->position;
    const float g = r.length();
    const Vector3 theirs = other->plane->velocity;
    const Vector3 rv = theirs - own->velocity;
    const float v = rv.length();
    if (g >= kMissDistance) {
        if (!(v > 0.0f)) return false;
        const float w = TKPlane::angleBetween(rv, r);
        if (!(w < 90.0f)) return false;
        const float rad = degToRad(w);
        if (!(std::sin(rad) * g < kMissDistance && std::cos(rad) * g <= kWarningSeconds * v)) return false;
    }
    Vector3 away = escapeAcross(theirs, r);
    // Two aircraft meeting head on compute the same cross product: the same
    // vertical for both. When it would send both down they both climb, so
    // that a low head-on pass never ends with two planes diving at the
    // ground; crossing paths keep one going up and one down.
    if (away.y < 0.0f && escapeAcross(own->velocity, -r).y < 0.0f) away.y = -away.y;
    // They split sideways: each moves off the line the other comes along,
    // on its own side of it; exactly on that line, each breaks to the right
    // of its own path, and two paths met head on have opposite rights.
    if (v > 0.0f) {
        Vector3 side = r - rv * (r.dot(rv) / (v * v));
        if (side.length() < 1.0f) side = own->velocity.cross(Vector3{0.0f, 1.0f, 0.0f});
        if (side.length() >= 1.0f) away += unit(side) * away.length();
    }

    abortTopCommand();
    startManeuver(kAvoidanceLeg, nullptr, kReactionCollision);
    maneuver_.legVector = away;
    maneuver_.legTimer = 2.0f;
    orders_.reaction = kReactionCollision;
    std::printf("AI %s#%d collision avoidance with %s d=%.0f\n", actor->name.c_str(), actor->actorId,
                other->name.c_str(), g);
    runManeuver();
    return true;
}

void AIController::threatWarning()
{
    if (onGround() || orders_.reaction > 1) {
        if (maneuver_.maneuverId != kDefensiveTurn) evasion_.defensiveTurnLatched = 0;
        return;
    }
    if (maneuver_.maneuverId == kDefensiveTurn) return;
    if (evasion_.defensiveTurnLatched) {
        evasion_.defensiveTurnLatched = 0;
        return;
    }
    const int skill = attribute(kSkill);
    if (skill < 13) return;
    const TKMission* m = mission();
    const TKPlane* own = plane();
    if (!m || !own) return;
    TKMissionActors* threat = nullptr;
    const float range = gunRange();
    for (TKMissionActors* other : m->actors) {
        if (!other || other == actor || other->team == actor->team || !other->plane || other->destroyed) continue;
        if (!other->ai || other->ai->targets_.airTarget != actor) continue;
        const Vector3 rel = other->plane->position - own->position;
        if (!(rel.length() < range)) continue;
        if ((other->plane->velocity - own->velocity).dot(rel) < 0.0f) {
            threat = other;
            break;
        }
    }
    if (!threat || !skillRoll(0, skill)) return;
    endManeuver(0);
    startManeuver(kDefensiveTurn, threat, 0);
    evasion_.defensiveTurnLatched = 1;
    maneuver_.maneuverSide = geometry_.relativeHeading >= 0.0f ? 1 : 0;
    std::printf("AI %s#%d threat warning from %s: defensive turn\n", actor->name.c_str(), actor->actorId,
                threat->name.c_str());
}

bool AIController::gunSnap(TKMissionActors* target)
{
    TKPlane* own = plane();
    AIPilot* ap = pilot();
    if (!own || !ap || !target || !target->hasPosition()) return false;
    const Vector3 d = target->currentPosition() - own->position;
    const float length = d.length();
    // A target at the own position gives no direction to point at.
    if (!(length > 0.0f)) return false;
    const Vector3 u = d * (1.0f / length);
    const Vector3 n = own->nose;
    const float elevationError = elevationDegrees(u) - elevationDegrees(n);
    // Wrapped, as for the shot quality: the seam at +-180 is no error.
    const float azimuthError = wrapDegreesTo180(headingDegrees(n) - headingDegrees(u));
    const float error = std::sqrt(azimuthError * azimuthError + elevationError * elevationError);
    const int roll = drawRandom() % 6 + drawRandom() % 6 + drawRandom() % 6 + 1;
    const float a = ap->relativeBearing(d);
    const float window = std::max(1.0f, 7.0f * std::cos(degToRad(std::fabs(a) / 4.0f)));
    if (window > std::fabs(azimuthError) && window > std::fabs(elevationError) && length < gunRange() &&
        attribute(kGunnery) >= roll) {
        const Vector3 right{own->orientation.e[0], own->orientation.e[1], own->orientation.e[2]};
        float yaw = 0.0f, pitch = 0.0f, rollTenths = 0.0f;
        attitudeFromVectors(u, right, yaw, pitch, rollTenths);
        EventBus::instance()->post(std::make_unique<PlaneAttitudeEvent>(own, yaw, pitch, rollTenths));
        float bank = std::fabs(azimuthError) > window / 2.0f ? a : -ap->bankDegrees();
        const JetDynamics* dynamics = ownDynamics();
        const float step = (dynamics ? dynamics->max_turn_rate_dps : 0.0f) * 0.25f * kStep;
        if (std::fabs(bank) >= step) bank -= bank > 0.0f ? step : -step;
        ap->holdBank(bank, 5.0f);
        ap->setPitchCommand(0.0f);
        return true;
    }
    return error == 0.0f;
}

bool AIController::checkEject(int kind)
{
    TKPlane* own = plane();
    if (!own) return false;
    const HXEntity* entity = own->missionPart ? own->missionPart->entity : entityOf(actor);
    float total = 0.0f;
    float sum = 0.0f;
    if (entity) {
        for (const auto& [section, systems] : entity->systemDamage) {
            const auto current = own->damageState.find(section);
            for (const auto& [system, full] : systems) {
                total += static_cast<float>(full);
                float now = static_cast<float>(full);
                if (current != own->damageState.end()) {
                    const auto value = current->second.find(system);
                    if (value != current->second.end()) now = static_cast<float>(value->second);
                }
                sum += now;
            }
        }
    }
    const float damage = total > 0.0f ? 1.0f - sum / total : 0.0f;
    const bool stalled = own->stalled != 0;
    const bool eject = damage > 0.8f || (kind == 2 && stalled) ||
                       (kind == 1 && stalled && own->position.y < own->groundHeight + 200.0f);
    if (!eject) return false;
    const TKMissionActors* player = findPlayer();
    if (player && player->team == actor->team) actor->showMessage(9);
    std::printf("AI %s#%d ejects (damage %.0f%%)\n", actor->name.c_str(), actor->actorId, damage * 100.0f);
    own->ejected = 1;
    if (own->missionPart) own->missionPart->alive = false;
    return true;
}
