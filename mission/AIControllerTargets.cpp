/*
 * Picks and fights targets for a computer pilot from the mission's intelligence distances and each
 * actor's entity data. Every hostile jet, ground object and incoming missile gets an offence,
 * defence and skill-bonus triple. Offence and defence are weighted by the pilot's skill and
 * judgement, and a random roll against skill plus bonus decides whether each candidate may be
 * chosen. selectTarget writes the result into targets_ as an air target, ground target or missile
 * threat. engageTarget, engageAttacker and destroytargetorder call it, then step a ground attack,
 * the weapons or the command stack. They share state through the targets_, formation_, orders_,
 * groundAttack_ and flyTo_ members.
 */
#include "mission/AIController.h"

#include "data/AngleHelpers.h"
#include "flight/TKPlane.h"
#include "flight/TKSimulatedObject.h"
#include "formats/HXEntity.h"
#include "formats/HXProf.h"
#include "formats/MissionPart.h"
#include "mission/AIPilot.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "mission/AIControllerParts.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// Whom a computer pilot fights: the scored choice among enemy planes, enemy
// ground objects and an incoming missile, the engagement that follows, the
// answer to an attacker and the destroy-target order.

namespace {

// Values compared with actor->order.
constexpr int kFollowAlly = 170;
constexpr int kFlyToSpot = 165;
// Threshold on the dot product of the unit direction to a candidate with the plane's up vector.
// Below it, the candidate lies more than about 135 degrees from up, that is, well below the plane.
constexpr float kWellBelow = -0.703125f;
constexpr uint16_t kStrikeWeapons = 0x83c;  // AGM-65, pod, MK-20, MK-82 and the gun
using AIControllerParts::kRadarMissiles;
using AIControllerParts::kIrMissiles;

using AIControllerParts::unit;

using AIControllerParts::truncated;

// What the selection log says of one candidate, kept so that the text is
// only made on the steps that print it.
struct CandidateLine {
    const TKMissionActors* actor = nullptr;
    // False for jets that are logged but not scored: no plane, pilot ejected, or own class below
    // 6.
    bool scored = false;
    // Distance, then three angles in degrees; the angles are left untruncated for the log.
    float d = 0.0f, ahead = 0.0f, aims = 0.0f, heading = 0.0f;
    AIController::CandidateScore s;
    int score = 0;
    // True when the candidate passed the skill roll.
    bool accepted = false;
};

} // namespace

// ---- Mission values ----

float AIController::gunRange() const
{
    const TKMission* m = mission();
    // 0 without a mission.
    return m ? m->intel.scaleValue : 0.0f;
}

int AIController::intelDistance(size_t index) const
{
    const TKMission* m = mission();
    // A missing mission or an index outside the record gives 0. A distance of 0 puts every
    // candidate beyond it.
    return m && index < m->intel.integerValues.size() ? m->intel.integerValues[index] : 0;
}

bool AIController::missilesAllowed() const
{
    const TKMission* m = mission();
    return m && m->intel.enabledFlag;
}

const JetDynamics* AIController::ownDynamics() const
{
    const TKPlane* p = plane();
    // The plane's own mission part is preferred; the actor's part is the fallback.
    if (p && p->missionPart && p->missionPart->entity) return p->missionPart->entity->jetDynamics.get();
    if (actor && actor->part && actor->part->entity) return actor->part->entity->jetDynamics.get();
    return nullptr;
}

int AIController::drawRandom()
{
    // Without an actor this returns 0, so every roll of drawRandom() % 16 + 1 becomes 1.
    return actor ? actor->randomSource().draw() : 0;
}

const HXEntity* AIController::entityOf(const TKMissionActors* a)
{
    return a && a->part ? a->part->entity : nullptr;
}

// ---- Scores ----

AIController::CandidateScore AIController::scoreAirCandidate(TKMissionActors* candidate, const Vector3& rel)
{
    // All angles are truncated to whole degrees. ahead is 0 when the candidate is dead ahead and
    // 180 when dead behind. aims measures how directly the candidate's nose points at us. heading
    // is the angle between the two noses.
    CandidateScore s;
    const TKPlane* own = plane();
    if (!candidate || !own) return s;
    const Vector3 candidateNose = candidate->plane ? candidate->plane->nose : Vector3{};
    const int ahead = truncated(TKPlane::angleBetween(own->nose, rel));
    const int aims = truncated(TKPlane::angleBetween(candidateNose, -rel));
    const int heading = truncated(TKPlane::angleBetween(own->nose, candidateNose));
    const bool waiting = formation_.wingmanWaiting != 0;

    // Four bands of ahead: behind (136 and up), rear quarter (91–135), forward cone (30 and
    // under), and the rest. Example: ahead 20, aims 70, heading 10 gives offence +8, skillBonus +4
    // and no defence.
    if (ahead >= 136) {
        s.offence -= 4;
        s.defence += aims < 45 ? 8 : 2;
        if (!waiting) s.skillBonus -= 4;
    } else if (ahead >= 91) {
        s.offence -= 2;
        if (aims < 60) s.defence += 5;
        if (!waiting) s.skillBonus -= 1;
    } else if (ahead <= 30) {
        if (aims < 60) s.defence += 4;
        s.skillBonus += 4;
        s.offence += heading < 30 ? 8 : 4;
    } else {
        if (aims < 60) s.defence += 4;
        s.skillBonus += 2;
        s.offence += 2;
    }

    // The second row of the orientation matrix serves as the plane's up vector.
    const Vector3 up{own->orientation.e[4], own->orientation.e[5], own->orientation.e[6]};
    if (unit(rel).dot(up) < kWellBelow && !waiting) s.skillBonus -= 4;

    // Paths crossing near a right angle lower offence, most of all between 81 and 99 degrees.
    if (heading >= 81 && heading <= 99) s.offence -= 5;
    else if (heading >= 61 && heading <= 119) s.offence -= 3;

    const float d = rel.length();
    const uint16_t loaded = loadedWeaponMask();
    // Distance bands are checked from the widest. Beyond radar-missile range is penalised. Between
    // radar minimum and maximum, loaded radar missiles add offence. Otherwise, loaded IR missiles
    // check their own band. Too close raises defence.
    if (d > static_cast<float>(intelDistance(kRadarMissileMax))) {
        s.skillBonus -= 3;
        s.offence -= 5;
    } else if (d > static_cast<float>(intelDistance(kRadarMissileMin)) && (loaded & kRadarMissiles)) {
        s.skillBonus -= 1;
        s.offence += 3;
    } else if (loaded & kIrMissiles) {
        if (d > static_cast<float>(intelDistance(kIrMissileMax))) {
            s.offence -= 2;
            s.skillBonus -= 1;
        }
        if (d < static_cast<float>(intelDistance(kIrMissileMin))) {
            s.offence -= 1;
            s.defence += 4;
        }
        // Without bit 0 of the loaded mask, wide heading differences cost offence.
        if (!(loaded & 1)) {
            if (heading > 150) s.offence -= 3;
            else if (heading >= 61) s.offence -= 1;
        }
    }

    // These bonuses stack. A candidate can be the current air target, the ordered target, the last
    // attacker and be aiming at us all at once.
    if (candidate == targets_.airTarget) {
        s.offence += 3;
        s.skillBonus += 5;
    }
    if (candidate == actor->target) {
        s.offence += 2;
        s.skillBonus += 4;
    }
    if (candidate == targets_.lastAttacker) {
        s.skillBonus += 3;
        s.defence += 5;
    }
    if (candidate->target == actor) {
        s.skillBonus += 2;
        s.defence += 1;
    }

    const HXEntity* theirs = entityOf(candidate);
    const HXEntity* mine = entityOf(actor);
    const int c = theirs ? theirs->jetInfoByte : 2;
    const int o = mine ? mine->jetInfoByte : 2;
    // Missing entities count as class 2. Candidates of class below 7 get no defence weight.
    // Otherwise, with c = 9: own class 6 gives k = 6 − 9 = −3, and own class 8 gives k = 9 − 6 =
    // 3.
    if (c < 7) {
        s.defence = 0;
    } else {
        const int k = o < c - 2 ? o - c : c - 6;
        s.offence += k;
        s.skillBonus += k;
    }

    // A waiting wingman gains 4 here and also skips the −4 penalties above.
    if (waiting) s.skillBonus += 4;
    // The shared target outweighs every other single bonus.
    if (candidate == targets_.sharedTarget) {
        s.offence += 10;
        s.skillBonus += 5;
    }
    return s;
}

AIController::CandidateScore AIController::scoreMissileThreat(TKSimulatedObject* missile)
{
    // An empty score is returned when there is no missile or no plane; only the waiting bonus may
    // still be added.
    CandidateScore s;
    const TKPlane* own = plane();
    const bool waiting = formation_.wingmanWaiting != 0;
    if (missile && own) {
        const Vector3 rel = missile->position - own->position;
        const float g = rel.length();
        const int ahead = truncated(TKPlane::angleBetween(own->nose, rel));
        const float approach = TKPlane::angleBetween(missile->velocity, -rel);
        const int id = missile->weapon && missile->weapon->weaponData ? missile->weapon->weaponData->weaponId : 0;
        // Weapon ids 9 to 11 count as radar-guided and are checked against the radar-missile
        // range. Other ids must also be within IR range.
        const bool radar = id >= 9 && id <= 11;
        const int radarMax = intelDistance(kRadarMissileMax);
        const int irMax = intelDistance(kIrMissileMax);
        // Counts only when the missile flies within 90 degrees of straight at us and is inside the
        // applicable range.
        if (approach <= 90.0f && g < static_cast<float>(radarMax) && (radar || g <= static_cast<float>(irMax))) {
            const float range = static_cast<float>(radar ? radarMax : irMax);
            // A zero distance in the intelligence record leaves no band to
            // scale by: the missile is as close as it gets.
            const float closeness = range > 0.0f ? 1.0f - g / range : 1.0f;
            // Defence runs from 24 at the edge of range to 40 at zero distance. Example: distance
            // 1000 in a range of 4000 gives closeness 0.75 and a defence of 36.
            s.defence = 24 + static_cast<int>(16.0f * closeness);
            const int skill = attribute(kSkill);
            // Skill 8 gives 64/16 − 8 = −4, and skill 16 gives +8.
            s.skillBonus = skill * skill / 16 - 8;
            if (missile->shooter &&
                (missile->shooter == targets_.airTarget || missile->shooter == targets_.groundTarget))
                s.skillBonus += 4;
            if (ahead > 135 && !waiting) s.skillBonus -= 4;
            const Vector3 up{own->orientation.e[4], own->orientation.e[5], own->orientation.e[6]};
            if (unit(rel).dot(up) < kWellBelow && !waiting) s.skillBonus -= 4;
        }
    }
    if (waiting) s.skillBonus += 4;
    return s;
}

// ---- Selection ----

bool AIController::selectTarget(bool allowGround)
{
    // A missile-threat state is cleared at the start of each selection, so it stays set only if
    // this selection picks the missile again.
    if (targets_.threatState == 2) targets_.threatState = 0;
    if (targets_.airTarget && targets_.airTarget->destroyed) targets_.airTarget = nullptr;
    if (targets_.groundTarget && targets_.groundTarget->destroyed) targets_.groundTarget = nullptr;
    TKMission* m = mission();
    if (!m || !actor) return false;

    const int skill = attribute(kSkill);
    const int judgement = attribute(kJudgement);
    // The two weights always sum to 32. Example: skill 10 and judgement 14 give wOffence 20 and
    // wDefence 12.
    const int wOffence = judgement - skill + 16;
    const int wDefence = skill - judgement + 16;
    const Vector3 own = ownPosition();
    const Vector3 nose = plane() ? plane()->nose : Vector3{};
    const HXEntity* mine = entityOf(actor);
    const int ownClass = mine ? mine->jetInfoByte : 2;
    const uint16_t loaded = loadedWeaponMask();
    const int groundRange = intelDistance(kGroundAttackRange);

    // A winner needs a score above −5000 as well as a passed roll.
    int best = -5000;
    TKMissionActors* bestActor = nullptr;
    int airCount = 0, groundCount = 0, missileCount = 0;
    // Reused between steps: no allocation per selection once it has grown.
    static thread_local std::vector<CandidateLine> lines;
    lines.clear();

    for (TKMissionActors* candidate : m->actors) {
        if (!candidate || candidate == actor || candidate->destroyed) continue;
        // Inactive actors are skipped, except for the player.
        if (!candidate->active && candidate != m->player) continue;
        if (candidate->team == actor->team) continue;
        const HXEntity* entity = entityOf(candidate);
        if (!entity) continue;
        const Vector3 rel = candidate->currentPosition() - own;
        if (entity->kind == kEntityJet) {
            ++airCount;
            CandidateLine line;
            line.actor = candidate;
            line.d = rel.length();
            line.ahead = TKPlane::angleBetween(nose, rel);
            // Every hostile jet is counted and logged, but only scored when our class is at least
            // 6, it has a plane and its pilot has not ejected.
            if (candidate->plane && ownClass >= 6 && !candidate->plane->ejected) {
                line.scored = true;
                line.aims = TKPlane::angleBetween(candidate->plane->nose, -rel);
                line.heading = TKPlane::angleBetween(nose, candidate->plane->nose);
                line.s = scoreAirCandidate(candidate, rel);
                line.score = line.s.offence * wOffence + line.s.defence * wDefence;
                // Example: skill 10 with a bonus of −4 accepts the candidate when the roll is 6 or
                // less.
                const int roll = drawRandom() % 16 + 1;
                line.accepted = skill + line.s.skillBonus >= roll;
                if (line.accepted && line.score > best) {
                    best = line.score;
                    bestActor = candidate;
                }
            }
            lines.push_back(line);
        } else if (allowGround && entity->targetByte == 2 && (loaded & kStrikeWeapons)) {
            ++groundCount;
            const bool ordered = candidate == actor->target;
            int a = ordered ? 6 : 0;
            int si = ordered ? 3 : 0;
            const float d = rel.length();
            int threat = 0;
            // A ground weapon site with rounds left and us inside its range adds 5 to 15 threat.
            // Example: range 2000 and distance 500 give 5 + 7 = 12.
            if (entity->kind == kEntityGroundWeapon && entity->swpnData) {
                const SwpnData& site = *entity->swpnData;
                const float range = static_cast<float>(site.range());
                if (site.rounds >= 1 && range > 0.0f && d <= range)
                    threat = 5 + static_cast<int>(10.0f * (1.0f - d / range));
            }
            // Within ground-attack range, targets ahead gain offence and skill bonus; outside that
            // range the skill bonus drops.
            if (d < static_cast<float>(groundRange)) {
                const float ahead = TKPlane::angleBetween(nose, rel);
                if (ahead < 45.0f) {
                    si += 5;
                    a += 6;
                } else if (ahead < 90.0f) {
                    si += 3;
                    a += 3;
                }
            } else {
                si -= 4;
            }
            if (formation_.wingmanWaiting) si += 4;
            if (candidate == targets_.sharedTarget) {
                a += 10;
                si += 5;
            }
            const int score = a * wOffence + threat * wDefence;
            const int roll = drawRandom() % 16 + 1;
            if (skill + si >= roll && score > best) {
                best = score;
                bestActor = candidate;
            }
        }
    }

    bool chosen = false;
    TKSimulatedObject* missile = actor->incomingMissile;
    const WdatRecord* missileData =
        missile && missile->weapon ? missile->weapon->weaponData.get() : nullptr;
    // The missile counts only if it is active, aimed at this actor, of missile kind and has a
    // launch flag of 1.
    if (missile && missile->active && missile->target == actor && missile->weapon &&
        missile->weapon->kind == kEntityMissile && missileData && missileData->launchFlag() == 1) {
        missileCount = 1;
        const CandidateScore s = scoreMissileThreat(missile);
        const int roll = drawRandom() % 16 + 1;
        // An accepted missile is recorded as the threat even when a target outranks it. It clears
        // the targets only when its weighted defence beats the best target score.
        if (skill + s.skillBonus >= roll) {
            targets_.missileThreat = missile;
            chosen = true;
            if (s.defence * wDefence > best) {
                targets_.airTarget = nullptr;
                targets_.groundTarget = nullptr;
                targets_.threatState = 2;
                bestActor = nullptr;
            }
        }
    }
    // A winner with targetByte 2 becomes the ground target, and any other becomes the air target.
    // The other slot is cleared either way.
    if (bestActor) {
        const HXEntity* entity = entityOf(bestActor);
        if (entity && entity->targetByte == 2) {
            targets_.groundTarget = bestActor;
            targets_.airTarget = nullptr;
        } else {
            targets_.airTarget = bestActor;
            targets_.groundTarget = nullptr;
        }
        chosen = true;
    }

    const bool countsChanged = targets_.loggedCandidates[0] != airCount ||
        targets_.loggedCandidates[1] != groundCount || targets_.loggedCandidates[2] != missileCount;
    // Logs every 100 ticks or whenever a candidate count changes. The stored counts are updated
    // only when a log is printed.
    if (timing_.tickCount % 100 == 0 || countsChanged) {
        std::string list;
        char buffer[256];
        for (const CandidateLine& line : lines) {
            std::snprintf(buffer, sizeof buffer, " %s#%d(%d", line.actor->name.c_str(), line.actor->actorId,
                          line.actor->team);
            list += buffer;
            if (line.scored) {
                std::snprintf(buffer, sizeof buffer,
                              " d=%.0f ahead=%.0f aims=%.0f heading=%.0f A=%d B=%d si=%d score=%d %s", line.d,
                              line.ahead, line.aims, line.heading, line.s.offence, line.s.defence, line.s.skillBonus,
                              line.score, line.accepted ? "ok" : "skip");
            } else {
                std::snprintf(buffer, sizeof buffer, " d=%.0f ahead=%.0f", line.d, line.ahead);
            }
            list += buffer;
            list += ")";
        }
        const TKMissionActors* named = targets_.airTarget ? targets_.airTarget : targets_.groundTarget;
        std::printf("AI %s#%d(team %d) command=%d current_target=%d candidates: air=%d ground=%d missile=%d "
                    "target=%s threat_state=%d\n  air:%s\n",
                    actor->name.c_str(), actor->actorId, actor->team, actor->order, actor->currentTargetId, airCount,
                    groundCount, missileCount, named ? named->name.c_str() : "none", targets_.threatState,
                    list.c_str());
        targets_.loggedCandidates = {airCount, groundCount, missileCount};
    }
    // True when a target was picked or a missile threat accepted. On false, earlier targets stay
    // unless they were destroyed.
    return chosen;
}

// ---- Engagement ----

bool AIController::engageTarget(bool allowGround)
{
    if (targets_.airTarget) {
        // With an air target, reselection happens only when its pilot has ejected.
        if (targets_.airTarget->plane && targets_.airTarget->plane->ejected && !selectTarget(allowGround)) return false;
    } else if (targets_.missileThreat || (targets_.groundTarget && allowGround)) {
        const int second = static_cast<int>(std::floor(timing_.clock));
        // With a missile or ground target, one reselection is made on a whole second whose bits
        // share none with reselectMask. Example: mask 3 allows seconds 0, 4, 8 and so on.
        if (!targets_.engageReselectDone && (targets_.reselectMask & second) == 0) {
            targets_.engageReselectDone = 1;
            if (!selectTarget(allowGround)) return false;
        }
    } else if (!selectTarget(allowGround)) {
        return false;
    }
    // A target that died since the choice is no target.
    if (targets_.airTarget && targets_.airTarget->destroyed) targets_.airTarget = nullptr;

    // Without an air target, a ground attack is stepped, and the result is whether it is still
    // running.
    if (!targets_.airTarget) {
        if (!allowGround || !targets_.groundTarget) return false;
        groundAttackStep(targets_.groundTarget);
        return groundAttack_.groundAttackActive != 0;
    }
    actor->currentTargetId = targets_.airTarget->actorId;
    targets_.airTarget->targetedBy = actor;

    // Weapons are tried only when reaction is below 2. A shot aborts the top command.
    if (orders_.reaction < 2 && weaponsStep()) {
        abortTopCommand();
        return true;
    }
    // With an empty command stack a new manoeuvre is chosen; otherwise the top command keeps
    // running.
    if (!hasCommands()) return chooseManeuver();
    runTopCommand();
    return true;
}

bool AIController::engageAttacker()
{
    const int second = static_cast<int>(std::floor(timing_.clock));
    // Being hit forces an air-only reselection. Otherwise one is made on a second matching the
    // mask shifted right by one.
    if (targets_.wasHit) {
        selectTarget(false);
    } else if (!targets_.attackerReselectDone && ((targets_.reselectMask >> 1) & second) == 0) {
        targets_.attackerReselectDone = 1;
        selectTarget(false);
    }
    const uint8_t before = orders_.reaction;
    // A reaction of 1 from the previous call is cleared, so the attack is re-judged on every call.
    // Reactions above 1 stop here. before keeps the old value so the log prints only on entry.
    if (orders_.reaction == 1) orders_.reaction = 0;
    if (!targets_.airTarget || !targets_.airTarget->plane || orders_.reaction != 0) return false;
    const TKPlane* own = plane();
    if (!own) return false;

    const Vector3 rel = targets_.airTarget->plane->position - own->position;
    // Whole degrees against whole-degree limits, as in the scores.
    const int ahead = truncated(TKPlane::angleBetween(own->nose, rel));
    const int heading = truncated(TKPlane::angleBetween(own->nose, targets_.airTarget->plane->nose));
    // On our six means behind us (ahead over 150), flying our way (heading under 30) and closer
    // than the IR minimum.
    const bool onSix = ahead > 150 && heading < 30 && rel.length() < static_cast<float>(intelDistance(kIrMissileMin));
    if (!targets_.wasHit && !onSix) return false;

    orders_.reaction = 1;
    if (before != 1)
        std::printf("AI %s#%d engage attacker=%s hit=%d six=%d command=%d formation.leader_state=%d\n",
                    actor->name.c_str(), actor->actorId, targets_.airTarget->name.c_str(), targets_.wasHit,
                    onSix ? 1 : 0, actor->order, formation_.followState);

    // A follower breaks off only when its follow state is 0, and only if the leader is the player
    // or the attacker is targeting us. It then sets follow state 3 and shares the target.
    if (actor->order == kFollowAlly) {
        if (formation_.followState != 0) return false;
        TKMissionActors* lead = findLeader();
        const bool leaderIsPlayer = lead && lead->name == "PLAYER";
        const bool attackerOnUs = targets_.airTarget->ai && targets_.airTarget->ai->targets_.airTarget == actor;
        if (!leaderIsPlayer && !attackerOnUs) return false;
        formation_.followState = 3;
        if (actor->target != targets_.airTarget) {
            const TKMissionActors* old = actor->target;
            std::printf("AI %s#%d switching engage airtarget target from %s#%d to %s#%d\n", actor->name.c_str(),
                        actor->actorId, old ? old->name.c_str() : "none", old ? old->actorId : -1,
                        targets_.airTarget->name.c_str(), targets_.airTarget->actorId);
        }
        actor->target = targets_.airTarget;
        targets_.sharedTarget = targets_.airTarget;
        if (leaderIsPlayer) actor->showMessage(18);
        return false;
    }

    const HXEntity* mine = entityOf(actor);
    // Classes above 8 drop any fly-to and engage at once, air only.
    if (mine && mine->jetInfoByte > 8) {
        abortFlyTo();
        engageTarget(false);
        return true;
    }
    // Otherwise, with no commands and an order of 0 or fly-to-spot, the pilot marks arrival, locks
    // orders and wanders.
    if (hasCommands() || (actor->order != 0 && actor->order != kFlyToSpot)) return false;
    flyTo_.flyToArrived = 1;
    orders_.ordersLocked = 1;
    wander();
    return false;
}

bool AIController::destroytargetorder()
{
    // Cleared on each call. The order finishes when our plane is gone or there is no target.
    actor->orderFinished = 0;
    if (actor->destroyed || !actor->plane || (actor->plane->missionPart && !actor->plane->missionPart->alive)) {
        actor->orderFinished = 1;
        return false;
    }
    TKMissionActors* target = actor->target;
    if (!target) {
        actor->orderFinished = 1;
        orders_.ordersLocked = 0;
        return false;
    }
    // A new target is recorded once and marked as targeted by us. A radio message goes out only
    // when the draw reaches kRadioReluctance.
    const bool wasDestroyTarget = target == targets_.destroyTarget;
    if (target != targets_.destroyTarget) {
        targets_.destroyTarget = target;
        target->targetedBy = actor;
        if (drawRandom() % 16 >= attribute(kRadioReluctance)) actor->showMessage(target->plane ? 12 : 11);
    }
    // The part's alive flag is checked only for targets that are planes.
    const bool alive = !target->destroyed && (!target->plane || !target->part || target->part->alive);
    if (alive) {
        actor->lastExecutedOrder = TKMissionActors::kOrderDestroyTarget;
        if (!hasCommands()) {
            // Ground targets are attacked directly. Planes go through the scored air-only choice.
            if (!target->plane) {
                groundAttackStep(target);
                return groundAttack_.groundAttackActive != 0;
            }
            // The scored choice decides whom to fight: the order's plane
            // only weighs more in it.
            return engageTarget(false);
        }
        runTopCommand();
        return true;
    }
    // Dead target: every link to it is cleared before the order finishes.
    if (actor->currentTargetId != -1) {
        std::printf("destroytargetorder l721 : AI %s#%d switching current target from %d to %d\n",
                    actor->name.c_str(), actor->actorId, actor->currentTargetId, -1);
        actor->target = nullptr;
    }
    actor->currentTargetId = -1;
    target->targetedBy = nullptr;
    actor->target = nullptr;
    // An attack still running on the dead target would stay on the command
    // stack with nothing left to step it: the order loop no longer reaches
    // it, and the reflexes wait for an empty stack.
    if (groundAttack_.attackTarget == target) endGroundAttack(false);
    // The closing message is sent only when this target was already the order's destroy target
    // before this call.
    if (wasDestroyTarget && drawRandom() % 16 >= attribute(kRadioReluctance)) actor->showMessage(13);
    actor->orderFinished = 1;
    return false;
}
