/*
 * Decides, each tick, whether a computer pilot shoots at its current air target and with which
 * weapon mask, and whether a missile's seeker would hold that target. weaponsStep drives the rest.
 * It first works out from the last shot's time and kind, and from the missiles still in flight,
 * whether the pilot is busy. If not, chooseWeaponMask picks a mask by range and angles,
 * computeShotQuality scores the shot from 0 to 10, and for missiles seekerHasLock is asked about
 * the first loaded station the mask names. A gun burst, once started, is spent one fire call per
 * later tick before any new choice.
 */
#include "mission/AIController.h"

#include "data/AngleHelpers.h"
#include "flight/LoadedHardpoint.h"
#include "flight/TKPlane.h"
#include "flight/TKSimulatedObject.h"
#include "formats/HXEntity.h"
#include "formats/WeaponId.h"
#include "mission/AIPilot.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "mission/AIControllerParts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// When a computer pilot shoots at the plane it pursues, with which weapon,
// and whether a missile's seeker would hold that plane.

namespace {

constexpr uint16_t kGun = WeaponId::kGunMask;
using AIControllerParts::kRadarMissiles;
using AIControllerParts::kIrMissiles;
constexpr uint16_t kAim120 = 0x100;

using AIControllerParts::truncated;

// Aspect is the angle between the target's nose and the line from shooter to target: 0 when the
// target flies straight away from the shooter, 180 when it flies straight at it; 51 through 129
// counts as side-on.
bool onTheBeam(int aspect) { return aspect >= 51 && aspect <= 129; }

using AIControllerParts::headingDegrees;

} // namespace

// Picks by priority: the gun inside gunRange, then radar missiles beyond the radar minimum (no
// upper bound here), then IR missiles inside the IR maximum. For example, a target 45 degrees off
// the nose with aspect 100, out of gun range, with no radar missiles but IR missiles and bit 0x2
// loaded, gets mask 1.
uint16_t AIController::chooseWeaponMask()
{
    const TKPlane* own = plane();
    if (!own || !targets_.airTarget || !targets_.airTarget->plane) return 0;
    const Vector3 rel = targets_.airTarget->plane->position - own->position;
    const float d = rel.length();
    const int ahead = truncated(TKPlane::angleBetween(own->nose, rel));
    const int aspect = truncated(TKPlane::angleBetween(targets_.airTarget->plane->nose, rel));
    TKMission* m = mission();
    const float irMax = static_cast<float>(intelDistance(kIrMissileMax));
    // Recorded before the weapon and permission checks, so the player counts as threatened
    // whenever it is nearly dead ahead, shows its tail (aspect under 30) and is inside IR range,
    // whatever is loaded.
    if (m && targets_.airTarget == m->player && ahead < 30 && aspect < 30 && d < irMax) m->playerThreatenedBy = actor;

    const uint16_t loaded = loadedWeaponMask();
    const bool allowed = missilesAllowed();
    // A target 90 degrees or more off the nose gets no weapon, even inside gun range.
    if (ahead >= 90) return 0;
    if (d < gunRange() && (loaded & kGun)) return kGun;
    if (d > static_cast<float>(intelDistance(kRadarMissileMin)) && allowed && (loaded & kRadarMissiles))
        return kRadarMissiles;
    if (!allowed || !(loaded & kIrMissiles) || d >= irMax) return 0;
    if (aspect >= 41 && aspect <= 139 && (loaded & 0x2)) return 1;
    return kIrMissiles;
}

// Missiles start from base, which falls one point per 3.5 degrees off the nose (17.5 degrees gives
// 10 - 5 = 5). They then lose 4 on the beam and 10 beyond the band's maximum; below its minimum
// they lose 10 on the beam, otherwise 3. A mask equal to none of the tested values scores 0.
int AIController::computeShotQuality()
{
    const TKPlane* own = plane();
    if (!own || !targets_.airTarget || !targets_.airTarget->plane) return 0;
    const Vector3 rel = targets_.airTarget->plane->position - own->position;
    const float d = rel.length();
    const float aheadExact = TKPlane::angleBetween(own->nose, rel);
    const int ahead = truncated(aheadExact);
    if (ahead > 89) return 0;
    const int aspect = truncated(TKPlane::angleBetween(targets_.airTarget->plane->nose, rel));
    const bool beam = onTheBeam(aspect);
    const int base = 10 - static_cast<int>(aheadExact * 10.0f / 35.0f);

    int quality = 0;
    auto missileBand = [&](float minimum, float maximum) {
        int q = base;
        if (beam) q -= 4;
        if (d >= maximum) q -= 10;
        if (d < minimum) q -= beam ? 10 : 3;
        return q;
    };
    // The gun compares the pointing error with the lead angle atan(target speed / distance);
    // aiming past the lead costs 4 per degree, short of it 2, measured in lead angles. With lead
    // 10, an error of 15 gives off = 20 and 8 - 2 = 6; an error of 6 gives off = -8 and floor(8.8)
    // = 8; side-on takes 4 more.
    if (weapons_.weaponMask == kGun) {
        if (d >= gunRange()) return 0;
        // Wrapped: flying along -z the nose's heading sits on the +-180
        // seam, and a target a degree to its left would read 358 off.
        const float azimuth = wrapDegreesTo180(headingDegrees(rel) - headingDegrees(own->nose));
        const float elevation = elevationDegrees(rel) - elevationDegrees(own->nose);
        const float error = std::sqrt(azimuth * azimuth + elevation * elevation);
        const float speed = targets_.airTarget->plane->velocityVector().length();
        const float lead = d == 0.0f ? 90.0f : radToDeg(std::atan(speed / d));
        // The negated test also rejects a NaN lead, so a still target or a bad ratio scores 0.
        if (!(lead > 0.0f)) return 0;
        float off = error - lead;
        off *= off >= 0.0f ? 4.0f : 2.0f;
        // A nearly still target has almost no lead angle, and the ratio can
        // leave the range of an int: clamped first, as the result is
        // anyway.
        const int q = static_cast<int>(std::floor(std::clamp(8.0f - off / lead, -100.0f, 100.0f)));
        quality = beam ? q - 4 : q;
    } else if (weapons_.weaponMask == 1 || weapons_.weaponMask == 2 || weapons_.weaponMask == kIrMissiles) {
        quality = missileBand(static_cast<float>(intelDistance(kIrMissileMin)),
                              static_cast<float>(intelDistance(kIrMissileMax)));
    } else if (weapons_.weaponMask == kAim120 || weapons_.weaponMask == kRadarMissiles) {
        quality = missileBand(static_cast<float>(intelDistance(kRadarMissileMin)),
                              static_cast<float>(intelDistance(kRadarMissileMax)));
    }
    return std::clamp(quality, 0, 10);
}

// A lock exists only when the plane's chooseWeaponTarget, given this weapon, picks the current air
// target; any other pick, including none, is a miss. On every 25th tick a miss prints the seeker's
// range, cone, signature and geometry.
bool AIController::seekerHasLock(const HXEntity* weaponEntity)
{
    TKPlane* own = plane();
    if (!own || !targets_.airTarget || !weaponEntity) return false;
    const TKMissionActors* held = own->chooseWeaponTarget(weaponEntity, targets_.airTarget, mission());
    if (held == targets_.airTarget) return true;
    if (timing_.tickCount % 25 == 0) {
        const WdatRecord* data = weaponEntity->weaponData.get();
        const Vector3 rel = targets_.airTarget->currentPosition() - own->position;
        const Vector3 theirVelocity = targets_.airTarget->plane ? targets_.airTarget->plane->velocity : Vector3{};
        std::printf("AI %s#%d seeker aspec=%d no lock on %s (seeker holds %s) d=%.0f range=%u angle=%.0f cone=%d "
                    "signature=%d sees=%d same_direction=%d\n",
                    actor->name.c_str(), actor->actorId, data ? data->seekerKind : 0, targets_.airTarget->name.c_str(),
                    held ? held->name.c_str() : "nothing", rel.length(),
                    data ? static_cast<unsigned>(data->reach()) : 0u, TKPlane::angleBetween(own->nose, rel),
                    data ? data->seekerCone() : 0, own->targetSignature(weaponEntity, targets_.airTarget, own->velocity),
                    own->isTargetInSeekerCone(weaponEntity, targets_.airTarget) ? 1 : 0,
                    own->velocity.dot(theirVelocity) >= 0.0f ? 1 : 0);
    }
    return false;
}

// Returns false when there is no live target, or when nothing fired and the quality is below 1;
// otherwise true. Direct mode is set on every call, so the commands flyToPoint writes at the end
// are what the pilot sends.
bool AIController::weaponsStep()
{
    TKPlane* own = plane();
    AIPilot* ap = pilot();
    if (!own || !ap || !targets_.airTarget || !targets_.airTarget->plane || targets_.airTarget->destroyed) return false;
    const Vector3 rel = targets_.airTarget->plane->position - own->position;
    weapons_.weaponsStepDone = 1;
    ap->setDirectMode();

    const int skill = attribute(kSkill);
    const int discipline = attribute(kFireDiscipline);
    const float elapsed = timing_.clock - static_cast<float>(weapons_.lastFireTime);
    bool busy = false;
    // After a gun shot the pilot is busy for (16 - discipline) / 8 clock units; with no shot
    // recorded, for (16 - skill) / 8 + 0.5. Within skill - 13 units of a missile it waits on
    // missiles in flight instead; past that, busy stays false. Discipline 8 gives 1 unit after a
    // gun burst.
    if (elapsed >= static_cast<float>(skill - 13) || weapons_.lastFiredMask == kGun || weapons_.lastFiredMask == 0) {
        if (weapons_.lastFiredMask == kGun) busy = elapsed < static_cast<float>(16 - discipline) / 8.0f;
        else if (weapons_.lastFiredMask == 0) busy = elapsed < static_cast<float>(16 - skill) / 8.0f + 0.5f;
    } else {
        // A missile left a moment ago: a disciplined pilot lets it fly.
        int seen = 0;
        for (const auto& object : own->weaponsInFlight) {
            if (!object || !object->active || !object->weapon || object->weapon->kind != kEntityMissile) continue;
            // Busy once a second active missile is seen, or when a fresh draw from 1 to 16 exceeds
            // discipline for any missile; discipline 16 never fails the draw.
            if (++seen >= 2 || discipline < drawRandom() % 16 + 1) {
                busy = true;
                break;
            }
        }
    }

    // A burst in progress bypasses busy and the weapon choice: one gun fire per tick while
    // burstLeft lasts, steering at the target.
    if (weapons_.burstLeft > 0 && weapons_.lastFiredMask == kGun) {
        --weapons_.burstLeft;
        ap->fireWeapon(kGun, targets_.airTarget);
        ap->flyToPoint(rel);
        return true;
    }

    // Starts at 1 so a busy tick still returns true and keeps pursuing.
    int quality = 1;
    bool snapped = false;
    bool trigger = false;
    const uint16_t loaded = loadedWeaponMask();
    if (!busy) {
        weapons_.weaponMask = chooseWeaponMask();
        if (static_cast<int32_t>(weapons_.weaponMask) != weapons_.loggedWeaponMask) {
            std::printf("AI %s#%d weapon_mask=0x%X\n", actor->name.c_str(), actor->actorId, weapons_.weaponMask);
            weapons_.loggedWeaponMask = weapons_.weaponMask;
        }
        // A true gunSnap lifts a gun quality above 5 to 10 and leaves out the pursuit steering at
        // the end.
        snapped = gunSnap(targets_.airTarget);
        quality = computeShotQuality();
        weapons_.shotQuality = quality;
        if (weapons_.weaponMask == kGun) {
            if (snapped && quality > 5) quality = 10;
            // Fires only when gunnery is at most twice the quality. The burst is ((0..3) + 4) *
            // quality, mod 256, over 10: quality 10 with a draw of 3 gives 7, quality 2 with a
            // draw of 0 gives 0. The trigger fires now and each later tick fires while
            // decrementing, so a burst of 2 means 3 fire calls.
            if (quality >= 2 && attribute(kGunnery) <= 2 * quality) {
                const int burst = (((drawRandom() & 3) + 4) * quality % 256) / 10;
                weapons_.burstLeft = burst;
                if (burst >= 2) trigger = true;
                else weapons_.burstLeft = 0;
            }
        } else if (weapons_.weaponMask != 0 && quality > 0) {
            const HXEntity* weapon = nullptr;
            // Same scan as AIPilot::fireWeapon, so the seeker checked belongs to the station that
            // would fire.
            for (const auto& station : own->hardpoints) {
                if (!station || station->rounds <= 0 || !station->weapon || !station->weapon->weaponData) continue;
                const int id = station->weapon->weaponData->weaponId;
                if (weapons_.weaponMask & WeaponId::maskOf(id)) {
                    weapon = station->weapon;
                    break;
                }
            }
            // No station carries what the mask names (an AIM-9J loaded when
            // the mask asks for the AIM-9M): nothing to aim, no shot.
            if (weapon) {
                // A new target is only recorded and logged; its lock is checked from the next
                // tick, so no missile fires on the first tick.
                if (targets_.airTarget == weapons_.seekerTarget) {
                    trigger = seekerHasLock(weapon);
                } else {
                    weapons_.seekerTarget = targets_.airTarget;
                    const WdatRecord& data = *weapon->weaponData;
                    std::printf("AI %s#%d seeker tracking target=%s weapon_id=%d aspec=%d cone=%d range=%u\n",
                                actor->name.c_str(), actor->actorId, targets_.airTarget->name.c_str(), data.weaponId,
                                data.seekerKind, data.seekerCone(), static_cast<unsigned>(data.reach()));
                }
            }
        }
    }

    if (timing_.tickCount % 25 == 0) {
        const TKMission* m = mission();
        std::printf("AI %s#%d selector target=%s d=%.0f ahead=%.0f busy=%d elapsed=%.1f last_fired=0x%X loaded=0x%X "
                    "missiles_allowed=%d mask=0x%X quality=%d snapped=%d tracked=%s trigger=%d (gun<%.0f long>%.0f "
                    "short<%.0f)\n",
                    actor->name.c_str(), actor->actorId, targets_.airTarget->name.c_str(), rel.length(),
                    TKPlane::angleBetween(own->nose, rel), busy ? 1 : 0, elapsed, weapons_.lastFiredMask, loaded,
                    m && m->intel.enabledFlag ? 1 : 0, busy ? 0u : weapons_.weaponMask, quality, snapped ? 1 : 0,
                    weapons_.seekerTarget ? weapons_.seekerTarget->name.c_str() : "none", trigger ? 1 : 0, gunRange(),
                    static_cast<double>(intelDistance(kRadarMissileMin)),
                    static_cast<double>(intelDistance(kIrMissileMax)));
    }

    if (trigger) {
        weapons_.lastFiredMask = weapons_.weaponMask;
        // The shot's whole clock units and mask feed the busy rules on later ticks.
        weapons_.lastFireTime = static_cast<int32_t>(std::floor(timing_.clock));
        ap->fireWeapon(weapons_.weaponMask, targets_.airTarget);
        std::printf("AI %s#%d fire weapon=0x%X quality=%d burst=%d\n", actor->name.c_str(), actor->actorId,
                    weapons_.weaponMask, quality, weapons_.burstLeft);
    } else if (quality < 1) {
        return false;
    }
    if (!snapped) ap->flyToPoint(rel);
    return true;
}
