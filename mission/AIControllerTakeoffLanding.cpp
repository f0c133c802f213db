#include "mission/AIController.h"

bool AIController::takeoffStep()
{
    return true;
}

bool AIController::landingStep(uint8_t /*approachSpot*/, uint8_t /*touchdownSpot*/)
{
    return true;
}

Vector3 AIController::runwayAxisOf(const Vector3& direction) const
{
    return direction;
}
