#include "mission/AIController.h"

bool AIController::selectTarget(bool /*allowGround*/)
{
    return false;
}

AIController::CandidateScore AIController::scoreAirCandidate(TKMissionActors* /*candidate*/, const Vector3& /*rel*/)
{
    return {};
}

AIController::CandidateScore AIController::scoreMissileThreat(TKSimulatedObject* /*missile*/)
{
    return {};
}

bool AIController::engageTarget(bool /*allowGround*/)
{
    return false;
}

bool AIController::engageAttacker()
{
    return false;
}

bool AIController::destroytargetorder()
{
    return false;
}
