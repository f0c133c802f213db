#include "mission/AIController.h"

#include "data/AngleHelpers.h"
#include "engine/EventBus.h"
#include "flight/PlaneAttitudeEvent.h"
#include "flight/TKPlane.h"
#include "formats/EntityRecords.h"
#include "formats/HXArea.h"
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
// The look along the flight path: the height the predicted pull-out keeps
// over the ground (metres, and seconds of the speed added to it), the
// seconds before the pilot reacts, the flight path the reflex's 30-degree
// nose settles in, the share of the estimated pull rate trusted (the pitch
// rate takes time to build), the extra turn (radians) and seconds the look
// goes on past the pull, and its step.
constexpr float kAheadClearance = 80.0f;
constexpr float kClearanceSeconds = 0.25f;
constexpr float kReactionSeconds = 0.5f;
constexpr float kClimbDegrees = 20.0f;
constexpr float kTrustedRate = 0.7f;
constexpr float kPastPullRadians = 0.5f;
constexpr float kPastPullSeconds = 3.0f;
constexpr float kLookStep = 0.25f;
constexpr float kGravity = 9.8f;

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
    // The reflex of the empty stack waits for 200 m over the ground, too
    // late for a plane diving after its target: the floor rises with the
    // sink rate, so that the pull-out starts while there is height for it.
    // It looks straight down only, and only while the plane sinks: over
    // hills the ground ahead rises into a level or climbing path, and a
    // steep bank takes its time to roll out before the pull. The look along
    // the path sees both.
    const float sink = -own->velocity.y;
    const bool belowFloor = sink > 0.0f && own->position.y < lowAltitudeFloor() + sink * kPullOutSeconds;
    if (!belowFloor && !groundAhead(1.0f)) return false;
    abortTopCommand();
    startManeuver(kGroundAvoid, nullptr, kReactionGroundAvoid);
    orders_.reaction = kReactionGroundAvoid;
    std::printf("AI %s#%d ground avoid reflex\n", actor->name.c_str(), actor->actorId);
    runManeuver();
    return true;
}

bool AIController::groundAhead(float margin) const
{
    const TKPlane* own = plane();
    const AIPilot* ap = pilot();
    const JetDynamics* dynamics = ownDynamics();
    if (!own || !ap || !dynamics) return false;
    const Vector3 v = own->velocity;
    const float speed = v.length();
    if (!(speed > 1.0f)) return false;
    float gamma = std::asin(std::clamp(v.y / speed, -1.0f, 1.0f));
    const float climb = degToRad(kClimbDegrees);

    // The roll to within 15 degrees of level (the pull waits for it), at
    // the rate the plane has now, after the time to reach that rate.
    const float rollRate = std::max(own->rateLimit(), 10.0f);
    // The bank may still grow while the pilot reacts: the roll under way
    // goes on until then.
    const float bank = std::min(180.0f, std::fabs(ap->bankDegrees()) + std::fabs(own->rollRate) * kReactionSeconds);
    float rolling = std::max(0.0f, bank - 15.0f) / rollRate;
    if (dynamics->rate_limit_dps > 0.0f) rolling += rollRate / dynamics->rate_limit_dps;
    const float roundOut = kReactionSeconds + rolling;

    // The pull: the load this pilot lets itself pull (its stick limit),
    // no more than the plane's pitch law gives at this speed, turning the
    // path at no more than the plane's turn rate.
    const float skill = static_cast<float>(std::max(attribute(kSkill), 8));
    float extra = std::min(static_cast<float>(dynamics->pitch_load_gain), skill * 9.0f / 16.0f);
    extra = std::min(extra, own->pullLimit() - 1.0f);
    extra = std::max(extra, 0.3f);
    float rate = kGravity * extra / speed;
    if (dynamics->max_turn_rate_dps > 0.0f) rate = std::min(rate, degToRad(dynamics->max_turn_rate_dps));
    rate *= kTrustedRate;
    const float horizon =
        std::min(30.0f, roundOut + std::max(0.0f, climb - gamma + kPastPullRadians) / rate + kPastPullSeconds);

    // The clearance grows with the speed: the area's ground rises in steps
    // between its vertices, and a fast plane meets them sooner.
    const float clearance = (kAheadClearance + kClearanceSeconds * speed) * margin;
    // Nothing to look at when the lowest the path could go is above the
    // area's highest ground (over flat ground, most of a fight): while the
    // wings roll out the path sags at most by gravity, then the pull turns
    // it up at `rate`, losing at most speed * angle^2 / (2 rate) on the way.
    const float top = own->area ? own->area->highestGround : 0.0f;
    const float steepest = std::max(0.0f, -(gamma - kGravity / speed * roundOut));
    const float drop = speed * roundOut * std::min(1.0f, steepest) + speed * steepest * steepest / (2.0f * rate);
    if (own->position.y - drop > top + clearance) return false;

    float hx = v.x;
    float hz = v.z;
    float h = std::hypot(hx, hz);
    if (h < 1.0f) {
        hx = own->nose.x;
        hz = own->nose.z;
        h = std::hypot(hx, hz);
    }
    if (h < 1e-3f) {
        hx = 0.0f;
        hz = 1.0f;
        h = 1.0f;
    }
    hx /= h;
    hz /= h;
    // The turn the bank flies now (radians a second, across the path),
    // kept while the wings roll out, in step with the bank left.
    const float* m = own->orientation.e;
    const Vector3& b = own->acceleration;  // in the body's axes
    const Vector3 a{b.x * m[0] + b.y * m[4] + b.z * m[8], b.x * m[1] + b.y * m[5] + b.z * m[9],
                    b.x * m[2] + b.y * m[6] + b.z * m[10]};
    const float across = std::hypot(v.x, v.z) > 1.0f ? (a.z * hx - a.x * hz) / std::hypot(v.x, v.z) : 0.0f;
    const float turning = std::isfinite(across) ? std::clamp(across, -1.0f, 1.0f) : 0.0f;
    const float bankSine = std::sin(degToRad(std::min(bank, 90.0f)));
    Vector3 p = own->position;
    for (float t = kLookStep; t <= horizon; t += kLookStep) {
        if (t < roundOut) {
            // Rolling out: the banked wings hold less of the weight, and
            // the path sags by the rest.
            const float left = std::max(0.0f, bank - rollRate * std::max(0.0f, t - kReactionSeconds));
            const float held = std::max(0.0f, std::cos(degToRad(left)));
            gamma -= kGravity * std::cos(gamma) * (1.0f - held) / speed * kLookStep;
            gamma = std::max(gamma, -1.5707964f);
            if (bankSine > 0.01f) {
                const float w = turning * std::sin(degToRad(std::min(left, 90.0f))) / bankSine * kLookStep;
                const float c = std::cos(w);
                const float sn = std::sin(w);
                const float nx = hx * c - hz * sn;
                const float nz = hz * c + hx * sn;
                hx = nx;
                hz = nz;
            }
        } else if (gamma < climb) {
            gamma = std::min(climb, gamma + rate * kLookStep);
        }
        const float d = speed * kLookStep;
        p.x += hx * std::cos(gamma) * d;
        p.z += hz * std::cos(gamma) * d;
        p.y += std::sin(gamma) * d;
        if (p.y > top + clearance) {
            // Climbing out above the highest ground: nothing further on
            // can be reached.
            if (t >= roundOut && gamma >= 0.0f) break;
            continue;
        }
        const float ground = own->area ? own->area->groundHeight(p.x, p.z) : 0.0f;
        if (p.y < ground + clearance) return true;
    }
    return false;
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
