/*
 * Drives one mission actor's plane through the autopilot, one step each time tick is called. tick
 * captures the start position once, moves a staggered clock, recomputes morale and loyalty, and
 * then runs runOrders. runOrders first tries the reactions (ground, reflex, collision, missile,
 * attacker). If none applies, it runs the top of the command stack, or the script order, or the
 * profile's goals in their listed order. Commands are byte ids pushed by their begin functions and
 * popped when they end; emptying the stack hands the plane back through releasePlane. A fly-to is
 * the basic movement step, used by script orders, guarding and wandering.
 */
#include "mission/AIController.h"

#include "flight/LoadedHardpoint.h"
#include "flight/TKPlane.h"
#include "formats/EntityRecords.h"
#include "formats/HXEntity.h"
#include "formats/HXMission.h"
#include "formats/HXProf.h"
#include "formats/MissionPart.h"
#include "formats/MissionSpot.h"
#include "formats/WeaponId.h"
#include "mission/AIPilot.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "mission/AIControllerParts.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint8_t kGoalOrders = 2;
constexpr uint8_t kGoalWander = 3;
constexpr uint8_t kGoalEngage = 4;
constexpr uint8_t kGoalMorale = 5;

using AIControllerParts::kOrderFollowAlly;
constexpr int kOrderBe = 190;

using WeaponId::kGunMask;
// A fly-to is done once the plane is this near its point, whatever its
// height.
constexpr float kArrivalDistance = 500.0f;
constexpr float kWanderLeg = 30000.0f;
constexpr float kWanderSeconds = 30.0f;
constexpr float kFlyToSeconds = 2.0f;

// Distance over the ground only: y is height and is ignored.
float horizontalDistance(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Gives the code that popCommand stores in lastCommandCode; wander compares that code with the
// fly-to code to resume an unfinished flight.
int codeOfCommand(uint8_t id)
{
    switch (id) {
    case AIController::kCommandFlyTo: return 21;
    case AIController::kCommandGroundAttack: return 19;
    case AIController::kCommandTakeoff: return 17;
    case AIController::kCommandLanding: return 18;
    default: return 0;
    }
}

} // namespace

AIController::AIController(TKMissionActors* owner)
    : actor(owner)
{
    // Each new controller adds kStagger to the mission's running total and starts its clock there,
    // so controllers' whole-second boundaries are offset from each other.
    if (TKMission* m = mission()) {
        m->aiStagger += kStagger;
        timing_.clock = m->aiStagger;
    }
    const int skill = attribute(kSkill);
    // Lower skill gets a wider mask. For example, skill 3 gives mask 15, so reselection is allowed
    // in every second whose count shares a bit with 15; skill 12 gives 3.
    targets_.reselectMask = skill < 4 ? 15 : skill < 11 ? 7 : 3;
}

TKPlane* AIController::plane() const
{
    return actor ? actor->plane : nullptr;
}

AIPilot* AIController::pilot() const
{
    return actor ? actor->pilot : nullptr;
}

TKMission* AIController::mission() const
{
    return actor ? actor->mission : nullptr;
}

Vector3 AIController::ownPosition() const
{
    return actor ? actor->currentPosition() : Vector3();
}

bool AIController::onGround() const
{
    const TKPlane* p = plane();
    return p && p->onGround != 0;
}

int AIController::attribute(size_t index) const
{
    // A missing actor, profile or attribute counts as 8.
    if (!actor || !actor->profile || index >= actor->profile->attributes.size()) return 8;
    return actor->profile->attributes[index];
}

void AIController::tick()
{
    AIPilot* autopilot = pilot();
    TKPlane* own = plane();
    if (!autopilot || !own) return;
    autopilot->setCruiseMode();
    // This is cleared every tick, so the gun burst at the end of runOrders knows whether a weapons
    // step fired this tick.
    weapons_.weaponsStepDone = 0;

    // The start position is captured once, on the first tick that has both a pilot and a plane.
    if (!morale_.startCaptured) {
        morale_.startPosition = own->positionVector();
        morale_.startCaptured = 1;
        if (!actor->hasFormationOffset && mission()) actor->formationOffset = mission()->intel.firstPoint;
    }

    ++timing_.tickCount;
    timing_.clock += kStep;
    // The clock is floored to whole seconds and held at zero or above before it is used as a bit
    // mask.
    const auto seconds = static_cast<uint32_t>(std::max(0.0f, std::floor(timing_.clock)));
    // With mask 3, second 4 shares no bit and keeps the done flag, while second 5 clears it; the
    // attacker flag uses the mask shifted right by one.
    if (targets_.reselectMask & seconds) targets_.engageReselectDone = 0;
    if ((targets_.reselectMask >> 1) & seconds) targets_.attackerReselectDone = 0;

    if (morale_.onPlayer) targets_.airTarget = findPlayer();

    morale_.moraleState = computeMoraleState();
    morale_.loyaltyTimer -= kStep;
    if (morale_.loyaltyTimer <= 0.0f) {
        morale_.loyaltyTimer = 3.0f;
        static constexpr int kLoyaltyByMorale[] = {7, 4, -3, -5};
        // Morale is clamped to 2..5 to index the table. For example, morale 3 gives +4, so a
        // loyalty attribute of 4 reaches 8 and counts as loyal.
        const int adjustment = kLoyaltyByMorale[std::clamp(morale_.moraleState, 2, 5) - 2];
        morale_.loyal = attribute(kLoyalty) + adjustment > 7 ? 1 : 0;
    }

    groundAttack_.groundAttackActive = 0;
    morale_.moraleTimer -= kStep;

    // An ejected plane follows its leader if it is in formation; otherwise its top command is
    // aborted.
    if (!own->ejected) {
        runOrders();
    } else if (formation_.inFormation) {
        engageWithLeader(leader());
    } else {
        abortTopCommand();
    }
    // These flags last for one tick only: a hit noted before this tick is seen by its orders and
    // then cleared.
    targets_.wasHit = 0;
    formation_.wingmanWaiting = 0;
}

void AIController::onOrderChanged(bool isNew)
{
    if (!actor) return;
    if (isNew) {
        // Only a newly given order resets its state: follow-ally restarts its follow sequence, and
        // kOrderBe guards the current position.
        if (actor->order == kOrderFollowAlly) formation_.followState = 0;
        if (actor->order == kOrderBe) {
            orders_.guardActor = nullptr;
            orders_.guardPoint = ownPosition();
        }
    }
    if (actor->order != kOrderFollowAlly && formation_.inFormation) engageWithLeader(leader());
}

void AIController::runOrders()
{
    TKMission* m = mission();
    const bool airborne = !onGround();
    // Before launch, pilots with skill above 11 reselect a target on every tick.
    if (m && m->launchFlagBefore && attribute(kSkill) > 11) selectTarget(false);

    if (airborne) {
        if (actor->order != TKMissionActors::kOrderTakeOff && actor->order != TKMissionActors::kOrderLand)
            threatWarning();
        if (groundCheck()) return;
        // A reflex runs only when the stack is empty; a running command takes priority over it.
        if (stack_.commands.empty() && reflexCheck()) return;
        // With commands on the stack the check resumes an avoidance under way.
        if (orders_.reaction < kReactionGroundAvoid && collisionCheck()) return;
    }
    // Missile evasion is tried only with an empty stack and a reaction below collision level.
    // Success records the evade reaction so that later checks are ranked against it.
    if (stack_.commands.empty() && orders_.reaction < kReactionCollision && evadeMissile()) {
        orders_.reaction = kReactionEvadeMissile;
        return;
    }
    // Once no evasion happened, the evade reaction falls back to none.
    if (orders_.reaction == kReactionEvadeMissile) orders_.reaction = kReactionNone;
    if (airborne && orders_.reaction < kReactionEvadeMissile && engageAttacker()) return;

    // A stacked command runs only while a reaction is recorded; with the reaction at none, the
    // order or goals below run instead.
    if (!stack_.commands.empty() && orders_.reaction != kReactionNone) {
        runTopCommand();
    } else if (!airborne) {
        orderStep();
    } else if (actor->profile) {
        // Goals are tried in the profile's order. Each goal that reports it acted ends the loop,
        // and wander always ends it.
        for (const uint8_t goal : actor->profile->goals) {
            if (goal == kGoalOrders) {
                if (orderStep()) break;
            } else if (goal == kGoalEngage) {
                if (engageTarget(false)) break;
            } else if (goal == kGoalMorale) {
                if (moraleStep()) break;
            } else if (goal == kGoalWander) {
                wander();
                break;
            }
        }
    }

    // This keeps a gun burst going, one shot per tick, only when the last fire was guns alone and
    // no weapons step ran this tick.
    if (weapons_.burstLeft > 0 && weapons_.lastFiredMask == kGunMask && !weapons_.weaponsStepDone) {
        --weapons_.burstLeft;
        if (AIPilot* autopilot = pilot()) autopilot->fireWeapon(kGunMask, targets_.airTarget);
    }
}

// ---- Command stack ----

void AIController::pushCommand(uint8_t id)
{
    // Only an id equal to the current top is skipped, so the same id can still appear deeper in
    // the stack.
    if (stack_.commands.empty() || stack_.commands.back() != id) stack_.commands.push_back(id);
}

void AIController::popCommand(uint8_t id, bool removeOne)
{
    const auto found = std::find(stack_.commands.begin(), stack_.commands.end(), id);
    if (found == stack_.commands.end()) return;
    // Manoeuvres leave lastCommandCode unchanged, so an unfinished fly-to can still be resumed by
    // wander afterwards.
    if (id != kCommandManeuver) stack_.lastCommandCode = codeOfCommand(id);
    if (removeOne) {
        stack_.commands.erase(found);
        // If the stack still holds commands, the plane is left as it is; the cleanup below runs
        // only when the stack is emptied.
        if (!stack_.commands.empty()) return;
    } else {
        stack_.commands.clear();
    }
    if (AIPilot* autopilot = pilot()) {
        autopilot->raiseGear();
        autopilot->cancelApproach();
    }
    // After a single pop the target is reselected; after a clear it is not.
    if (removeOne) selectTarget(false);
    if (formation_.inFormation && orders_.reaction != kReactionNone) engageWithLeader(leader());
    releasePlane();
}

void AIController::releasePlane()
{
    AIPilot* autopilot = pilot();
    TKPlane* own = plane();
    if (!autopilot || !own) return;
    autopilot->setKinematicMotion(0, own->velocityVector(), own->nose, autopilot->pitchDegrees());
}

void AIController::abortTopCommand()
{
    if (stack_.commands.empty()) return;
    switch (stack_.commands.back()) {
    case kCommandManeuver: endManeuver(0); break;
    case kCommandFlyTo: abortFlyTo(); break;
    case kCommandGroundAttack: endGroundAttack(false); break;
    default: popCommand(stack_.commands.back(), false); break;
    }
}

void AIController::abortFlyTo()
{
    // This is a no-op unless a fly-to is somewhere in the stack. The pop clears the whole stack,
    // not only the fly-to.
    if (std::find(stack_.commands.begin(), stack_.commands.end(), kCommandFlyTo) == stack_.commands.end()) return;
    if (AIPilot* autopilot = pilot()) autopilot->cancelApproach();
    popCommand(kCommandFlyTo, false);
}

void AIController::runTopCommand()
{
    if (stack_.commands.empty()) return;
    switch (stack_.commands.back()) {
    case kCommandManeuver: runManeuver(); break;
    case kCommandFlyTo: flyToStep(); break;
    case kCommandGroundAttack: groundAttackStep(groundAttack_.attackTarget); break;
    case kCommandTakeoff: takeoffStep(); break;
    case kCommandLanding:
        if (actor) landingStep(actor->orderArg, actor->orderArg2);
        break;
    default: break;
    }
}

// ---- Fly to point ----

void AIController::beginFlyTo(const Vector3& point, const Vector3& velocity, float seconds)
{
    flyTo_.flyToPoint = point;
    flyTo_.flyToVelocity = velocity;
    flyTo_.flyToTimeLeft = seconds;
    flyTo_.flyToArrived = 0;
    AIPilot* autopilot = pilot();
    // An approach already in progress is moved to the new point rather than restarted.
    if (autopilot && autopilot->approachSide != -1) autopilot->updateApproach(point, flyTo_.flyToVelocity);
    pushCommand(kCommandFlyTo);
    flyToStep();
}

void AIController::startFlyTo(const Vector3& point, const Vector3& velocity, float seconds)
{
    // An approach along no velocity has no line to turn onto and gives the
    // autopilot a plane of NaNs: a destination without one is flown to
    // along the line from here at the cruise speed.
    Vector3 along = velocity;
    // For example, with no velocity given, a point 2000 units due east at cruise speed 200 gives
    // an approach velocity of (200, 0, 0).
    if (along.length() < 1.0f) {
        Vector3 toward = point - ownPosition();
        toward.y = 0.0f;
        const float d = toward.length();
        along = d > 1.0f ? toward * (orders_.cruiseSpeed / d) : Vector3(0.0f, 0.0f, -orders_.cruiseSpeed);
    }
    beginFlyTo(point, along, seconds);
}

bool AIController::flyToSpot(const Vector3& point, const Vector3& velocity)
{
    // Arrival marks the order finished and returns false, so the goal loop goes on to its next
    // goal.
    if (horizontalDistance(ownPosition(), point) <= kArrivalDistance) {
        actor->orderFinished = 1;
        orders_.ordersLocked = 0;
        return false;
    }
    actor->orderFinished = 0;
    // With a command already stacked, the point is not pushed again; the running command gets this
    // tick.
    if (!stack_.commands.empty()) runTopCommand();
    else startFlyTo(point, velocity, kFlyToSeconds);
    return true;
}

void AIController::flyToStep()
{
    AIPilot* autopilot = pilot();
    if (!autopilot) return;
    flyTo_.flyToTimeLeft -= kStep;
    // A new approach starts only when pitch is within 15 degrees; until then the plane is levelled
    // with a pitch hold.
    if (autopilot->approachSide == -1) {
        if (std::fabs(autopilot->pitchDegrees()) < 15.0f)
            autopilot->startApproach(flyTo_.flyToPoint, flyTo_.flyToVelocity);
        else autopilot->setPitchHold(0.0f, 5.0f);
    }
    flyTo_.flyToArrived = autopilot->approachAligned;
    // The fly-to ends when its time runs out or the autopilot reports it aligned, and only this
    // fly-to is popped.
    if (flyTo_.flyToTimeLeft >= 0.0f && !flyTo_.flyToArrived) return;
    autopilot->cancelApproach();
    popCommand(kCommandFlyTo, true);
}

// ---- Script orders ----

Vector3 AIController::spotPosition(uint8_t index) const
{
    const TKMission* m = mission();
    if (!m || !m->missionData || index >= m->missionData->spots.size() || !m->missionData->spots[index])
        return Vector3();
    return m->missionData->spots[index]->position;
}

bool AIController::orderStep()
{
    if (!actor) return false;
    // A fleeing actor ignores its order and flies to its home point.
    if (morale_.fleeing) return flyToSpot(morale_.homePoint, Vector3(250.0f, 0.0f, -100.0f));
    switch (actor->order) {
    case TKMissionActors::kOrderTakeOff:
        actor->orderFinished = takeoffStep() ? 1 : 0;
        return true;
    case TKMissionActors::kOrderLand:
        actor->orderFinished = landingStep(actor->orderArg, actor->orderArg2) ? 1 : 0;
        return true;
    case TKMissionActors::kOrderFlyToSpot:
        actor->lastExecutedOrder = TKMissionActors::kOrderFlyToSpot;
        return flyToSpot(spotPosition(actor->orderArg), spotPosition(actor->orderArg2));
    case TKMissionActors::kOrderDestroyTarget:
        return destroytargetorder();
    case TKMissionActors::kOrderDefendTarget: {
        TKMissionActors* defended = actor->findActor(actor->orderArg);
        if (!defended || defended->destroyed || (defended->plane && defended->part && !defended->part->alive)) {
            actor->orderFinished = 1;
            orders_.ordersLocked = 0;
            return false;
        }
        actor->orderFinished = 0;
        actor->lastExecutedOrder = TKMissionActors::kOrderDefendTarget;
        orders_.guardActor = defended;
        return defendStep();
    }
    case TKMissionActors::kOrderDefendArea: {
        orders_.guardActor = nullptr;
        orders_.guardPoint = spotPosition(actor->orderArg);
        actor->lastExecutedOrder = TKMissionActors::kOrderDefendArea;
        // Team 1 counts team 255 as the enemy; every other team counts team 1.
        const int enemyTeam = actor->team == 1 ? 255 : 1;
        bool enemies = false;
        if (const TKMission* m = mission()) {
            for (const TKMissionActors* other : m->actors) {
                // An enemy counts if it is not destroyed and is either active or the player; one
                // such enemy ends the area order.
                if (other->team == enemyTeam && !other->destroyed && (other->active || other->isPlayer())) {
                    enemies = true;
                    break;
                }
            }
        }
        if (enemies) {
            actor->orderFinished = 1;
            orders_.ordersLocked = 0;
            return false;
        }
        actor->orderFinished = 0;
        return defendStep();
    }
    case kOrderFollowAlly:
        return followAllyOrder();
    case kOrderBe:
        actor->orderFinished = 0;
        // With nothing to return to, the actor wanders; this order never reports itself finished.
        if (!returnToGuardPoint()) wander();
        return true;
    default:
        return false;
    }
}

bool AIController::defendStep()
{
    // Returning to the guard point comes first, then engaging, then wandering, and the step always
    // reports that it acted.
    if (!returnToGuardPoint() && !engageTarget(false)) wander();
    return true;
}

bool AIController::returnToGuardPoint()
{
    const TKPlane* own = plane();
    // Only with an empty stack, so a running command is never replaced.
    if (!stack_.commands.empty() || !own) return false;
    Vector3 point = orders_.guardPoint;
    if (orders_.guardActor) {
        if (orders_.guardActor->plane) point = orders_.guardActor->plane->positionVector();
        else if (orders_.guardActor->part) point = orders_.guardActor->part->position;
    }
    // The target height is ground height plus guardAltitude, wherever the guarded point actually
    // is.
    point.y = own->groundHeight + orders_.guardAltitude;
    const Vector3 toward = point - own->positionVector();
    const float d = toward.length();
    // This distance is three-dimensional, so being off the guard height alone can trigger a
    // return.
    if (d <= orders_.guardRadius) return false;
    beginFlyTo(point, toward * (orders_.cruiseSpeed / d), kFlyToSeconds);
    return true;
}

void AIController::wander()
{
    if (!stack_.commands.empty()) {
        runTopCommand();
        return;
    }
    // A fly-to that ended without arriving is flown again with the longer wander time.
    if (!flyTo_.flyToArrived && stack_.lastCommandCode == codeOfCommand(kCommandFlyTo)) {
        beginFlyTo(flyTo_.flyToPoint, flyTo_.flyToVelocity, kWanderSeconds);
        return;
    }
    const TKPlane* own = plane();
    if (!own) return;
    SimulationRandom& random = actor->randomSource();
    float dx = 0.0f;
    float dz = 0.0f;
    // Two zero offsets give no direction: draw again (a leg nowhere would
    // be a plane of NaNs).
    for (int tries = 0; tries < 8 && dx == 0.0f && dz == 0.0f; ++tries) {
        // Each offset is draw() modulo 20000 shifted down by 10000. After eight all-zero draws the
        // fallback direction below is used.
        dx = static_cast<float>(random.draw() % 20000 - 10000);
        dz = -static_cast<float>(random.draw() % 20000 - 10000);
    }
    Vector3 direction(dx, 0.0f, dz);
    const float d = direction.length();
    direction = d > 0.0f ? direction * (1.0f / d) : Vector3(0.0f, 0.0f, -1.0f);
    const Vector3 here = own->positionVector();
    // For example, a plane at 3000 with ground 500 and guardAltitude 1000 wants 1500; the change
    // of -1500 is clamped to -1000, so the leg ends at 2000.
    const float climb = std::clamp(own->groundHeight + orders_.guardAltitude - here.y, -1000.0f, 1000.0f);
    Vector3 destination = here + direction * kWanderLeg;
    destination.y = here.y + climb;
    beginFlyTo(destination, direction * orders_.cruiseSpeed, kWanderSeconds);
}

// ---- Shared operations ----

TKMissionActors* AIController::findPlayer() const
{
    const TKMission* m = mission();
    if (!m) return nullptr;
    // The first actor named exactly "PLAYER" is returned.
    for (TKMissionActors* other : m->actors)
        if (other->name == "PLAYER") return other;
    return nullptr;
}

TKMissionActors* AIController::findLeader() const
{
    if (!actor || actor->order != kOrderFollowAlly) return nullptr;
    return actor->findActor(actor->orderArg);
}

TKMissionActors* AIController::leader()
{
    if (!actor || actor->order != kOrderFollowAlly) {
        formation_.cachedLeader = nullptr;
        formation_.leaderId = 255;
        return nullptr;
    }
    // The leader is looked up again only when orderArg differs from the cached id; 255 marks that
    // nothing is cached.
    if (actor->orderArg != formation_.leaderId) {
        formation_.cachedLeader = findLeader();
        formation_.leaderId = actor->orderArg;
    }
    return formation_.cachedLeader;
}

uint16_t AIController::loadedWeaponMask() const
{
    const TKPlane* own = plane();
    if (!own) return 0;
    uint16_t mask = 0;
    for (const auto& hardpoint : own->hardpoints) {
        // Hardpoints that are empty or have no weapon data add nothing to the mask.
        if (!hardpoint || hardpoint->rounds < 1 || !hardpoint->weapon || !hardpoint->weapon->weaponData) continue;
        const int id = hardpoint->weapon->weaponData->weaponId;
        mask = static_cast<uint16_t>(mask | WeaponId::maskOf(id));
    }
    return mask;
}

bool AIController::skillRoll(int bonus, int skill)
{
    // The roll is 1 to 16. For example, skill 8 with bonus 0 succeeds on 8 of the 16 possible
    // rolls.
    return skill + bonus >= actor->randomSource().draw() % 16 + 1;
}

void AIController::noteHit(TKMissionActors* shooter)
{
    // The hit flag stays set until the end of the next tick, which clears it.
    targets_.wasHit = 1;
    targets_.lastAttacker = shooter;
}
