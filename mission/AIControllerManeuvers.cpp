/*
 * Each AI step can pick and fly one dogfight maneuver. chooseManeuver scores the eight fixed ids
 * plus those from the actor's profile through scoreManeuver. scoreManeuver refreshes geometry_ and
 * may also write maneuverVariant, maneuverFlags and aimVector as a side effect, so the chooser
 * resets those before each score and keeps the winner's copy. startManeuver turns that state into
 * a first phase and timer and pushes kCommandManeuver. runManeuver then counts the timer down by
 * kStep, rebuilds the geometry and a ManeuverStep, and calls the maneuver's fly function until it
 * returns false. endManeuver then pops the command and, for a ground attack, ends that attack too.
 */
#include "mission/AIController.h"

#include "data/AngleHelpers.h"
#include "flight/TKPlane.h"
#include "formats/HXEntity.h"
#include "formats/HXProf.h"
#include "mission/AIPilot.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "mission/AIControllerParts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// The dogfight maneuvers of a computer pilot: each a small phase machine
// flown one AI step at a time through the autopilot's direct mode. The
// engagement geometry is measured, every candidate scored, the best one
// started, stepped and ended.

namespace {

// Maneuver ids.
constexpr int kTurnOffInLegs = 1;
constexpr int kJink = 3;
using AIControllerParts::kDefensiveTurn;
constexpr int kZoomAndPullOver = 5;
constexpr int kClimbRollDive = 6;
constexpr int kPursuit = 7;
constexpr int kExtendAndZoom = 13;
using AIControllerParts::kGroundAvoid;
using AIControllerParts::kStallRecovery;
constexpr int kAccelerate = 16;
using AIControllerParts::kGroundAttack;
using AIControllerParts::kAvoidanceLeg;

// Pursuit flags.
constexpr uint8_t kShortStart = 1;
// Bits of maneuverFlags. kShortStart, kTargetBehind and kHeadOn come from scoring a pursuit.
// kExtending and kLeadPoint are set only while the pursuit flies, and startManeuver clears them.
constexpr uint8_t kTargetBehind = 2;
constexpr uint8_t kExtending = 4;
constexpr uint8_t kHeadOn = 8;
constexpr uint8_t kLeadPoint = 0x10;

// Height above the ground, in world units, under which the plane counts as low when scoring,
// starting and stepping maneuvers.
constexpr float kLowHeight = 800.0f;
// Room for the eight fixed candidates plus up to seventeen from the profile; any profile entries
// past that are dropped.
constexpr int kMaxCandidates = 25;

using AIControllerParts::headingDegrees;

// A score clamped to 0 takes the candidate out of the choice, because chooseManeuver skips zero
// scores.
int clampScore(int v) { return std::clamp(v, 0, 9); }

// The pull of the maneuvers: the stick held back.
void pull(AIPilot& ap) { ap.setPitchCommand(16.0f); }

} // namespace

// Turns a vector about the vertical axis and drops its height, keeping its horizontal length. For
// example, (0,0,1) turned by 90 degrees gives (-1,0,0).
Vector3 rotateHeading(const Vector3& v, float degrees)
{
    const float a = degToRad(degrees);
    const float c = std::cos(a);
    const float s = std::sin(a);
    return {v.x * c - v.z * s, 0.0f, v.z * c + v.x * s};
}

// ---- Geometry and helpers ----

void AIController::computeGeometry(TKMissionActors* target)
{
    // Own speeds are filled in even without a target. threatBehind and headOn are cleared on every
    // call. Without a target plane only targetDistance is zeroed, and the other target fields keep
    // their last values.
    geometry_.geometryTarget = target;
    const TKPlane* own = plane();
    const JetDynamics* dynamics = ownDynamics();
    geometry_.ownSpeed = own ? own->velocity.length() : 0.0f;
    geometry_.ownCornerSpeed = dynamics ? static_cast<float>(dynamics->cornerSpeed()) : 0.0f;
    geometry_.ownMinSpeed = dynamics ? static_cast<float>(dynamics->minSpeed()) : 0.0f;
    geometry_.ownAirspeed = own ? own->equivalentAirspeed() : 0.0f;
    geometry_.threatBehind = 0;
    geometry_.headOn = 0;
    if (!own || !target || !target->plane) {
        geometry_.targetDistance = 0.0f;
        return;
    }
    const TKPlane& theirs = *target->plane;
    geometry_.toTarget = theirs.position - own->position;
    // Where the target will be relative to this plane if both fly straight on for 3 seconds.
    geometry_.toTargetIn3s = (theirs.position + theirs.velocity * 3.0f) - (own->position + own->velocity * 3.0f);
    geometry_.targetDistance = geometry_.toTarget.length();
    geometry_.angleOff = TKPlane::angleBetween(own->nose, geometry_.toTarget);
    geometry_.angleOffIn3s = TKPlane::angleBetween(own->nose, geometry_.toTargetIn3s);
    geometry_.targetAspect = TKPlane::angleBetween(geometry_.toTarget, theirs.velocity);
    // 0 means the target is flying straight at this plane, because its velocity then points
    // opposite toTarget.
    geometry_.targetNoseAngle = 180.0f - geometry_.targetAspect;
    geometry_.enemySpeed = theirs.velocity.length();
    geometry_.relativeHeading = wrapDegreesTo180(headingDegrees(own->nose) - headingDegrees(geometry_.toTarget));
    const Vector3 u =
        geometry_.targetDistance > 0.0f ? geometry_.toTarget * (1.0f / geometry_.targetDistance) : Vector3{};
    // Closing when the target's speed along the line of sight would cover the distance within 3
    // seconds, in either direction. For example, 300 along the line at 800 away gives 900 > 800.
    const bool closing = 3.0f * std::fabs(u.dot(theirs.velocity)) > geometry_.targetDistance;
    // The two cases exclude each other. A threat behind needs the target more than 100 degrees off
    // the nose and either coming within 80 degrees in 3 seconds, or pointing within 50 degrees and
    // closing. Head-on needs the target within 60 degrees of the nose, pointing within 60 degrees,
    // and closing.
    if (geometry_.angleOff >= 100.0f &&
        (geometry_.angleOffIn3s <= 80.0f || (geometry_.targetNoseAngle < 50.0f && closing)))
        geometry_.threatBehind = 1;
    else if (geometry_.angleOff <= 60.0f && geometry_.targetNoseAngle < 60.0f && closing) geometry_.headOn = 1;
}

bool AIController::isSlowOrStalled() const
{
    const TKPlane* own = plane();
    if (!own) return false;
    const JetDynamics* dynamics = ownDynamics();
    const float minimum = dynamics ? static_cast<float>(dynamics->minSpeed()) : 0.0f;
    return own->stalled != 0 || minimum >= own->equivalentAirspeed();
}

float AIController::maneuverSpeed() const
{
    const JetDynamics* dynamics = ownDynamics();
    const float minimum = dynamics ? static_cast<float>(dynamics->minSpeed()) : 0.0f;
    const float corner = dynamics ? static_cast<float>(dynamics->cornerSpeed()) : 0.0f;
    const float pitch = pilot() ? pilot()->pitchDegrees() : 0.0f;
    // With the nose up, the speed rises from the minimum toward the midpoint of minimum and corner
    // speed, by half the sine of the pitch. For example, minimum 100, corner 200 and pitch 30 give
    // 100 + 100 * 0.5 * 0.5 = 125.
    return pitch > 0.0f ? minimum + (corner - minimum) * std::sin(degToRad(pitch)) * 0.5f : minimum;
}

int AIController::verticalRating() const
{
    const JetDynamics* dynamics = ownDynamics();
    const int r = dynamics ? dynamics->verticalRating() : 0;
    // Integer steps that skip zero: a rating of 2 gives 3, 3 gives 4, 4 gives 6, 1 gives -4 and 0
    // gives -6.
    return r >= 2 ? 3 + 3 * (r - 2) / 2 : -3 - 3 * (2 - r) / 2;
}

float AIController::lowAltitudeFloor() const
{
    const TKPlane* own = plane();
    return (own ? own->groundHeight : 0.0f) + 200.0f;
}

void AIController::throttleForSpeed(float goal)
{
    AIPilot* ap = pilot();
    const TKPlane* own = plane();
    if (!ap || !own) return;
    // One throttle step per 5 units of speed, centred on 5, and floor(x + 5.5) rounds to the
    // nearest step. For example, goal 250 at speed 230 gives 4 + 5.5 = 9.5, so 9; a goal equal to
    // the speed gives 5.
    const float tenths = std::floor((goal - own->velocity.length()) / 5.0f + 5.5f);
    // A NaN goal from bad data reads as the goal reached.
    ap->setThrottleTarget(std::isnan(tenths) ? 5 : static_cast<int>(std::clamp(tenths, 0.0f, 10.0f)));
}

void AIController::speedControl(float goal)
{
    if (maneuver_.maneuverTarget && maneuver_.maneuverTarget->plane) {
        // Inside 1800 the goal is scaled by (3600 - d) / 1800. That is 1.5 times the goal at 900
        // and twice the goal at 0. Without a target plane, the passed goal is ignored and the
        // corner speed is used.
        if (geometry_.targetDistance < 1800.0f) goal = (3600.0f - geometry_.targetDistance) * goal / 1800.0f;
        if (skillRoll(0, attribute(kSkill)) && geometry_.enemySpeed >= geometry_.ownSpeed) goal *= 0.5f;
    } else {
        goal = geometry_.ownCornerSpeed;
    }
    throttleForSpeed(goal);
}

// Flies legVector at full throttle. It returns false once the leg's time runs out, so the caller
// can load the next leg.
bool AIController::followLeg()
{
    AIPilot* ap = pilot();
    if (!ap) return false;
    ap->setThrottleTarget(10);
    ap->flyToPoint(maneuver_.legVector);
    maneuver_.legTimer -= kStep;
    return maneuver_.legTimer > 0.0f;
}

bool AIController::pursuitStep(TKMissionActors* target)
{
    TKPlane* own = plane();
    AIPilot* ap = pilot();
    if (!own || !ap || !target || !target->plane) return false;
    const JetDynamics* dynamics = ownDynamics();
    const float maximum = dynamics ? static_cast<float>(dynamics->maxSpeed()) : 0.0f;
    const float minimum = dynamics ? static_cast<float>(dynamics->minSpeed()) : 0.0f;
    // The edge of the closing band: a quarter of the gun range.
    const float g = gunRange() / 4.0f;
    const Vector3 n = own->nose;
    // The target's speed along this plane's nose, never below this plane's own minimum speed.
    const float c = std::max(minimum, n.dot(target->plane->velocity));
    const Vector3 rel = target->plane->position - own->position;
    // How far the target lies along the nose axis, with its sign dropped.
    const float e = std::fabs(rel.dot(n));
    float goal;
    if (e > g) {
        // Beyond the band, the goal rises from c toward the maximum speed over 3000 units of
        // excess. For example, g 250 and e 1750 give half the way. When the maximum is not above
        // c, the goal is the maximum.
        goal = maximum > c ? c + std::min(1.0f, (e - g) / 3000.0f) * (maximum - c) : maximum;
    } else {
        // Inside the band the goal runs from maneuverSpeed at e = 0 up to c at the band's edge.
        const float m = maneuverSpeed();
        // Without a gun range there is no band to close through.
        goal = g > 0.0f ? m + (c - m) * e / g : c;
    }
    throttleForSpeed(goal);
    // When gunSnap returns true, the step reports true without flying toward the target.
    if (gunSnap(target)) return true;
    return ap->flyToPoint(rel);
}

// ---- Scores ----

int AIController::scoreManeuver(int id, TKMissionActors* target)
{
    // The geometry is recomputed for the scored target, so later reads of geometry_ reflect the
    // last candidate scored.
    computeGeometry(target);
    const TKPlane* own = plane();
    AIPilot* ap = pilot();
    if (!own) return 0;
    const JetDynamics* dynamics = ownDynamics();
    const float corner = geometry_.ownCornerSpeed;
    const float minimum = geometry_.ownMinSpeed;
    // Each startManeuver adds one use, so repeated maneuvers score lower. Ids outside the table
    // count as unused.
    const int uses = id >= 0 && id < static_cast<int>(maneuver_.maneuverUses.size()) ? maneuver_.maneuverUses[id] : 0;
    const int s = attribute(kSkill);
    const float gun = gunRange();
    const float d = geometry_.targetDistance;
    const bool hasPlane = target && target->plane;
    const float altitude = own->position.y;
    const bool low = own->groundHeight + kLowHeight > altitude;
    const float tna = geometry_.targetNoseAngle;

    // Shared by the zoom and the climb-roll-dive. A target within 35 degrees of the nose adds 4 if
    // in 3 seconds it will be more than 145 degrees off and pointing at this plane, and takes 10
    // otherwise. A target more than 90 degrees off and pointing at this plane adds 7 within twice
    // the gun range, and takes 2 beyond it.
    auto common = [&](int b) {
        if (geometry_.angleOff < 35.0f) b += geometry_.angleOffIn3s > 145.0f && tna < 45.0f ? 4 : -10;
        else if (geometry_.angleOff > 90.0f && tna < 45.0f) b += 2.0f * gun > d ? 7 : -2;
        return b;
    };

    switch (id) {
    case kTurnOffInLegs: {
        if (!hasPlane || tna > 20.0f || isSlowOrStalled() || low || geometry_.threatBehind) return 0;
        // Each two earlier uses take one point; at the end half the skill is taken off.
        int g = 5 - uses / 2;
        if (tna < 30.0f && geometry_.angleOff > 90.0f) {
            g += 2;
            if (geometry_.angleOff > 135.0f && gun > d) g += 2;
        } else {
            g -= tna > 90.0f ? 10 : tna > 45.0f ? 4 : 0;
            if (geometry_.angleOff < 90.0f) g -= 3;
            if (d > gun) g -= 3;
        }
        return clampScore(g - s / 2);
    }
    case kJink: {
        // The variant is written even when the score is 0, which is why the chooser resets it
        // before each candidate.
        maneuver_.maneuverVariant = 0;
        if (!hasPlane || tna > 20.0f) return 0;
        int f = geometry_.angleOff < 90.0f ? 2 : 5;
        if (geometry_.angleOff > 135.0f && gun >= d) f += 3;
        if (d > gun) f -= 3;
        // Only a quarter of the skill is taken off here.
        return clampScore(f - s / 4);
    }
    case kDefensiveTurn: {
        if (!hasPlane || tna > 20.0f || isSlowOrStalled() || low || geometry_.threatBehind) return 0;
        int r;
        if (geometry_.angleOff < 35.0f) {
            r = geometry_.angleOffIn3s > 135.0f && tna < 45.0f ? 9 : -5;
        } else if (tna < 30.0f && geometry_.angleOff > 90.0f) {
            r = geometry_.angleOff > 135.0f && gun > d ? 9 : 7;
        } else {
            r = tna > 45.0f ? 3 : 5;
            if (geometry_.angleOff < 90.0f) r -= 2;
            if (d > 2.0f * gun) r -= 3;
        }
        // Airspeed under the minimum costs 8 points; airspeed under corner speed costs 2.
        if (minimum > geometry_.ownAirspeed) r -= 8;
        else if (corner > geometry_.ownAirspeed) r -= 2;
        return clampScore(r);
    }
    case kZoomAndPullOver: {
        // The variant becomes the starting phase in startManeuver. 3 starts by levelling and
        // pulling up into the vertical; 1, set above combat altitude, starts with a dive.
        maneuver_.maneuverVariant = 3;
        if (!hasPlane || isSlowOrStalled() || geometry_.threatBehind || corner > geometry_.ownAirspeed) return 0;
        int b = 3 - 2 * uses;
        if (geometry_.toTargetIn3s.y < -2500.0f) b -= 7;
        else if (geometry_.toTargetIn3s.y >= 1250.0f) b += 2;
        b = common(b);
        if (geometry_.enemySpeed / 2.0f > geometry_.ownSpeed) b -= 4;
        else if (geometry_.enemySpeed > geometry_.ownSpeed) b -= 2;
        else if (geometry_.ownSpeed > 2.0f * geometry_.enemySpeed) b += 2;
        b += verticalRating();
        if (low) {
            b += 4;
        } else if (altitude > static_cast<float>(intelDistance(kCombatAltitude))) {
            b -= 6;
            maneuver_.maneuverVariant = 1;
        }
        return clampScore(b);
    }
    case kClimbRollDive: {
        // The variant 3 start levels and rolls inverted before the dive. Variant 2, set when
        // faster than corner speed, first bleeds speed in a climb.
        maneuver_.maneuverVariant = 3;
        if (!hasPlane || altitude < own->groundHeight + 4200.0f || geometry_.threatBehind) return 0;
        int b = 3 - 2 * uses;
        b += geometry_.toTargetIn3s.y <= -2000.0f ? 2 : -7;
        b = common(b);
        if (geometry_.ownAirspeed > corner) {
            b -= 4;
            maneuver_.maneuverVariant = 2;
        } else if (isSlowOrStalled()) {
            b += 6;
        }
        if (geometry_.ownSpeed > 2.0f * geometry_.enemySpeed) b -= 6;
        else if (geometry_.ownSpeed > geometry_.enemySpeed) b -= 3;
        else if (geometry_.enemySpeed > geometry_.ownSpeed) b += 2;
        return clampScore(b);
    }
    case kPursuit: {
        maneuver_.maneuverFlags = 0;
        if (own->stalled || !hasPlane) return 0;
        // At skill 13 or under, a failed skill roll returns a fixed 7 or 3 without setting any
        // flags. The 7 goes to a target near the nose at low aspect, or to one beyond gun range.
        if (s <= 13 && !skillRoll(-7, s))
            return (geometry_.angleOff < 60.0f && geometry_.targetAspect < 60.0f) || d > gun ? 7 : 3;
        if (tna < 90.0f) maneuver_.maneuverFlags |= kShortStart;
        int f;
        if (geometry_.angleOff > 110.0f) {
            f = 2;
            maneuver_.maneuverFlags |= kShortStart;
        } else {
            f = geometry_.angleOff < 50.0f ? 8 : 5;
        }
        if (geometry_.targetAspect < 90.0f) f += 4;
        const float el = elevationDegrees(geometry_.toTarget);
        // A steep climb to the target costs more the steeper it is. For example, 70 degrees costs
        // 6 + 50 * 6 / 25 = 18. The clamp below still keeps pursuit at least 1, so it stays a
        // candidate.
        if (el > 45.0f) f -= (6 + (isSlowOrStalled() ? 2 : 0)) + static_cast<int>((el - 20.0f) * 6.0f / 25.0f);
        else if (el < -30.0f) f -= 4;
        else f += 4;
        if (geometry_.threatBehind) {
            maneuver_.maneuverFlags |= kTargetBehind;
            // Only the relative 3-second position is kept here; the chooser carries it over for
            // the winner.
            maneuver_.aimVector = geometry_.toTargetIn3s;
            f += 10;
        } else if (geometry_.headOn) {
            maneuver_.maneuverFlags |= kHeadOn;
            maneuver_.aimVector = geometry_.toTargetIn3s;
            f += 10;
        }
        return std::clamp(f, 1, 9);
    }
    case kExtendAndZoom: {
        const float ceiling = dynamics ? dynamics->ceiling() : 0.0f;
        if (!hasPlane || isSlowOrStalled() || altitude >= ceiling) return 0;
        int h = 1 - 2 * uses;
        if (geometry_.ownSpeed > geometry_.enemySpeed && geometry_.toTarget.y > -400.0f &&
            geometry_.ownSpeed >= (minimum + corner) / 2.0f && (geometry_.threatBehind || geometry_.headOn)) {
            // A speed margin adds up to about 5 points in proportion. For example, 300 against 200
            // adds 100 * 5 / 200 = 2.
            h += minimum >= geometry_.enemySpeed || geometry_.enemySpeed <= 0.0f
                     ? 5
                     : static_cast<int>((geometry_.ownSpeed - geometry_.enemySpeed) * 5.0f / geometry_.enemySpeed);
        }
        if (d > static_cast<float>(intelDistance(kIrMissileMax)) && tna < 30.0f) {
            h += 5;
        } else if (gun > d) {
            h -= 5;
            if (tna < 20.0f) h -= 5;
        }
        h += verticalRating();
        if (low) h += 4;
        return clampScore(h);
    }
    case kGroundAvoid: {
        if (target || (ap && ap->approachRunning())) return 0;
        const float height = altitude - own->groundHeight;
        // k runs from 2 at skill 8 or under to 5 from skill 18 up. m grows with bank: a 90-degree
        // bank gives 1 + 0.5 * sin 45, about 1.35. The maneuver scores 10 when the height above
        // the ground is under m times k.
        const int k = std::min(5, std::max(s, 8) * 9 / 32);
        const float bank = ap ? ap->bankDegrees() : 0.0f;
        const float m = 1.0f + 0.5f * std::sin(degToRad(bank / 2.0f));
        if (m * static_cast<float>(k) > height) return 10;
        if (altitude < own->groundHeight + 200.0f && own->velocity.y < 0.0f) return 10;
        return 0;
    }
    case kStallRecovery: {
        if (target || (ap && ap->approachRunning())) return 0;
        const float pitch = ap ? ap->pitchDegrees() : 0.0f;
        // Scores 10 when stalled, or at or under minimum speed with the nose more than 30 degrees
        // up.
        if (own->stalled || (minimum >= geometry_.ownAirspeed && pitch > 30.0f)) return 10;
        return 0;
    }
    case kAccelerate:
        // Only pilots under skill 12 see this as an option, and only at the lowest score.
        return s < 12 ? 1 : 0;
    case kGroundAttack: {
        // Falls back to the actor's own target when no ground target is set.
        const TKMissionActors* ground = targets_.groundTarget ? targets_.groundTarget : actor->target;
        if (!ground || ground->destroyed) return 0;
        const HXEntity* entity = entityOf(ground);
        return entity && entity->targetByte == 2 && (loadedWeaponMask() & 0xfc) ? 5 : 0;
    }
    default:
        return 0;
    }
}

// ---- Choice, start, run, end ----

bool AIController::chooseManeuver()
{
    struct Candidate {
        int id;
        int bonus;
    };
    // The eight fixed ids are scored every time. Each profile entry packs the id in the low byte
    // and a signed bonus in the high byte; for example, 0xFE07 gives id 7 with bonus -2. A match
    // with a fixed id replaces that id's bonus, and any other id is appended.
    Candidate candidates[kMaxCandidates] = {{kAvoidanceLeg, 0}, {kGroundAvoid, 0}, {kStallRecovery, 0},
                                            {kAccelerate, 0},   {21, 0},           {kPursuit, 0},
                                            {kGroundAttack, 0}, {kDefensiveTurn, 0}};
    const int fixedCount = 8;
    int count = fixedCount;
    if (actor && actor->profile) {
        for (uint16_t pair : actor->profile->maneuvers) {
            const int id = pair & 0xff;
            const int bonus = static_cast<int8_t>(pair >> 8);
            bool fixed = false;
            for (int i = 0; i < fixedCount; ++i) {
                if (candidates[i].id == id) {
                    candidates[i].bonus = bonus;
                    fixed = true;
                }
            }
            if (!fixed && count < kMaxCandidates) candidates[count++] = {id, bonus};
        }
    }

    int best = -1000;
    int bestId = 0;
    int bestVariant = 0;
    uint8_t bestFlags = 0;
    Vector3 bestAim = maneuver_.aimVector;
    for (int i = 0; i < count; ++i) {
        // scoreManeuver writes these only in some cases, so stale values from the last candidate
        // must not pass to this one.
        maneuver_.maneuverVariant = 0;
        maneuver_.maneuverFlags = 0;
        const int score = scoreManeuver(candidates[i].id, targets_.airTarget);
        if (score == 0) continue;
        // Adds -1 or +1 at random. Because the test is strictly greater, a tie keeps the earlier
        // candidate.
        const int total = score + candidates[i].bonus + (drawRandom() & 1) * 2 - 1;
        if (total > best) {
            best = total;
            bestId = candidates[i].id;
            bestVariant = maneuver_.maneuverVariant;
            bestFlags = maneuver_.maneuverFlags;
            bestAim = maneuver_.aimVector;
        }
    }
    // best starts at -1000, so any candidate with a non-zero score replaces it; bestId stays 0
    // only when every score was 0.
    if (bestId == 0) return false;
    maneuver_.aimVector = bestAim;
    maneuver_.maneuverVariant = bestVariant;
    maneuver_.maneuverFlags = bestFlags;
    // The first step is flown at once, in the same AI step as the choice.
    startManeuver(bestId, targets_.airTarget, 0);
    std::printf("AI %s#%d maneuver %d wins (score %d)\n", actor->name.c_str(), actor->actorId, bestId, best);
    return runManeuver();
}

void AIController::startManeuver(int id, TKMissionActors* target, uint8_t reactionLevel)
{
    maneuver_.maneuverReaction = reactionLevel;
    maneuver_.maneuverTarget = target;
    // Two seconds unless the id's case below sets another timer.
    maneuver_.maneuverTimer = 2.0f;
    maneuver_.maneuverPhase = 0;
    maneuver_.maneuverCount = 0;
    maneuver_.maneuverId = id;
    const TKPlane* own = plane();
    maneuver_.startHeading = own ? headingDegrees(own->nose) : 0.0f;
    if (id >= 0 && id < static_cast<int>(maneuver_.maneuverUses.size())) ++maneuver_.maneuverUses[id];
    // A running approach would fight the maneuver's direct-mode steering. The command pushed here
    // is popped by endManeuver.
    if (pilot()) pilot()->cancelApproach();
    pushCommand(kCommandManeuver);
    computeGeometry(target);
    switch (id) {
    case kTurnOffInLegs:
        // The first leg turns 30 degrees toward the side given by relativeHeading. Four legs of 1
        // second each are allowed.
        maneuver_.legVector = rotateHeading(own ? own->nose : Vector3{0.0f, 0.0f, -1.0f},
                                            geometry_.relativeHeading >= 0.0f ? 30.0f : -30.0f);
        maneuver_.legTimer = 1.0f;
        maneuver_.maneuverCount = 4;
        break;
    case kJink:
        maneuver_.maneuverTimer = 4.0f;
        break;
    case kDefensiveTurn:
        maneuver_.maneuverSide = geometry_.relativeHeading >= 0.0f ? 1 : 0;
        break;
    case kZoomAndPullOver:
    case kClimbRollDive:
        // The variant written during scoring picks the phase this maneuver starts in.
        maneuver_.maneuverPhase = maneuver_.maneuverVariant;
        maneuver_.maneuverTimer = 5.0f;
        break;
    case kPursuit: {
        maneuver_.maneuverTimer = (maneuver_.maneuverFlags & kShortStart) ? 1.0f : 2.0f;
        const bool high = own && own->position.y >= own->groundHeight + kLowHeight;
        // A target behind or head-on gets 4 seconds, but only at or above the low height.
        if ((maneuver_.maneuverFlags & (kTargetBehind | kHeadOn)) && high) maneuver_.maneuverTimer = 4.0f;
        // Extending and lead-point are states of a running pursuit and must not carry over from an
        // earlier one.
        maneuver_.maneuverFlags &= static_cast<uint8_t>(~(kExtending | kLeadPoint));
        break;
    }
    case kExtendAndZoom:
        maneuver_.maneuverTimer = 4.0f;
        maneuver_.maneuverPhase = 1;
        break;
    case kAccelerate:
        maneuver_.maneuverTimer = 1.5f;
        break;
    default:
        break;
    }
}

void AIController::endManeuver(uint8_t reason)
{
    // Safe to call twice: with no maneuver running it does nothing.
    if (maneuver_.maneuverId == 0) return;
    std::printf("AI %s#%d maneuver %d ends\n", actor->name.c_str(), actor->actorId, maneuver_.maneuverId);
    // Clears the standing reaction only if it is the one this maneuver was started for.
    if (maneuver_.maneuverReaction != 0 && maneuver_.maneuverReaction == orders_.reaction) orders_.reaction = 0;
    // A ground-attack maneuver also ends the attack. endGroundAttack skips its own pop while
    // maneuverId still names the ground attack, so only kCommandManeuver is popped here.
    if (maneuver_.maneuverId == kGroundAttack) endGroundAttack(reason != 0);
    stack_.lastCommandCode = maneuver_.maneuverId;
    maneuver_.maneuverId = 0;
    maneuver_.maneuverTarget = nullptr;
    maneuver_.maneuverReaction = 0;
    popCommand(kCommandManeuver, reason != 0);
}

bool AIController::runManeuver()
{
    if (maneuver_.maneuverId == 0) return false;
    AIPilot* ap = pilot();
    TKPlane* own = plane();
    // Without a pilot or a plane nothing can be flown, so the maneuver ends at once.
    if (!ap || !own) {
        endManeuver(1);
        return false;
    }
    ap->setDirectMode();
    // This is the only countdown for most maneuvers, one kStep per step.
    maneuver_.maneuverTimer -= kStep;
    TKMissionActors* target = maneuver_.maneuverTarget;
    // A dead target, or one without a plane, is treated as none, so the fly functions see null.
    if (target && (!target->plane || target->destroyed)) target = nullptr;
    computeGeometry(target);
    ManeuverStep step;
    step.ap = ap;
    step.own = own;
    step.target = target;
    step.corner = geometry_.ownCornerSpeed;
    const int s = attribute(kSkill);
    // The pitch in degrees that the jink dives and climbs at: 15 at skill 8 and 45 at skill 16.
    step.k = 5.0f + static_cast<float>(s * s) * 40.0f / 256.0f;
    step.altitude = own->position.y;
    step.ground = own->groundHeight;
    step.low = step.altitude < step.ground + kLowHeight;
    step.pitch = ap->pitchDegrees();
    step.dynamics = ownDynamics();
    step.minimum = geometry_.ownMinSpeed;

    bool going = false;
    switch (maneuver_.maneuverId) {
    case kTurnOffInLegs: going = flyTurnOffInLegs(step); break;
    case kJink: going = flyJink(step); break;
    case kDefensiveTurn: going = flyDefensiveTurn(step); break;
    case kZoomAndPullOver: going = flyZoomAndPullOver(step); break;
    case kClimbRollDive: going = flyClimbRollAndDive(step); break;
    case kPursuit: going = flyPursuit(step); break;
    case kExtendAndZoom: going = flyExtendAndZoom(step); break;
    case kGroundAvoid: going = flyGroundAvoid(step); break;
    case kStallRecovery: going = flyStallRecovery(step); break;
    case kAccelerate: going = flyAccelerate(step); break;
    case kGroundAttack: going = flyGroundAttack(step); break;
    case kAvoidanceLeg: going = followLeg(); break;
    default: break;  // no such maneuver (21 among them): it ends at once
    }

    // A fly function may have ended the maneuver itself, so going counts only while a maneuver id
    // is still set.
    if (going && maneuver_.maneuverId != 0) {
        if (timing_.tickCount % 25 == 0)
            std::printf("AI %s#%d maneuver %d phase=%d timer=%.1f bank=%.0f pitch=%.0f\n", actor->name.c_str(),
                        actor->actorId, maneuver_.maneuverId, maneuver_.maneuverPhase, maneuver_.maneuverTimer,
                        ap->bankDegrees(), ap->pitchDegrees());
        return true;
    }
    // Leaves direct mode for cruise after the maneuver is popped.
    endManeuver(1);
    ap->setCruiseMode();
    return false;
}

// ---- The maneuvers, one step each: true while the maneuver goes on ----

bool AIController::flyTurnOffInLegs(const ManeuverStep& step)
{
    // Ends once the target is within 60 degrees of the nose, the target is lost, or the legs are
    // used up.
    if (!step.target || geometry_.angleOff < 60.0f || maneuver_.maneuverCount <= 0) return false;
    if (!followLeg()) {
        --maneuver_.maneuverCount;
        // Each later leg turns 60 degrees the same way from the nose as it then points.
        maneuver_.legVector = rotateHeading(step.own->nose, -60.0f);
        maneuver_.legTimer = 1.0f;
    }
    speedControl(step.corner);
    return true;
}

bool AIController::flyJink(const ManeuverStep& step)
{
    AIPilot* ap = step.ap;
    auto newLeg = [&] {
        // Leg angles follow the count: 32, -64, -32, 64, then repeat.
        const int n = ++maneuver_.maneuverCount;
        float angle = (n & 1) ? 32.0f : 64.0f;
        if (n & 2) angle = -angle;
        maneuver_.legVector = rotateHeading(step.own->nose, angle);
        maneuver_.legTimer = 1.0f;
    };
    // A spent timer sends the jink to the level-off phase, which ends it once the pitch is level.
    if (maneuver_.maneuverTimer <= 0.0f) maneuver_.maneuverPhase = 6;
    // Phase 0 picks the next move. 1 flies a leg; 2 and 3 roll inverted and dive at -k; 4 and 5
    // pull up and climb at k. After 3 and 5 the jink returns to 0.
    switch (maneuver_.maneuverPhase) {
    case 0:
        if (isSlowOrStalled()) {
            if (!step.low) {
                maneuver_.maneuverPhase = 2;
            } else {
                maneuver_.maneuverPhase = 1;
                newLeg();
            }
        } else if (step.low) {
            maneuver_.maneuverPhase = 4;
        } else {
            // Values 0 and 3 both give a leg, so half the draws choose one.
            const int r = drawRandom() & 3;
            if (r == 1) maneuver_.maneuverPhase = 2;
            else if (r == 2) maneuver_.maneuverPhase = 4;
            else {
                maneuver_.maneuverPhase = 1;
                newLeg();
            }
        }
        return true;
    case 1:
        if (!followLeg()) maneuver_.maneuverPhase = 0;
        return true;
    case 2:
        throttleForSpeed(step.corner);
        if (ap->holdBank(180.0f, 5.0f)) pull(*ap);
        if (ap->pitchDegrees() >= -30.0f) maneuver_.maneuverPhase = 3;
        return true;
    case 3:
        if (step.low || geometry_.ownSpeed >= step.corner) {
            if (ap->holdPitch(5.0f, 5.0f)) maneuver_.maneuverPhase = 0;
        } else {
            ap->holdPitch(-step.k, 5.0f);
        }
        return true;
    case 4:
        if (ap->holdBank(0.0f, 5.0f)) pull(*ap);
        if (ap->pitchDegrees() >= 30.0f) maneuver_.maneuverPhase = 5;
        return true;
    case 5:
        if (step.altitude > step.ground + kLowHeight || isSlowOrStalled()) {
            if (ap->holdPitch(-5.0f, 5.0f)) maneuver_.maneuverPhase = 0;
        } else {
            ap->holdPitch(step.k, 5.0f);
        }
        return true;
    default:
        return !levelOff(step);
    }
}

bool AIController::levelOff(const ManeuverStep& step)
{
    throttleForSpeed(step.corner);
    return step.ap->holdPitch(0.0f, 5.0f);
}

bool AIController::flyDefensiveTurn(const ManeuverStep& step)
{
    AIPilot* ap = step.ap;
    // How far the heading has swung since the start, in degrees from 0 to 180.
    const float turned = std::fabs(wrapDegreesTo180(headingDegrees(step.own->nose) - maneuver_.startHeading));
    // Gives the recovery at most 2 seconds past the timer.
    if (maneuver_.maneuverTimer < -2.0f) return false;
    // After 90 degrees of turn or on timeout, the plane holds 10 degrees nose up and the maneuver
    // ends once that pitch is reached.
    if (turned >= 90.0f || maneuver_.maneuverTimer <= 0.0f) return !ap->holdPitch(10.0f, 5.0f);
    ap->setThrottleTarget(10);
    float bank = step.low ? 60.0f : 90.0f;
    if (maneuver_.maneuverSide != 1) bank = -bank;
    // The bank tolerance is a loose 30 degrees until the bank is first reached, then a tight 5
    // degrees while pulling.
    if (ap->holdBank(bank, maneuver_.maneuverPhase == 0 ? 30.0f : 5.0f)) {
        maneuver_.maneuverPhase = 1;
        pull(*ap);
    }
    return true;
}

bool AIController::flyZoomAndPullOver(const ManeuverStep& step)
{
    AIPilot* ap = step.ap;
    if (maneuver_.maneuverTimer <= 0.0f) return false;
    throttleForSpeed(step.corner);
    // The roll-out aims at the target when there is one, else along the current nose.
    const Vector3 v = step.target ? geometry_.toTarget : step.own->nose;
    // Phase 1 dives to combat altitude, 2 gains corner speed, 3 levels, and 4 pulls to the
    // vertical. 6 pulls over until 45 degrees; phases 5, 7 and 8 are shared through
    // rollOutOfTheVertical.
    switch (maneuver_.maneuverPhase) {
    case 1:
        if (step.altitude > static_cast<float>(intelDistance(kCombatAltitude))) ap->holdPitch(-30.0f, 5.0f);
        else maneuver_.maneuverPhase = 2;
        return true;
    case 2:
        ap->setThrottleTarget(10);
        ap->holdPitch(step.low ? 5.0f : -30.0f, 5.0f);
        if (geometry_.ownSpeed >= step.corner) maneuver_.maneuverPhase = 3;
        return true;
    case 3:
        if (ap->holdPitch(0.0f, 5.0f)) maneuver_.maneuverPhase = 4;
        return true;
    case 4:
        if (ap->holdPitch(90.0f, 5.0f)) maneuver_.maneuverPhase = 5;
        return true;
    case 6:
        pull(*ap);
        if (ap->pitchDegrees() <= 45.0f) maneuver_.maneuverPhase = 7;
        return true;
    default:
        return rollOutOfTheVertical(step, v);
    }
}

bool AIController::flyClimbRollAndDive(const ManeuverStep& step)
{
    AIPilot* ap = step.ap;
    if (maneuver_.maneuverTimer <= 0.0f) return false;
    throttleForSpeed(step.corner);
    const Vector3 v = step.target ? geometry_.toTarget : step.own->nose;
    // Phase 1 climbs to 2200 above the ground, 2 bleeds speed under corner, 3 levels and rolls
    // inverted, and 4 noses straight down. 6 pulls out until 45 degrees down.
    switch (maneuver_.maneuverPhase) {
    case 1:
        ap->holdPitch(30.0f, 5.0f);
        if (step.altitude > step.ground + 2200.0f) maneuver_.maneuverPhase = 2;
        return true;
    case 2:
        throttleForSpeed(step.minimum);
        ap->holdPitch(20.0f, 5.0f);
        if (geometry_.ownSpeed < step.corner) maneuver_.maneuverPhase = 3;
        return true;
    case 3:
        if (ap->holdPitch(0.0f, 5.0f) && ap->holdBank(180.0f, 5.0f)) maneuver_.maneuverPhase = 4;
        return true;
    case 4:
        if (ap->holdPitch(-90.0f, 5.0f)) maneuver_.maneuverPhase = 5;
        return true;
    case 6:
        pull(*ap);
        if (ap->pitchDegrees() >= -45.0f) maneuver_.maneuverPhase = 7;
        return true;
    default:
        return rollOutOfTheVertical(step, v);
    }
}

bool AIController::rollOutOfTheVertical(const ManeuverStep& step, const Vector3& v)
{
    AIPilot* ap = step.ap;
    switch (maneuver_.maneuverPhase) {
    case 5: {
        // Adding the relative bearing to the current bank rolls the lift toward v.
        const float a = ap->relativeBearing(v);
        ap->holdBank(ap->bankDegrees() + a, 5.0f);
        if (std::fabs(a) < 5.0f || isSlowOrStalled()) maneuver_.maneuverPhase = 6;
        return true;
    }
    case 7:
        if (ap->holdPitch(step.target ? elevationDegrees(v) : 0.0f, 5.0f)) maneuver_.maneuverPhase = 8;
        return true;
    default:
        // Phase 8, and any phase not listed, levels the wings and ends once they are level.
        return !ap->holdBank(0.0f, 5.0f);
    }
}

bool AIController::flyPursuit(const ManeuverStep& step)
{
    AIPilot* ap = step.ap;
    TKMissionActors* target = step.target;
    if (!target) return false;
    // Read before any branch, so that switching to a lead point below can give it a fresh timer.
    bool expired = maneuver_.maneuverTimer < 0.0f;
    // The aspect is tracked only while the target-behind flag is set.
    if (maneuver_.maneuverFlags & kTargetBehind) maneuver_.pursuitAspect = geometry_.targetAspect;
    if (maneuver_.maneuverFlags & kExtending) {
        if (maneuver_.maneuverFlags & kTargetBehind) maneuver_.maneuverFlags &= static_cast<uint8_t>(~kTargetBehind);
        else if (maneuver_.pursuitAspect < 80.0f) maneuver_.maneuverFlags &= static_cast<uint8_t>(~kExtending);
        extendAlongAim(*ap);
    } else if ((maneuver_.maneuverFlags & kTargetBehind) && maneuver_.pursuitAspect >= 80.0f) {
        maneuver_.maneuverFlags &= static_cast<uint8_t>(~kTargetBehind);
        maneuver_.maneuverFlags |= kExtending;
        extendAlongAim(*ap);
    } else if (maneuver_.maneuverFlags & kLeadPoint) {
        if (geometry_.angleOff <= 45.0f) {
            pursuitStep(target);
            maneuver_.maneuverFlags &= static_cast<uint8_t>(~kLeadPoint);
        } else if (ap->flyToPoint(maneuver_.aimVector - step.own->position)) {
            maneuver_.maneuverFlags &= static_cast<uint8_t>(~kLeadPoint);
        }
    } else if (tryCollisionAvoidance(target)) {
        // The avoidance leg just started is the maneuver now running;
        // ending "the maneuver" here ends that leg after its first step.
        return false;
    } else if (maneuver_.maneuverFlags & kHeadOn) {
        // The lead point is taken when 2v²/9 reaches the distance. For example, an enemy at 300
        // switches inside 20000.
        if (2.0f * geometry_.enemySpeed * geometry_.enemySpeed / 9.0f >= geometry_.targetDistance) {
            maneuver_.maneuverFlags &= static_cast<uint8_t>(~kHeadOn);
            maneuver_.maneuverFlags |= kLeadPoint;
            maneuver_.maneuverTimer = 4.0f;
            expired = false;
            // Four seconds ahead along the target's present velocity.
            maneuver_.aimVector = target->plane->position + target->plane->velocity * 4.0f;
        } else {
            pursuitStep(target);
        }
    } else if (geometry_.angleOff <= 60.0f && geometry_.targetNoseAngle < 60.0f) {
        maneuver_.maneuverFlags |= kHeadOn;
        pursuitStep(target);
    } else if (pursuitStep(target)) {
        return false;
    }
    return !expired;
}

void AIController::extendAlongAim(AIPilot& ap)
{
    // A 45-degree climb along the aim, level when too slow to climb.
    const float h = isSlowOrStalled() ? 0.0f : std::hypot(maneuver_.aimVector.x, maneuver_.aimVector.z);
    // A height equal to the horizontal length of the aim gives the 45-degree climb.
    ap.flyToPoint({maneuver_.aimVector.x, h, maneuver_.aimVector.z});
    throttleForSpeed(maneuverSpeed());
}

bool AIController::flyExtendAndZoom(const ManeuverStep& step)
{
    AIPilot* ap = step.ap;
    if (!step.target) return false;
    // The horizontal distance; the phases test it against the infrared missile's maximum range.
    const float h = std::hypot(geometry_.toTarget.x, geometry_.toTarget.z);
    const float irMax = static_cast<float>(intelDistance(kIrMissileMax));
    switch (maneuver_.maneuverPhase) {
    case 1:
        // Ends at once when the target is already inside that range.
        if (h < irMax) return false;
        ap->flyToPoint({geometry_.toTarget.x, 0.0f, geometry_.toTarget.z});
        ap->setThrottleTarget(10);
        // Turns level onto the target's bearing at full throttle, and goes on once within 5
        // degrees.
        if (std::fabs(geometry_.relativeHeading) < 5.0f) maneuver_.maneuverPhase = 2;
        return true;
    case 2:
        if (!isSlowOrStalled()) maneuver_.maneuverPhase = 3;
        else if (ap->holdPitch(0.0f, 5.0f)) ap->holdBank(0.0f, 5.0f);
        return true;
    case 3: {
        // Together with runManeuver's countdown, the timer falls two kSteps per step in this
        // phase.
        maneuver_.maneuverTimer -= kStep;
        // A zero minimum speed in the aircraft's record leaves the climb at
        // its base angle instead of dividing by it.
        const float climb = step.minimum > 0.0f
                                ? std::min((geometry_.ownAirspeed - step.corner) * 30.0f / step.minimum + 30.0f, 60.0f)
                                : 30.0f;
        ap->holdPitch(climb, 5.0f);
        ap->setThrottleTarget(10);
        // Phase 4 levels off and ends the maneuver once level.
        if (maneuver_.maneuverTimer < 0.0f || isSlowOrStalled() || h < irMax) maneuver_.maneuverPhase = 4;
        return true;
    }
    default:
        return !levelOff(step);
    }
}

bool AIController::flyGroundAvoid(const ManeuverStep& step)
{
    constexpr float kClearAheadMargin = 1.5f;
    AIPilot* ap = step.ap;
    // A true result from checkEject ends the maneuver.
    if (checkEject(2) || maneuver_.maneuverTimer < 0.0f) return false;
    // Climbing 200 m over the ground below ends the pull-out, unless the
    // ground ahead rises still: over hills the climb must clear it, with
    // room to spare so that the watch does not start it again at once.
    if (step.own->velocity.y > 0.0f && step.altitude > step.ground + 200.0f && !groundAhead(kClearAheadMargin)) {
        ap->holdPitch(30.0f, 10.0f);
        ap->setThrottleTarget(10);
        return false;
    }
    // Nose down with speed in hand, the throttle comes back to 1 so the dive does not gather
    // speed; otherwise it goes to full.
    ap->setThrottleTarget(step.pitch < 0.0f && geometry_.ownAirspeed > step.minimum ? 1 : 10);
    ap->holdPitch(30.0f, 10.0f);
    return true;
}

bool AIController::flyStallRecovery(const ManeuverStep& step)
{
    AIPilot* ap = step.ap;
    if (maneuver_.maneuverTimer < 0.0f || checkEject(1)) return false;
    // Nose below the horizon and not stalled means the recovery is done.
    if (step.pitch < 0.0f && !step.own->stalled) return false;
    // Steeply nose up while stalled, the throttle is cut.
    if (step.pitch > 60.0f && step.own->stalled) {
        ap->setThrottleTarget(0);
    } else {
        ap->setThrottleTarget(10);
        if (!step.own->stalled) ap->holdPitch(-30.0f, 10.0f);
    }
    return true;
}

bool AIController::flyAccelerate(const ManeuverStep& step)
{
    // Ends when the timer runs out or the airspeed passes midway between minimum and corner speed.
    if (maneuver_.maneuverTimer <= 0.0f || geometry_.ownAirspeed > (step.minimum + step.corner) / 2.0f) return false;
    throttleForSpeed(step.dynamics ? static_cast<float>(step.dynamics->maxSpeed()) : 0.0f);
    step.ap->holdPitch(5.0f, 5.0f);
    return true;
}

bool AIController::flyGroundAttack(const ManeuverStep& step)
{
    // Steers at the controller's ground target, not at maneuverTarget.
    if (!targets_.groundTarget) return false;
    // Undoes the direct mode that runManeuver set, since the attack flies through cruise mode and
    // approaches.
    step.ap->setCruiseMode();
    groundAttackStep(targets_.groundTarget);
    // groundAttackStep sets the flag on each step it steers, and endGroundAttack clears it, so the
    // maneuver ends with the attack.
    return groundAttack_.groundAttackActive != 0;
}
