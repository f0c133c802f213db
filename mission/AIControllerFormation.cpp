/*
 * Works out how a computer pilot's morale, a missile aimed at it and a leader it follows override
 * its orders. computeMoraleState turns damage, fuel, unsuitable weapons, losses, enemy numbers and
 * courage into a state from 2 to 5, and moraleStep acts on that state at most once per interval:
 * it breaks off, turns on the player, goes home or flees, and locks the orders each time.
 * evadeMissile beams or runs from a tracked missile for a held number of steps. followAllyOrder
 * drives the follow state. engageWithLeader either takes over the leader's fight or calls
 * flyFormation, which moves the plane through kinematic bus events that follow averaged leader
 * history.
 */
#include "mission/AIController.h"

#include "data/AngleHelpers.h"
#include "data/Matrix.h"
#include "engine/EventBus.h"
#include "flight/PlaneKinematicEvent.h"
#include "flight/TKPlane.h"
#include "flight/TKSimulatedObject.h"
#include "formats/EntityRecords.h"
#include "formats/HXEntity.h"
#include "formats/HXProf.h"
#include "formats/MissionPart.h"
#include "mission/AIPilot.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "mission/AIControllerParts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

using AIControllerParts::kOrderFollowAlly;

// Radio calls of this part of the AI.
constexpr uint8_t kCallStaying = 6;
constexpr uint8_t kCallLeaving = 8;
constexpr uint8_t kCallMissile = 14;
constexpr uint8_t kCallThreat = 16;
constexpr uint8_t kCallOnMyOwn = 18;
constexpr uint8_t kCallTurning = 32;

// Seconds between two morale decisions; moraleStep re-arms the timer with this value.
constexpr float kMoraleInterval = 5.0f;
constexpr float kHomeHeight = 1000.0f;
// A pilot whose profile speaks with this voice flies its own slot.
constexpr uint16_t kOwnSlotVoice = 9;
// A leader flying more than this many metres above its ground is rejoined with maneuver 7; a lower
// one is rejoined by flying to a point above it.
constexpr float kRejoinHeight = 333.0f;
// Seconds between two writes into the formation delay lines. With 32 entries the average covers
// about four seconds of the leader's motion.
constexpr float kHistoryStep = 0.125f;
// Lowest height in metres above the leader's ground that a formation slot is allowed to reach.
constexpr float kFloor = 500.0f;

// Weapon-mask bits counted as suitable against aircraft; kGroundWeapons holds the bits counted as
// suitable against ground targets.
constexpr uint16_t kAirWeapons = 0xf03;
constexpr uint16_t kGroundWeapons = 0xfc;

using AIControllerParts::row;

// Unit vector of v. A zero vector stays zero, so callers must handle a zero result themselves
// (formationSlot does).
Vector3 normalised(const Vector3& v)
{
    const float length = v.length();
    return length > 0.0f ? v * (1.0f / length) : Vector3();
}

using AIControllerParts::headingDegrees;

// Angle between the horizontal parts of two vectors, degrees 0..180.
float horizontalAngle(const Vector3& a, const Vector3& b)
{
    return TKPlane::angleBetween(Vector3(a.x, 0.0f, a.z), Vector3(b.x, 0.0f, b.z));
}

// Null-safe: an actor without a plane counts as not ejected.
bool ejected(const TKMissionActors* actor)
{
    return actor && actor->plane && actor->plane->ejected;
}

} // namespace

// ---- Morale ----

int AIController::computeMoraleState()
{
    const TKPlane* own = plane();
    const HXEntity* entity = actor->part ? actor->part->entity : nullptr;
    // Starts from 100 and ends in a state: below 25 gives 5, below 50 gives 4, below 80 gives 3,
    // otherwise 2. Any system damaged below its full value drops the value straight to 0 before
    // the other terms are applied.
    int value = 100;
    if (own && entity) {
        for (const auto& [section, systems] : entity->systemDamage) {
            const auto present = own->damageState.find(section);
            for (const auto& [system, full] : systems) {
                if (present == own->damageState.end()) continue;
                const auto now = present->second.find(system);
                if (now != present->second.end() && now->second < full) value = 0;
            }
        }
        // Fuel term: int(51·fuel/full) − 50. A full tank gives +1, half a tank gives 25 − 50 =
        // −25, and an empty tank gives −50. It is skipped when the aircraft has no flight-model
        // record or no positive mass.
        if (entity->jetDynamics && entity->jetDynamics->addedMass > 0) {
            const float full = static_cast<float>(entity->jetDynamics->addedMass);
            value += static_cast<int>(51.0f * static_cast<float>(own->fuelKg) / full) - 50;
        }
    }

    const uint16_t loaded = loadedWeaponMask();
    if (actor->order == TKMissionActors::kOrderDestroyTarget && actor->target) {
        // A destroy order with no loaded weapon suited to its target costs 50. The target counts
        // as air when it has a plane. A defend order costs 50 when no air weapon is loaded.
        const uint16_t suitable = actor->target->plane ? kAirWeapons : kGroundWeapons;
        if (!(loaded & suitable)) value -= 50;
    } else if (actor->order == TKMissionActors::kOrderDefendTarget && !(loaded & kAirWeapons)) {
        value -= 50;
    }

    // All three counters are rebuilt from scratch on every call, and enemyNear is also read by
    // moraleStep and formationSlot. When the alert distance is not positive its square is 0, so no
    // enemy ever counts as near.
    morale_.friendsLost = 0;
    morale_.enemiesAlive = 0;
    morale_.enemyNear = 0;
    if (TKMission* m = mission()) {
        // Every pilot counts every aircraft at every step: squared
        // distances, and none once an enemy is known to be near.
        const float alert = static_cast<float>(m->intel.integerValues[1]);
        const float alertSquared = alert > 0.0f ? alert * alert : 0.0f;
        const Vector3 here = ownPosition();
        for (const TKMissionActors* other : m->actors) {
            if (!other->plane || other == actor) continue;
            if (other->team == actor->team) {
                if (other->destroyed) ++morale_.friendsLost;
            } else if (!other->destroyed && other->active) {
                ++morale_.enemiesAlive;
                if (!morale_.enemyNear) {
                    const Vector3 d = other->plane->positionVector() - here;
                    if (d.dot(d) < alertSquared) morale_.enemyNear = 1;
                }
            }
        }
    }
    // Example: one friend lost and two enemies alive cost 32 + 16 = 48. Losses cost nothing once
    // no enemy is left alive.
    if (morale_.enemiesAlive > 0) value -= 32 * morale_.friendsLost + 8 * morale_.enemiesAlive;
    if (orders_.reaction != kReactionNone) value -= 50;

    const int courage = attribute(kCourage);
    // Courage bands: 0..2 adds 0, 3..5 adds 15, 6..11 adds 30, 12..14 adds 50, above 14 adds 75.
    // While enemies are alive the value is capped at 79, so the state is never 2. Courage above 9
    // keeps the value at 25 or more, so never state 5. Courage 0 always gives state 5. Example:
    // undamaged, full tank, the losses above, courage 8: 100 + 1 − 48 + 30 = 83, capped to 79,
    // giving state 3.
    value += courage <= 2 ? 0 : courage <= 5 ? 15 : courage <= 11 ? 30 : courage <= 14 ? 50 : 75;
    if (morale_.enemiesAlive > 0) value = std::min(value, 79);
    if (courage > 9) value = std::max(value, 25);
    if (courage == 0) value = 0;

    if (value < 25) return 5;
    if (value < 50) return 4;
    if (value < 80) return 3;
    return 2;
}

bool AIController::moraleStep()
{
    // Acts only when the timer is not positive, and re-arms it right away, so a decision is taken
    // at most once per interval.
    if (morale_.moraleTimer > 0.0f) return false;
    morale_.moraleTimer = kMoraleInterval;
    TKMissionActors* player = findPlayer();
    const bool wingman = player && actor->team == player->team;
    const bool ledByPlayer = wingman && actor->order == kOrderFollowAlly && leader() == player;
    const char* name = actor->name.c_str();
    const int id = actor->actorId;

    // States 2 and 3: the only act is a disloyal wingman of the player breaking off alone when an
    // enemy is near. It does not act if it has already broken off or left (follow states 1 and 2).
    if (morale_.moraleState <= 3) {
        if (ledByPlayer && !morale_.loyal && formation_.followState != 1 && formation_.followState != 2 &&
            morale_.enemyNear) {
            actor->showMessage(kCallOnMyOwn);
            formation_.followState = 1;
            orders_.ordersLocked = 1;
            std::printf("AI %s#%d morale=%d engages on its own\n", name, id, morale_.moraleState);
            return true;
        }
        return false;
    }
    // States 4 and 5 for the player's wingman. A loyal one stays and only answers on the radio
    // while it is fighting back or evading. A disloyal one turns on the player if the player hit
    // it last and no enemy is near; otherwise it leaves for a point 1000 m above where it started.
    if (ledByPlayer) {
        if (morale_.loyal) {
            if (orders_.reaction == kReactionEngageAttacker || orders_.reaction == kReactionEvadeMissile)
                actor->showMessage(kCallStaying);
            return false;
        }
        if (targets_.lastAttacker == player && !morale_.enemyNear) {
            morale_.onPlayer = 1;
            targets_.airTarget = player;
            formation_.followState = 1;
            orders_.ordersLocked = 1;
            actor->showMessage(kCallTurning);
            std::printf("AI %s#%d morale=%d turns on the player\n", name, id, morale_.moraleState);
            engageTarget(false);
            return true;
        }
        if (formation_.followState != 2) {
            actor->showMessage(kCallLeaving);
            morale_.homePoint = morale_.startPosition + Vector3(0.0f, kHomeHeight, 0.0f);
            formation_.followState = 2;
            orders_.ordersLocked = 1;
            abortTopCommand();
            startFlyTo(morale_.homePoint, Vector3(250.0f, 0.0f, 0.0f), 2.0f);
            std::printf("AI %s#%d morale=%d leaves the fight\n", name, id, morale_.moraleState);
        }
        // Returns true also when the pilot is already leaving, so every step of a leaving wingman
        // counts as handled here.
        return true;
    }
    // Any other plane on the player's side is left to its orders. A plane on another side flees
    // once; the fleeing latch keeps the fly-home from being restarted.
    if (wingman) return false;
    if (!morale_.fleeing) {
        actor->showMessage(kCallLeaving);
        morale_.homePoint = morale_.startPosition + Vector3(0.0f, kHomeHeight, 0.0f);
        morale_.fleeing = 1;
        orders_.ordersLocked = 1;
        abortTopCommand();
        startFlyTo(morale_.homePoint, Vector3(250.0f, 0.0f, -100.0f), 2.0f);
        std::printf("AI %s#%d morale=%d flees\n", name, id, morale_.moraleState);
    }
    return true;
}

// ---- Missile evasion ----

void AIController::forgetSimulatedObject(const TKSimulatedObject* object)
{
    // Clears the threat only when it is the very object being deleted, exactly as evadeMissile
    // does for a missile that has ended.
    if (!object || targets_.missileThreat != object) return;
    targets_.missileThreat = nullptr;
    targets_.threatState = 0;
    evasion_.evadeHold = 0;
}

bool AIController::evadeMissile()
{
    // A missile that has ended or no longer homes on this actor is dropped, and nothing is flown
    // this step.
    if (targets_.missileThreat && (!targets_.missileThreat->active || targets_.missileThreat->target != actor)) {
        targets_.missileThreat = nullptr;
        targets_.threatState = 0;
        evasion_.evadeHold = 0;
        return false;
    }
    // A fresh confirmation (threatState 2) re-arms 25 steps, which is one second at 0.04 s per
    // step. Each evading step uses up one of them.
    if (targets_.threatState == 2) evasion_.evadeHold = 25;
    if (!targets_.missileThreat || evasion_.evadeHold <= 0) return false;
    --evasion_.evadeHold;

    TKPlane* own = plane();
    AIPilot* autopilot = pilot();
    TKMission* m = mission();
    if (!own || !autopilot || !m) return false;
    const Vector3 here = own->positionVector();
    const Vector3 missile = targets_.missileThreat->currentPosition();
    const float e = (missile - here).length();
    const int weaponId = targets_.missileThreat->weapon && targets_.missileThreat->weapon->weaponData
                             ? targets_.missileThreat->weapon->weaponData->weaponId
                             : 0;
    float nearLimit = 0.0f;
    float farLimit = 0.0f;
    // Weapon ids 9..11 take the radar-missile distances and ids 1 and 2 take the IR ones. Any
    // other missile is not evaded. Band 1 is inside the minimum distance, band 2 is inside the
    // maximum, and band 3 is beyond it.
    if (weaponId >= 9 && weaponId <= 11) {
        nearLimit = static_cast<float>(m->intel.integerValues[0]);
        farLimit = static_cast<float>(m->intel.integerValues[1]);
    } else if (weaponId == 1 || weaponId == 2) {
        nearLimit = static_cast<float>(m->intel.integerValues[2]);
        farLimit = static_cast<float>(m->intel.integerValues[3]);
    } else {
        return false;
    }
    const int band = e < nearLimit ? 1 : e < farLimit ? 2 : 3;

    const float dx = missile.x - here.x;
    const float dz = missile.z - here.z;
    // The height goal is 200 m above the ground under the plane, and twice that value when the
    // plane is below it. dy is the vertical offset from the plane to that goal.
    const float h = own->groundHeight + 200.0f;
    const float dy = (here.y < h ? 2.0f * h : h) - here.y;
    Vector3 direction;
    // Beyond the maximum distance the whole offset is reversed, its vertical part included. Nearer
    // in, the plane turns square to the line of the missile, on whichever side lies closer to its
    // nose: level in band 1, and with dy's vertical part in band 2.
    if (band == 3) {
        direction = Vector3(-dx, -dy, -dz);
    } else {
        const Vector3 left(dz, 0.0f, -dx);
        const Vector3 right(-dz, 0.0f, dx);
        const Vector3 across = left.dot(own->nose) >= right.dot(own->nose) ? left : right;
        direction = Vector3(across.x, band == 1 ? 0.0f : dy, across.z);
    }
    // Steered by the step's own commands: the cruise law would take the
    // stick back at the next update.
    autopilot->setDirectMode();
    autopilot->flyToPoint(direction);
    const HXEntity* entity = actor->part ? actor->part->entity : nullptr;
    // Speed goal is the aircraft's maximum for as long as the evasion lasts.
    if (entity && entity->jetDynamics) autopilot->targetSpeed = static_cast<float>(entity->jetDynamics->maxSpeed());

    TKMissionActors* player = findPlayer();
    // Called out once per missile, by serial, and only for a missile that the player fired at a
    // plane of the player's own team.
    if (targets_.missileThreat->serial != evasion_.reportedMissile && player &&
        targets_.missileThreat->shooter == player && player->team == actor->team) {
        actor->showMessage(kCallMissile);
        evasion_.reportedMissile = targets_.missileThreat->serial;
    }
    if (timing_.tickCount % 25 == 0)
        std::printf("AI %s#%d evade band=%d missile_d=%.0f hold=%d\n", actor->name.c_str(), actor->actorId, band,
                    std::sqrt(dx * dx + dy * dy + dz * dz), evasion_.evadeHold);
    return true;
}

// ---- Following a leader ----

bool AIController::followAllyOrder()
{
    // engageWithLeader may forget a leader that has ejected, so the cached leader is read again
    // after the call. With no formation and no leader the order counts as finished.
    TKMissionActors* lead = leader();
    const bool formation = engageWithLeader(lead);
    lead = formation_.cachedLeader;
    if (!formation && !lead) {
        actor->orderFinished = 1;
        return false;
    }
    actor->orderFinished = 0;

    // Follow state 2 (leaving, set by moraleStep): keeps the orders locked and flies home, or runs
    // whatever command is already on the stack.
    if (formation_.followState == 2) {
        orders_.ordersLocked = 1;
        if (stack_.commands.empty()) startFlyTo(morale_.homePoint, Vector3(250.0f, 0.0f, 0.0f), 2.0f);
        else runTopCommand();
        return true;
    }
    // Follow state 3 ends when the shared target is gone, destroyed, or is a plane whose part is
    // no longer alive. It then falls through to state 0 within this same step.
    if (formation_.followState == 3) {
        TKMissionActors* shared = actor->target;
        if (!shared || shared->destroyed || (shared->plane && shared->part && !shared->part->alive)) {
            std::printf("followAllyOrder l202 : AI %s#%d switching current target from %d to %d\n",
                        actor->name.c_str(), actor->actorId, actor->currentTargetId, -1);
            formation_.followState = 0;
            actor->target = nullptr;
            actor->currentTargetId = -1;
        }
    }
    if (formation_.followState == 0) {
        orders_.ordersLocked = 0;
        TKMission* m = mission();
        TKMissionActors* threat = m ? m->playerThreatenedByBefore : nullptr;
        // A loyal wingman of the player takes over whatever threatens the player, and keeps it as
        // a shared target in state 3.
        if (threat && lead && lead == findPlayer() && morale_.loyal) {
            endManeuver(0);
            formation_.followState = 3;
            if (actor->target != threat) {
                std::printf("AI %s#%d switching threat engage target from %s#%d to %s#%d\n", actor->name.c_str(),
                            actor->actorId, actor->target ? actor->target->name.c_str() : "none",
                            actor->target ? actor->target->actorId : -1, threat->name.c_str(), threat->actorId);
            }
            actor->target = threat;
            targets_.airTarget = threat;
            targets_.sharedTarget = threat;
            orders_.ordersLocked = 1;
            actor->showMessage(kCallThreat);
        } else if (!formation_.inFormation) {
            // Outside formation the pilot runs its commands or rejoins the leader. It only engages
            // directly when no maneuver is running and it is evading a missile.
            if (maneuver_.maneuverId != 0 || orders_.reaction != kReactionEvadeMissile) {
                if (!stack_.commands.empty()) {
                    runTopCommand();
                } else if (lead && lead->plane) {
                    const TKPlane& leadPlane = *lead->plane;
                    if (leadPlane.ejected) {
                        formation_.cachedLeader = nullptr;
                    } else if (leadPlane.positionVector().y - leadPlane.groundHeight > kRejoinHeight) {
                        scoreManeuver(7, lead);
                        startManeuver(7, lead, 0);
                        runManeuver();
                    } else {
                        startFlyTo(leadPlane.positionVector() + Vector3(0.0f, kHomeHeight, 0.0f),
                                   leadPlane.nose * 200.0f + leadPlane.velocityVector(), 2.0f);
                    }
                }
            } else {
                engageTarget(false);
            }
        }
        return true;
    }
    // States 1 and 3 keep the orders locked. State 3 fights air targets only; state 1 also allows
    // ground targets unless the pilot has turned on the player.
    orders_.ordersLocked = 1;
    if (formation_.followState == 3) engageTarget(false);
    else if (formation_.followState == 1) engageTarget(!morale_.onPlayer);
    return true;
}

bool AIController::engageWithLeader(TKMissionActors* leaderActor)
{
    bool result = false;
    // Formation, or taking over the leader's fight, needs all of the following: a follow order, no
    // follow state, no reaction, an airborne leader, the follower not ejected, and the follower
    // either already in formation or off the runway and not landed.
    if (ejected(leaderActor)) {
        formation_.cachedLeader = nullptr;
    } else if (leaderActor && leaderActor->plane && actor->order == kOrderFollowAlly &&
               (formation_.inFormation || (runway_.runwayMode == 0 && !runway_.landed)) &&
               formation_.followState == 0 && !ejected(actor) && !leaderActor->plane->onGround &&
               orders_.reaction == kReactionNone) {
        AIController* leaderAi = leaderActor->ai.get();
        TKMissionActors* shared = nullptr;
        if (leaderAi) {
            // Shares the leader's air target while the leader fights back, or the shooter of an
            // active missile the leader is evading. The leader's wingmanWaiting flag records
            // whether there was nothing to share.
            if (leaderAi->orders_.reaction == kReactionEngageAttacker) {
                shared = leaderAi->targets_.airTarget;
            } else if (leaderAi->orders_.reaction == kReactionEvadeMissile && leaderAi->targets_.missileThreat &&
                       leaderAi->targets_.missileThreat->active) {
                TKMissionActors* shooter = leaderAi->targets_.missileThreat->shooter;
                if (shooter && shooter->plane) shared = shooter;
            }
            leaderAi->formation_.wingmanWaiting = shared ? 0 : 1;
        }
        if (shared) {
            formation_.followState = 3;
            if (actor->target != shared) {
                std::printf("AI %s#%d switching engage target from %s#%d to %s#%d\n", actor->name.c_str(),
                            actor->actorId, actor->target ? actor->target->name.c_str() : "none",
                            actor->target ? actor->target->actorId : -1, shared->name.c_str(), shared->actorId);
            }
            actor->target = shared;
            targets_.airTarget = shared;
            targets_.sharedTarget = shared;
        } else {
            result = flyFormation(leaderActor, leaderAi);
        }
    }
    // Leaving formation hands the plane back: the history must be primed again on rejoining, and
    // manual controls are given up before the plane is released.
    if (formation_.inFormation && !result) {
        formation_.formationPrimed = 0;
        if (AIPilot* autopilot = pilot()) autopilot->disableManualControls();
        releasePlane();
    }
    formation_.inFormation = result ? 1 : 0;
    return result;
}

Vector3 AIController::formationSlot(TKMissionActors* leaderActor)
{
    const TKPlane& lead = *leaderActor->plane;
    const TKMissionActors* player = findPlayer();
    // The actor's own formation offset is used for the voice-9 profile, with no player, for an
    // enemy team, or when an enemy is near. Otherwise the slot is 300 m to the side, 200 m behind
    // and 50 m up.
    const bool ownSlot = (actor->profile && actor->profile->speechId == kOwnSlotVoice) ||
                         !player || player->team != actor->team || morale_.enemyNear;
    const Vector3 offset = ownSlot ? actor->formationOffset : Vector3(300.0f, -200.0f, 50.0f);

    const Vector3 nose = normalised(lead.nose);
    // Right is level and square to the leader's nose, with the orientation's first row used if the
    // nose is vertical. It is flipped toward the follower, so the follower keeps the side it is
    // on.
    Vector3 right = normalised(Vector3(-nose.z, 0.0f, nose.x));
    if (right.length() == 0.0f) right = row(lead.orientation, 0);
    if ((ownPosition() - lead.positionVector()).dot(right) < 0.0f) right = right * -1.0f;
    Vector3 up = normalised(right.cross(nose));
    if (up.y < 0.0f) up = up * -1.0f;
    Vector3 slot = right * offset.x + nose * offset.y + up * offset.z;
    // Example: a leader 400 m above its ground with a slot 50 m up gives 450, which is under 500,
    // so the slot's vertical offset becomes 500.
    if (lead.positionVector().y - lead.groundHeight + slot.y < kFloor) slot.y = kFloor;
    return slot;
}

bool AIController::flyFormation(TKMissionActors* leaderActor, AIController* /*leaderController*/)
{
    TKPlane* own = plane();
    AIPilot* autopilot = pilot();
    if (!own || !autopilot || !leaderActor || !leaderActor->plane) return false;
    const TKPlane& lead = *leaderActor->plane;

    const Vector3 slot = formationSlot(leaderActor);
    const Vector3 goal = lead.positionVector() + slot;
    const Vector3 delta = goal - own->positionVector();
    float c = delta.length();
    const float e = horizontalAngle(own->nose, delta);
    // Too far from the slot (more than four slot lengths) means no formation. Joining also needs a
    // heading within 14 degrees of the leader's.
    if (c > 4.0f * slot.length()) return false;
    if (!formation_.inFormation &&
        std::fabs(wrapDegreesTo180(headingDegrees(lead.nose) - headingDegrees(own->nose))) > 14.0f)
        return false;

    // On joining, both delay lines are filled with the follower's own nose and first orientation
    // row, so the average starts from its present attitude.
    if (!formation_.inFormation || !formation_.formationPrimed) {
        formation_.leaderDirectionHistory.fill(own->nose);
        formation_.leaderAttitudeHistory.fill(row(own->orientation, 0));
        formation_.historyIndex = 0;
        formation_.historyClock = 0.0f;
        formation_.formationPrimed = 1;
    }

    // s is how far the leader moves in one step. The follower may only close c – s at up to 0.8 m
    // per step, or 2 m when it is over 3000 m away with the slot behind it. Example: a leader at
    // 200 m/s gives s = 8; c = 50 becomes 8.8.
    const float s = lead.velocityVector().length() * kStep;
    if (s < c) c = c > 3000.0f && e > 160.0f ? s + std::min(2.0f, c - s) : s + std::min(0.79999995f, c - s);
    autopilot->enableManualControls();
    autopilot->setManualControls(0.0f, lead.getThrottle() / 10, own->flaps, 0, 0);
    // p is the part of the step that goes toward the offset still left rather than along the
    // leader's averaged direction: 0.297 of c with the slot behind, otherwise 0.098.
    const float p = e > 160.0f ? c * 0.296875f : c * 0.09765625f;
    c -= p;

    // A new entry is written every 0.125 s. The index wraps with a mask, which holds only because
    // kHistory is a power of two.
    while (formation_.historyClock >= kHistoryStep) {
        formation_.historyClock -= kHistoryStep;
        const size_t i = static_cast<size_t>(formation_.historyIndex);
        formation_.leaderDirectionHistory[i] = lead.nose;
        // While the leader pitches hard its first row is blended into the stored entry. Otherwise
        // the entry is a level axis square to the follower's own nose.
        if (std::fabs(lead.pitchCommand * 16.0f) > 2.0f) {
            formation_.leaderAttitudeHistory[i] =
                (row(lead.orientation, 0) + formation_.leaderAttitudeHistory[i]) * 0.5f;
        } else {
            const float a = std::atan2(-own->nose.x, -own->nose.z);
            formation_.leaderAttitudeHistory[i] = Vector3(std::cos(a), 0.0f, -std::sin(a));
        }
        formation_.historyIndex = (formation_.historyIndex + 1) & (kHistory - 1);
    }
    formation_.historyClock += kStep;

    Vector3 d;
    Vector3 attitude;
    for (int i = 0; i < kHistory; ++i) {
        d += formation_.leaderDirectionHistory[static_cast<size_t>(i)];
        attitude += formation_.leaderAttitudeHistory[static_cast<size_t>(i)];
    }
    d *= 1.0f / kHistory;
    attitude *= 1.0f / kHistory;
    const Vector3 along = d * c;
    // Metres per step divided by the step time give metres per second. Example: c = 7.94 and p =
    // 0.86 give about 199 m/s along the leader's averaged direction plus 21.5 m/s toward the slot.
    const Vector3 velocity = (normalised(delta - along) * p + along) * (1.0f / kStep);

    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    attitudeFromVectors(lead.nose, attitude, yaw, pitch, roll);
    // The plane is moved by a kinematic event carrying this velocity and the leader-derived
    // attitude, not by the autopilot's stick. The autopilot only holds the throttle that was
    // matched to the leader's.
    EventBus* bus = actor->bus ? actor->bus : EventBus::instance();
    bus->post(std::make_unique<PlaneKinematicEvent>(own, 1, velocity.x, velocity.y, velocity.z, yaw, pitch, roll, 0,
                                                    0.0f, 0.0f, 0.0f));
    return true;
}
