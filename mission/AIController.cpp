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

#include <algorithm>
#include <cmath>

namespace {

constexpr uint8_t kGoalOrders = 2;
constexpr uint8_t kGoalWander = 3;
constexpr uint8_t kGoalEngage = 4;
constexpr uint8_t kGoalMorale = 5;

constexpr int kOrderFollowAlly = 170;
constexpr int kOrderBe = 190;

using WeaponId::kGunMask;
// A fly-to is done once the plane is this near its point, whatever its
// height.
constexpr float kArrivalDistance = 500.0f;
constexpr float kWanderLeg = 30000.0f;
constexpr float kWanderSeconds = 30.0f;
constexpr float kFlyToSeconds = 2.0f;

float horizontalDistance(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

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
    if (TKMission* m = mission()) {
        m->aiStagger += kStagger;
        clock = m->aiStagger;
    }
    const int skill = attribute(kSkill);
    reselectMask = skill < 4 ? 15 : skill < 11 ? 7 : 3;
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
    if (!actor || !actor->profile || index >= actor->profile->attributes.size()) return 8;
    return actor->profile->attributes[index];
}

void AIController::tick()
{
    AIPilot* autopilot = pilot();
    TKPlane* own = plane();
    if (!autopilot || !own) return;
    autopilot->setCruiseMode();
    weaponsStepDone = 0;

    if (!startCaptured) {
        startPosition = own->positionVector();
        startCaptured = 1;
        if (!actor->hasFormationOffset && mission()) actor->formationOffset = mission()->intel.firstPoint;
    }

    ++tickCount;
    clock += kStep;
    const auto seconds = static_cast<uint32_t>(std::max(0.0f, std::floor(clock)));
    if (reselectMask & seconds) engageReselectDone = 0;
    if ((reselectMask >> 1) & seconds) attackerReselectDone = 0;

    if (onPlayer) airTarget = findPlayer();

    moraleState = computeMoraleState();
    loyaltyTimer -= kStep;
    if (loyaltyTimer <= 0.0f) {
        loyaltyTimer = 3.0f;
        static constexpr int kLoyaltyByMorale[] = {7, 4, -3, -5};
        const int adjustment = kLoyaltyByMorale[std::clamp(moraleState, 2, 5) - 2];
        loyal = attribute(kLoyalty) + adjustment > 7 ? 1 : 0;
    }

    groundAttackActive = 0;
    moraleTimer -= kStep;

    if (!own->ejected) {
        runOrders();
    } else if (inFormation) {
        engageWithLeader(leader());
    } else {
        abortTopCommand();
    }
    wasHit = 0;
    wingmanWaiting = 0;
}

void AIController::onOrderChanged(bool isNew)
{
    if (!actor) return;
    if (isNew) {
        if (actor->order == kOrderFollowAlly) followState = 0;
        if (actor->order == kOrderBe) {
            guardActor = nullptr;
            guardPoint = ownPosition();
        }
    }
    if (actor->order != kOrderFollowAlly && inFormation) engageWithLeader(leader());
}

void AIController::runOrders()
{
    TKMission* m = mission();
    const bool airborne = !onGround();
    if (m && m->launchFlagBefore && attribute(kSkill) > 11) selectTarget(false);

    if (airborne) {
        if (actor->order != TKMissionActors::kOrderTakeOff && actor->order != TKMissionActors::kOrderLand)
            threatWarning();
        if (groundCheck()) return;
        if (commands.empty() && reflexCheck()) return;
        // With commands on the stack the check resumes an avoidance under way.
        if (reaction < kReactionGroundAvoid && collisionCheck()) return;
    }
    if (commands.empty() && reaction < kReactionCollision && evadeMissile()) {
        reaction = kReactionEvadeMissile;
        return;
    }
    if (reaction == kReactionEvadeMissile) reaction = kReactionNone;
    if (airborne && reaction < kReactionEvadeMissile && engageAttacker()) return;

    if (!commands.empty() && reaction != kReactionNone) {
        runTopCommand();
    } else if (!airborne) {
        orderStep();
    } else if (actor->profile) {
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

    if (burstLeft > 0 && lastFiredMask == kGunMask && !weaponsStepDone) {
        --burstLeft;
        if (AIPilot* autopilot = pilot()) autopilot->fireWeapon(kGunMask, airTarget);
    }
}

// ---- Command stack ----

void AIController::pushCommand(uint8_t id)
{
    if (commands.empty() || commands.back() != id) commands.push_back(id);
}

void AIController::popCommand(uint8_t id, bool removeOne)
{
    const auto found = std::find(commands.begin(), commands.end(), id);
    if (found == commands.end()) return;
    if (id != kCommandManeuver) lastCommandCode = codeOfCommand(id);
    if (removeOne) {
        commands.erase(found);
        if (!commands.empty()) return;
    } else {
        commands.clear();
    }
    if (AIPilot* autopilot = pilot()) {
        autopilot->raiseGear();
        autopilot->cancelApproach();
    }
    if (removeOne) selectTarget(false);
    if (inFormation && reaction != kReactionNone) engageWithLeader(leader());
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
    if (commands.empty()) return;
    switch (commands.back()) {
    case kCommandManeuver: endManeuver(0); break;
    case kCommandFlyTo: abortFlyTo(); break;
    case kCommandGroundAttack: endGroundAttack(false); break;
    default: popCommand(commands.back(), false); break;
    }
}

void AIController::abortFlyTo()
{
    if (std::find(commands.begin(), commands.end(), kCommandFlyTo) == commands.end()) return;
    if (AIPilot* autopilot = pilot()) autopilot->cancelApproach();
    popCommand(kCommandFlyTo, false);
}

void AIController::runTopCommand()
{
    if (commands.empty()) return;
    switch (commands.back()) {
    case kCommandManeuver: runManeuver(); break;
    case kCommandFlyTo: flyToStep(); break;
    case kCommandGroundAttack: groundAttackStep(attackTarget); break;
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
    flyToPoint = point;
    flyToVelocity = velocity;
    flyToTimeLeft = seconds;
    flyToArrived = 0;
    AIPilot* autopilot = pilot();
    if (autopilot && autopilot->approachSide != -1) autopilot->updateApproach(point, flyToVelocity);
    pushCommand(kCommandFlyTo);
    flyToStep();
}

void AIController::startFlyTo(const Vector3& point, const Vector3& velocity, float seconds)
{
    // An approach along no velocity has no line to turn onto and gives the
    // autopilot a plane of NaNs: a destination without one is flown to
    // along the line from here at the cruise speed.
    Vector3 along = velocity;
    if (along.length() < 1.0f) {
        Vector3 toward = point - ownPosition();
        toward.y = 0.0f;
        const float d = toward.length();
        along = d > 1.0f ? toward * (cruiseSpeed / d) : Vector3(0.0f, 0.0f, -cruiseSpeed);
    }
    beginFlyTo(point, along, seconds);
}

bool AIController::flyToSpot(const Vector3& point, const Vector3& velocity)
{
    if (horizontalDistance(ownPosition(), point) <= kArrivalDistance) {
        actor->orderFinished = 1;
        ordersLocked = 0;
        return false;
    }
    actor->orderFinished = 0;
    if (!commands.empty()) runTopCommand();
    else startFlyTo(point, velocity, kFlyToSeconds);
    return true;
}

void AIController::flyToStep()
{
    AIPilot* autopilot = pilot();
    if (!autopilot) return;
    flyToTimeLeft -= kStep;
    if (autopilot->approachSide == -1) {
        if (std::fabs(autopilot->pitchDegrees()) < 15.0f) autopilot->startApproach(flyToPoint, flyToVelocity);
        else autopilot->setPitchHold(0.0f, 5.0f);
    }
    flyToArrived = autopilot->approachAligned;
    if (flyToTimeLeft >= 0.0f && !flyToArrived) return;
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
    if (fleeing) return flyToSpot(homePoint, Vector3(250.0f, 0.0f, -100.0f));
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
            ordersLocked = 0;
            return false;
        }
        actor->orderFinished = 0;
        actor->lastExecutedOrder = TKMissionActors::kOrderDefendTarget;
        guardActor = defended;
        return defendStep();
    }
    case TKMissionActors::kOrderDefendArea: {
        guardActor = nullptr;
        guardPoint = spotPosition(actor->orderArg);
        actor->lastExecutedOrder = TKMissionActors::kOrderDefendArea;
        const int enemyTeam = actor->team == 1 ? 255 : 1;
        bool enemies = false;
        if (const TKMission* m = mission()) {
            for (const TKMissionActors* other : m->actors) {
                if (other->team == enemyTeam && !other->destroyed && (other->active || other->isPlayer())) {
                    enemies = true;
                    break;
                }
            }
        }
        if (enemies) {
            actor->orderFinished = 1;
            ordersLocked = 0;
            return false;
        }
        actor->orderFinished = 0;
        return defendStep();
    }
    case kOrderFollowAlly:
        return followAllyOrder();
    case kOrderBe:
        actor->orderFinished = 0;
        if (!returnToGuardPoint()) wander();
        return true;
    default:
        return false;
    }
}

bool AIController::defendStep()
{
    if (!returnToGuardPoint() && !engageTarget(false)) wander();
    return true;
}

bool AIController::returnToGuardPoint()
{
    const TKPlane* own = plane();
    if (!commands.empty() || !own) return false;
    Vector3 point = guardPoint;
    if (guardActor) {
        if (guardActor->plane) point = guardActor->plane->positionVector();
        else if (guardActor->part) point = guardActor->part->position;
    }
    point.y = own->groundHeight + guardAltitude;
    const Vector3 toward = point - own->positionVector();
    const float d = toward.length();
    if (d <= guardRadius) return false;
    beginFlyTo(point, toward * (cruiseSpeed / d), kFlyToSeconds);
    return true;
}

void AIController::wander()
{
    if (!commands.empty()) {
        runTopCommand();
        return;
    }
    if (!flyToArrived && lastCommandCode == codeOfCommand(kCommandFlyTo)) {
        beginFlyTo(flyToPoint, flyToVelocity, kWanderSeconds);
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
        dx = static_cast<float>(random.draw() % 20000 - 10000);
        dz = -static_cast<float>(random.draw() % 20000 - 10000);
    }
    Vector3 direction(dx, 0.0f, dz);
    const float d = direction.length();
    direction = d > 0.0f ? direction * (1.0f / d) : Vector3(0.0f, 0.0f, -1.0f);
    const Vector3 here = own->positionVector();
    const float climb = std::clamp(own->groundHeight + guardAltitude - here.y, -1000.0f, 1000.0f);
    Vector3 destination = here + direction * kWanderLeg;
    destination.y = here.y + climb;
    beginFlyTo(destination, direction * cruiseSpeed, kWanderSeconds);
}

// ---- Shared operations ----

TKMissionActors* AIController::findPlayer() const
{
    const TKMission* m = mission();
    if (!m) return nullptr;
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
        cachedLeader = nullptr;
        leaderId = 255;
        return nullptr;
    }
    if (actor->orderArg != leaderId) {
        cachedLeader = findLeader();
        leaderId = actor->orderArg;
    }
    return cachedLeader;
}

uint16_t AIController::loadedWeaponMask() const
{
    const TKPlane* own = plane();
    if (!own) return 0;
    uint16_t mask = 0;
    for (const auto& hardpoint : own->hardpoints) {
        if (!hardpoint || hardpoint->rounds < 1 || !hardpoint->weapon || !hardpoint->weapon->weaponData) continue;
        const int id = hardpoint->weapon->weaponData->weaponId;
        if (id >= 1 && id <= 16) mask = static_cast<uint16_t>(mask | (1u << (id - 1)));
    }
    return mask;
}

bool AIController::skillRoll(int bonus, int skill)
{
    return skill + bonus >= actor->randomSource().draw() % 16 + 1;
}
