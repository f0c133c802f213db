#pragma once

// The AI of a computer-flown actor: whom it fights and how it carries out
// its orders, stepped by the mission's AI messages. Each actor owns its own.
// The decisions are not made yet: no actor gets one, and computer-flown
// aircraft fly on their autopilot alone.
class AIController {
public:
    AIController() = default;
    virtual ~AIController() = default;
    AIController(const AIController&) = delete;
    AIController& operator=(const AIController&) = delete;
};
