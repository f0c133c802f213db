#include "mission/AIController.h"

#include "flight/TKPlane.h"
#include "formats/EntityRecords.h"
#include "formats/HXEntity.h"
#include "formats/HXMission.h"
#include "formats/MissionPart.h"
#include "formats/MissionSpot.h"
#include "mission/AIPilot.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kAxial = 1.0f / 256.0f;
// Above this height over the ground the rotation is done.
constexpr float kRotationHeight = 300.0f;
// A plane already this fast has taken off.
constexpr float kRollingSpeed = 10.0f;

enum TakeoffPhase { kRoll = 0, kRotate, kCleanUp, kLevel, kTakeoffDone };
enum LandingPhase { kApproach = 2, kTouchdown, kRollOut, kStopped };

} // namespace

Vector3 AIController::runwayAxisOf(const Vector3& direction) const
{
    const float ax = std::fabs(direction.x);
    const float az = std::fabs(direction.z);
    if (ax < kAxial && az >= kAxial) return Vector3(0.0f, 0.0f, direction.z < 0.0f ? -1.0f : 1.0f);
    if (az < kAxial && ax >= kAxial) return Vector3(direction.x < 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f);
    std::printf("AI %s#%d runway not axial (%.3f, %.3f), using the nose direction\n", actor->name.c_str(),
                actor->actorId, direction.x, direction.z);
    const float length = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    if (length > 0.0f) return Vector3(direction.x / length, 0.0f, direction.z / length);
    // No horizontal direction at all: the nose's, else north.
    const TKPlane* own = plane();
    if (own) {
        const float nose = std::sqrt(own->nose.x * own->nose.x + own->nose.z * own->nose.z);
        if (nose > 0.0f) return Vector3(own->nose.x / nose, 0.0f, own->nose.z / nose);
    }
    return Vector3(0.0f, 0.0f, -1.0f);
}

bool AIController::takeoffStep()
{
    TKPlane* own = plane();
    AIPilot* autopilot = pilot();
    if (!own || !autopilot) return true;
    const HXEntity* entity = actor->part ? actor->part->entity : nullptr;
    const int16_t accel = entity ? entity->takeoff[0] : 0;
    const int16_t rotate = entity ? entity->takeoff[1] : 0;
    const int16_t pitch = entity ? entity->takeoff[2] : 0;
    const int16_t gain = entity ? entity->takeoff[3] : 0;

    if (runwayMode != 1) {
        if (actor->takeoffDone || own->velocityVector().length() > kRollingSpeed) {
            actor->takeoffDone = 1;
            return true;
        }
        runwayMode = 1;
        pushCommand(kCommandTakeoff);
        runwayPhase = kRoll;
        runwayTime = 0.0f;
        takeoffPitch = 0.0f;
        landed = 0;
        runwayAxis = runwayAxisOf(own->nose);
        autopilot->enableManualControls();
        std::printf("AI %s#%d takeoff accel=%d rotate=%d pitch=%d gain=%d\n", actor->name.c_str(), actor->actorId,
                    accel, rotate, pitch, gain);
    }

    switch (runwayPhase) {
    case kRoll: {
        autopilot->setManualControls(0.0f, 10, own->flaps, 1, 0);
        runwayTime += kStep;
        const float s = static_cast<float>(accel) * runwayTime;
        if (s > static_cast<float>(rotate)) {
            autopilot->setKinematicMotion(0, runwayAxis * s, runwayAxis, 0.0f);
            runwayPhase = kRotate;
        } else {
            autopilot->setKinematicMotion(1, runwayAxis * s, runwayAxis, 0.0f);
        }
        return false;
    }
    case kRotate: {
        if (own->positionVector().y - own->groundHeight <= kRotationHeight) {
            const float g = static_cast<float>(gain);
            takeoffPitch = std::floor(std::clamp((pitch - autopilot->pitchDegrees()) * g * 0.125f, -g, g));
            autopilot->setManualControls(takeoffPitch, 10, 1, 1, 0);
        } else {
            // The step that leaves the rotation keeps the last command it
            // flew: the climb is not re-aimed on the way out.
            autopilot->setManualControls(takeoffPitch, 5, 1, 1, 0);
            runwayPhase = kCleanUp;
        }
        return false;
    }
    case kCleanUp:
        autopilot->setManualControls(takeoffPitch, 5, 0, 0, 0);
        runwayPhase = kLevel;
        return false;
    case kLevel: {
        float command = 8.0f;
        if (autopilot->pitchDegrees() > 17.0f) command = -16.0f;
        else runwayPhase = kTakeoffDone;
        takeoffPitch = command;
        autopilot->setManualControls(command, 5, 0, 0, 0);
        return false;
    }
    default:
        autopilot->disableManualControls();
        runwayMode = 0;
        popCommand(kCommandTakeoff, true);
        actor->takeoffDone = 1;
        // The autopilot of a plane that started on the ground holds the
        // ground's height: from here on it holds the height reached.
        if (autopilot->cruiseAltitude == 0) {
            autopilot->cruiseAltitude = static_cast<int32_t>(own->positionVector().y);
            autopilot->throttleThreshold = -20;
        }
        std::printf("AI %s#%d takeoff done\n", actor->name.c_str(), actor->actorId);
        return true;
    }
}

bool AIController::landingStep(uint8_t approachSpot, uint8_t touchdownSpot)
{
    if (landed) return true;
    TKPlane* own = plane();
    AIPilot* autopilot = pilot();
    if (!own || !autopilot) return true;
    const HXEntity* entity = actor->part ? actor->part->entity : nullptr;
    const LandingValues values = entity ? entity->landing : LandingValues();
    // A landing speed of 0 would take for ever over any distance.
    const float speed = values.speed > 0 ? static_cast<float>(values.speed) : 1.0f;

    if (runwayMode != 2) {
        const Vector3 a = spotPosition(approachSpot);
        const Vector3 b = spotPosition(touchdownSpot);
        approachPoint = a;
        touchdownPoint = Vector3(b.x, b.y + values.aim, b.z);
        const Vector3 d = touchdownPoint - approachPoint;
        const float length = d.length();
        runwayAxis = runwayAxisOf(d);
        landingSpeed = speed;
        approachDuration = length / speed;
        approachDirection = length > 0.0f ? d * (1.0f / length) : runwayAxis;
        landingPitch = 0.0f;
        landingTicks = 0;
        touchdownDone = 0;
        runwayTime = 0.0f;
        runwayMode = 2;
        pushCommand(kCommandLanding);
        runwayPhase = kApproach;
        autopilot->enableManualControls();
        autopilot->setManualControls(0.0f, own->getThrottle() / 10, own->flaps, 1, 0);
        autopilot->placePlane(approachPoint, runwayAxis, 0.0f);
        std::printf("AI %s#%d landing approach=%d touchdown=%d speed=%d aim=%d steps=%d\n", actor->name.c_str(),
                    actor->actorId, approachSpot, touchdownSpot, values.speed, values.aim, values.steps);
        return false;
    }

    switch (runwayPhase) {
    case kApproach:
        --landingTicks;
        runwayTime += kStep;
        if (landingTicks < values.steps) landingTicks = values.steps;
        else landingPitch += 1.0f;
        autopilot->setKinematicMotion(1, approachDirection * landingSpeed, runwayAxis, landingPitch);
        if (runwayTime >= approachDuration) {
            runwayPhase = kTouchdown;
            runwayTime = 0.0f;
        }
        return false;
    case kTouchdown: {
        if (runwayTime == 0.0f) autopilot->placePlane(touchdownPoint, runwayAxis, landingPitch);
        ++landingTicks;
        runwayTime += kStep;
        bool touchdown = false;
        if (landingTicks < values.steps / 6) {
            landingPitch -= 1.0f;
            touchdown = landingTicks == 0 && !touchdownDone;
        } else {
            landingTicks = 0;
            touchdown = !touchdownDone;
        }
        if (touchdown) {
            landingPitch = 0.0f;
            touchdownDone = 1;
            runwayTime = 0.0f;
            runwayPhase = kRollOut;
        }
        autopilot->setKinematicMotion(1, runwayAxis * landingSpeed, runwayAxis, landingPitch);
        return false;
    }
    case kRollOut: {
        runwayTime += kStep;
        const float v = std::trunc(landingSpeed) - 2.0f * std::trunc(runwayTime);
        autopilot->setKinematicMotion(1, runwayAxis * v, runwayAxis, 0.0f);
        if (v < 1.0f) runwayPhase = kStopped;
        return false;
    }
    default:
        autopilot->setManualControls(0.0f, 0, 0, 1, 0);
        autopilot->placePlane(own->positionVector(), runwayAxis, 0.0f);
        landed = 1;
        // On the ground the autopilot holds the throttle shut only for a
        // cruise height of 0; any other would take the plane off again.
        autopilot->cruiseAltitude = 0;
        autopilot->throttleThreshold = 0;
        autopilot->disableManualControls();
        runwayMode = 0;
        popCommand(kCommandLanding, true);
        // Freed with the roll-out's last speed, the plane would coast on
        // along the runway: it is parked where it stopped.
        autopilot->setKinematicMotion(1, Vector3(), runwayAxis, 0.0f);
        std::printf("AI %s#%d landed\n", actor->name.c_str(), actor->actorId);
        return true;
    }
}
