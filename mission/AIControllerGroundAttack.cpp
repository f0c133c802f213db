#include "mission/AIController.h"

void AIController::groundAttackStep(TKMissionActors* /*target*/)
{
}

void AIController::endGroundAttack(bool removeOne)
{
    const bool hadTarget = attackTarget != nullptr;
    attackPhase = 0;
    attackWeapon = nullptr;
    releasedWeapon = nullptr;
    attackTarget = nullptr;
    groundAttackActive = 0;
    if (hadTarget && maneuverId != 19) popCommand(kCommandGroundAttack, removeOne);
}

const HXEntity* AIController::chooseGroundWeapon() const
{
    return nullptr;
}
