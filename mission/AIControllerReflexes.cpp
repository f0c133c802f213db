#include "mission/AIController.h"

bool AIController::reflexCheck()
{
    return false;
}

bool AIController::collisionCheck()
{
    return false;
}

bool AIController::tryCollisionAvoidance(TKMissionActors* /*other*/)
{
    return false;
}

void AIController::threatWarning()
{
}

bool AIController::gunSnap(TKMissionActors* /*target*/)
{
    return false;
}

bool AIController::checkEject(int /*kind*/)
{
    return false;
}
