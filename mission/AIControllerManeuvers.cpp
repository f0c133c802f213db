#include "mission/AIController.h"

#include <cmath>

Vector3 rotateHeading(const Vector3& v, float degrees)
{
    const float a = degrees * 3.14159265f / 180.0f;
    const float c = std::cos(a);
    const float s = std::sin(a);
    return Vector3(v.x * c - v.z * s, 0.0f, v.z * c + v.x * s);
}

void AIController::computeGeometry(TKMissionActors* target)
{
    geometryTarget = target;
    targetDistance = 0.0f;
}

int AIController::scoreManeuver(int /*id*/, TKMissionActors* /*target*/)
{
    return 0;
}

bool AIController::chooseManeuver()
{
    return false;
}

void AIController::startManeuver(int /*id*/, TKMissionActors* /*target*/, uint8_t /*reactionLevel*/)
{
}

bool AIController::runManeuver()
{
    if (maneuverId != 0) endManeuver(0);
    return false;
}

void AIController::endManeuver(uint8_t reason)
{
    if (maneuverId == 0) return;
    if (maneuverReaction != 0 && maneuverReaction == reaction) reaction = 0;
    lastCommandCode = maneuverId;
    maneuverId = 0;
    maneuverTarget = nullptr;
    maneuverReaction = 0;
    popCommand(kCommandManeuver, reason != 0);
}

void AIController::speedControl(float /*goal*/)
{
}

void AIController::throttleForSpeed(float /*goal*/)
{
}

bool AIController::followLeg()
{
    return false;
}

float AIController::maneuverSpeed() const
{
    return 0.0f;
}

bool AIController::isSlowOrStalled() const
{
    return false;
}

int AIController::verticalRating() const
{
    return 0;
}

bool AIController::pursuitStep(TKMissionActors* /*target*/)
{
    return false;
}

float AIController::lowAltitudeFloor() const
{
    return 0.0f;
}
