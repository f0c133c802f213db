#pragma once
// Puts a computer pilot's controller into the situation a test needs (a
// target assigned, a phase reached, a shot long past) without flying it
// there: the controller's state is its own, changed only by its operations,
// except through this.
#include "mission/AIController.h"

class AIControllerAccess {
public:
    static AIController::Orders& orders(AIController& ai) { return ai.orders_; }
    static AIController::Targets& targets(AIController& ai) { return ai.targets_; }
    static AIController::Weapons& weapons(AIController& ai) { return ai.weapons_; }
    static AIController::Maneuver& maneuver(AIController& ai) { return ai.maneuver_; }
    static AIController::GroundAttack& groundAttack(AIController& ai) { return ai.groundAttack_; }
    static AIController::Runway& runway(AIController& ai) { return ai.runway_; }
};
