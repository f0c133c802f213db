/*
 * Flies a computer plane through a takeoff or a landing, one simulation step per call. Each of
 * takeoffStep and landingStep returns false while its sequence runs and true once it is over or
 * cannot be flown. The first call sets runway_.runwayMode (1 for takeoff, 2 for landing), pushes
 * the matching command and enables the pilot's manual controls. Later calls move
 * runway_.runwayPhase forward. Ground roll, approach and roll-out are driven by setKinematicMotion
 * along the axis from runwayAxisOf, and the climb by pitch commands through setManualControls. The
 * last phase pops the command, disables manual controls and puts runwayMode back to 0.
 */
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

// A horizontal component smaller than this counts as zero when deciding whether a direction lies
// along the x or the z axis.
constexpr float kAxial = 1.0f / 256.0f;
// Above this height over the ground the rotation is done.
constexpr float kRotationHeight = 300.0f;
// A plane already this fast has taken off.
constexpr float kRollingSpeed = 10.0f;

// Phase values stored in runway_.runwayPhase while runwayMode is 1.
enum TakeoffPhase { kRoll = 0, kRotate, kCleanUp, kLevel, kTakeoffDone };
// Landing phases start at 2, so they share numbers with takeoff phases (kApproach equals
// kCleanUp); runwayMode tells which machine a stored phase belongs to.
enum LandingPhase { kApproach = 2, kTouchdown, kRollOut, kStopped };

} // namespace

// Snaps a direction to an axis when only one horizontal component is significant, and ignores y.
// Example: (0.002, y, -5) has |x| below 1/256, so the result is (0, 0, -1).
Vector3 AIController::runwayAxisOf(const Vector3& direction) const
{
    const float ax = std::fabs(direction.x);
    const float az = std::fabs(direction.z);
    if (ax < kAxial && az >= kAxial) return Vector3(0.0f, 0.0f, direction.z < 0.0f ? -1.0f : 1.0f);
    if (az < kAxial && ax >= kAxial) return Vector3(direction.x < 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f);
    std::printf("AI %s#%d runway not axial (%.3f, %.3f), using the nose direction\n", actor->name.c_str(),
                actor->actorId, direction.x, direction.z);
    // Used when both horizontal components are significant or both are tiny. Example: (3, y, 4)
    // becomes (0.6, 0, 0.8). If the length is 0, the nose and then (0, 0, -1) are tried.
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
    // Without a plane or a pilot, the takeoff counts as finished so that a caller looping until
    // true does not stall.
    if (!own || !autopilot) return true;
    const HXEntity* entity = actor->part ? actor->part->entity : nullptr;
    // Without an entity all four values are 0. takeoff[0] scales roll time into s, takeoff[1] is
    // the s that ends the roll, takeoff[2] is the target pitch compared with pitchDegrees, and
    // takeoff[3] caps the pitch command.
    const int16_t accel = entity ? entity->takeoff[0] : 0;
    const int16_t rotate = entity ? entity->takeoff[1] : 0;
    const int16_t pitch = entity ? entity->takeoff[2] : 0;
    const int16_t gain = entity ? entity->takeoff[3] : 0;

    // Start-up happens on the first call. A plane already marked as taken off, or moving faster
    // than kRollingSpeed, is reported done without flying any phase.
    if (runway_.runwayMode != 1) {
        if (actor->takeoffDone || own->velocityVector().length() > kRollingSpeed) {
            actor->takeoffDone = 1;
            return true;
        }
        runway_.runwayMode = 1;
        pushCommand(kCommandTakeoff);
        runway_.runwayPhase = kRoll;
        runway_.runwayTime = 0.0f;
        runway_.takeoffPitch = 0.0f;
        runway_.landed = 0;
        // The roll follows the way the nose points at the moment the takeoff begins.
        runway_.runwayAxis = runwayAxisOf(own->nose);
        autopilot->enableManualControls();
        std::printf("AI %s#%d takeoff accel=%d rotate=%d pitch=%d gain=%d\n", actor->name.c_str(), actor->actorId,
                    accel, rotate, pitch, gain);
    }

    switch (runway_.runwayPhase) {
    case kRoll: {
        // Full throttle (10) with the current flaps. s grows linearly with roll time. Example:
        // accel 20 and rotate 100 end the roll on the first step where 20·t exceeds 100, just past
        // 5 s. That step passes 0 instead of 1 as the first setKinematicMotion argument.
        autopilot->setManualControls(0.0f, 10, own->flaps, 1, 0);
        runway_.runwayTime += kStep;
        const float s = static_cast<float>(accel) * runway_.runwayTime;
        if (s > static_cast<float>(rotate)) {
            autopilot->setKinematicMotion(0, runway_.runwayAxis * s, runway_.runwayAxis, 0.0f);
            runway_.runwayPhase = kRotate;
        } else {
            autopilot->setKinematicMotion(1, runway_.runwayAxis * s, runway_.runwayAxis, 0.0f);
        }
        return false;
    }
    case kRotate: {
        // Rotation continues while the plane is no more than kRotationHeight above the ground
        // under it.
        if (own->positionVector().y - own->groundHeight <= kRotationHeight) {
            const float g = static_cast<float>(gain);
            // The command is the pitch error times gain/8, clamped to ±gain and floored. Example:
            // target 15, current 5, gain 20 gives 10·20·0.125 = 25, clamped to 20. Current 14
            // gives 2.5, floored to 2.
            runway_.takeoffPitch = std::floor(std::clamp((pitch - autopilot->pitchDegrees()) * g * 0.125f, -g, g));
            autopilot->setManualControls(runway_.takeoffPitch, 10, 1, 1, 0);
        } else {
            // The step that leaves the rotation keeps the last command it
            // flew: the climb is not re-aimed on the way out.
            autopilot->setManualControls(runway_.takeoffPitch, 5, 1, 1, 0);
            runway_.runwayPhase = kCleanUp;
        }
        return false;
    }
    case kCleanUp:
        // Lasts exactly one step: throttle 5, and the third and fourth control arguments are set
        // to 0.
        autopilot->setManualControls(runway_.takeoffPitch, 5, 0, 0, 0);
        runway_.runwayPhase = kLevel;
        return false;
    case kLevel: {
        // While the nose is above 17 degrees, the plane pushes down at -16 and stays in this
        // phase. The first step at or below 17 commands 8 and moves on. Example: 20° gives -16,
        // then 16° gives 8 and ends the phase.
        float command = 8.0f;
        if (autopilot->pitchDegrees() > 17.0f) command = -16.0f;
        else runway_.runwayPhase = kTakeoffDone;
        runway_.takeoffPitch = command;
        autopilot->setManualControls(command, 5, 0, 0, 0);
        return false;
    }
    default:
        // Runs once, on the step after kLevel ends, and hands control back to the autopilot.
        autopilot->disableManualControls();
        runway_.runwayMode = 0;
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
    // runway_.landed stays set after a landing, so later calls return true at once. takeoffStep's
    // start-up is what clears it.
    if (runway_.landed) return true;
    TKPlane* own = plane();
    AIPilot* autopilot = pilot();
    if (!own || !autopilot) return true;
    const HXEntity* entity = actor->part ? actor->part->entity : nullptr;
    // Without an entity, default LandingValues are used.
    const LandingValues values = entity ? entity->landing : LandingValues();
    // A landing speed of 0 would take for ever over any distance.
    const float speed = values.speed > 0 ? static_cast<float>(values.speed) : 1.0f;

    if (runway_.runwayMode != 2) {
        const Vector3 a = spotPosition(approachSpot);
        const Vector3 b = spotPosition(touchdownSpot);
        runway_.approachPoint = a;
        // The touchdown point is raised by values.aim above the touchdown spot.
        runway_.touchdownPoint = Vector3(b.x, b.y + values.aim, b.z);
        const Vector3 d = runway_.touchdownPoint - runway_.approachPoint;
        const float length = d.length();
        runway_.runwayAxis = runwayAxisOf(d);
        runway_.landingSpeed = speed;
        // Example: 1200 units between the points at speed 60 gives a 20 s approach. The speed
        // floor of 1 keeps this division finite.
        runway_.approachDuration = length / speed;
        // When the two points coincide there is no direction to normalise, so the runway axis is
        // used instead.
        runway_.approachDirection = length > 0.0f ? d * (1.0f / length) : runway_.runwayAxis;
        runway_.landingPitch = 0.0f;
        runway_.landingTicks = 0;
        runway_.touchdownDone = 0;
        runway_.runwayTime = 0.0f;
        runway_.runwayMode = 2;
        pushCommand(kCommandLanding);
        runway_.runwayPhase = kApproach;
        autopilot->enableManualControls();
        autopilot->setManualControls(0.0f, own->getThrottle() / 10, own->flaps, 1, 0);
        // The plane is moved onto the approach point at once, facing along the runway axis.
        autopilot->placePlane(runway_.approachPoint, runway_.runwayAxis, 0.0f);
        std::printf("AI %s#%d landing approach=%d touchdown=%d speed=%d aim=%d steps=%d\n", actor->name.c_str(),
                    actor->actorId, approachSpot, touchdownSpot, values.speed, values.aim, values.steps);
        return false;
    }

    switch (runway_.runwayPhase) {
    case kApproach:
        // landingTicks drops by one per step and is pulled back up to values.steps whenever it
        // falls below it. The pitch rises by a degree only on steps where it was not pulled back.
        --runway_.landingTicks;
        runway_.runwayTime += kStep;
        if (runway_.landingTicks < values.steps) runway_.landingTicks = values.steps;
        else runway_.landingPitch += 1.0f;
        autopilot->setKinematicMotion(1, runway_.approachDirection * runway_.landingSpeed, runway_.runwayAxis,
                                      runway_.landingPitch);
        // The approach ends by accumulated time, not by position. The timer is reset so that the
        // first touchdown step can recognise itself by a time of 0.
        if (runway_.runwayTime >= runway_.approachDuration) {
            runway_.runwayPhase = kTouchdown;
            runway_.runwayTime = 0.0f;
        }
        return false;
    case kTouchdown: {
        // On the first touchdown step the plane is placed exactly on the touchdown point.
        if (runway_.runwayTime == 0.0f)
            autopilot->placePlane(runway_.touchdownPoint, runway_.runwayAxis, runway_.landingPitch);
        ++runway_.landingTicks;
        runway_.runwayTime += kStep;
        bool touchdown = false;
        // Below steps/6, the nose drops a degree per step, and touchdown comes only when the tick
        // count reaches exactly 0. Otherwise the count is reset and touchdown happens on this
        // step. Example: steps 30 gives a limit of 5, so a count entering at 30 touches down at
        // once.
        if (runway_.landingTicks < values.steps / 6) {
            runway_.landingPitch -= 1.0f;
            touchdown = runway_.landingTicks == 0 && !runway_.touchdownDone;
        } else {
            runway_.landingTicks = 0;
            touchdown = !runway_.touchdownDone;
        }
        if (touchdown) {
            runway_.landingPitch = 0.0f;
            runway_.touchdownDone = 1;
            runway_.runwayTime = 0.0f;
            runway_.runwayPhase = kRollOut;
        }
        autopilot->setKinematicMotion(1, runway_.runwayAxis * runway_.landingSpeed, runway_.runwayAxis,
                                      runway_.landingPitch);
        return false;
    }
    case kRollOut: {
        runway_.runwayTime += kStep;
        // Speed drops by 2 per whole second of roll-out. Example: speed 60 gives 2 at t = 29.5 and
        // 0 at t = 30, which moves to kStopped.
        const float v = std::trunc(runway_.landingSpeed) - 2.0f * std::trunc(runway_.runwayTime);
        autopilot->setKinematicMotion(1, runway_.runwayAxis * v, runway_.runwayAxis, 0.0f);
        if (v < 1.0f) runway_.runwayPhase = kStopped;
        return false;
    }
    default:
        // Runs once after the roll-out: throttle 0, and the plane is re-placed level on its own
        // position along the runway axis.
        autopilot->setManualControls(0.0f, 0, 0, 1, 0);
        autopilot->placePlane(own->positionVector(), runway_.runwayAxis, 0.0f);
        runway_.landed = 1;
        // On the ground the autopilot holds the throttle shut only for a
        // cruise height of 0; any other would take the plane off again.
        autopilot->cruiseAltitude = 0;
        autopilot->throttleThreshold = 0;
        autopilot->disableManualControls();
        runway_.runwayMode = 0;
        popCommand(kCommandLanding, true);
        // Freed with the roll-out's last speed, the plane would coast on
        // along the runway: it is parked where it stopped.
        autopilot->setKinematicMotion(1, Vector3(), runway_.runwayAxis, 0.0f);
        std::printf("AI %s#%d landed\n", actor->name.c_str(), actor->actorId);
        return true;
    }
}
