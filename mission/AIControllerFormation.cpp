#include "mission/AIController.h"

int AIController::computeMoraleState()
{
    return 2;
}

bool AIController::moraleStep()
{
    return false;
}

bool AIController::evadeMissile()
{
    return false;
}

bool AIController::followAllyOrder()
{
    return false;
}

bool AIController::engageWithLeader(TKMissionActors* /*leaderActor*/)
{
    return false;
}

bool AIController::flyFormation(TKMissionActors* /*leaderActor*/, AIController* /*leaderController*/)
{
    return false;
}

Vector3 AIController::formationSlot(TKMissionActors* /*leaderActor*/)
{
    return Vector3();
}
