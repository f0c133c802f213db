#include "mission/AIController.h"

bool AIController::weaponsStep()
{
    return false;
}

uint16_t AIController::chooseWeaponMask()
{
    return 0;
}

int AIController::computeShotQuality()
{
    return 0;
}

bool AIController::seekerHasLock(const HXEntity* /*weaponEntity*/)
{
    return false;
}
