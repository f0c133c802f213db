#pragma once
#include "mission/TKOrbitCamera.h"

// A rotating camera of the world (its record kind 8): it circles its subject as the orbit camera does.
class TKRotaCamera : public TKOrbitCamera {
public:
    using TKOrbitCamera::TKOrbitCamera;

    const char* logTag() const override { return "[ROTA]"; }
    bool debugEnabled() const override { return traceEnabled; }

    // The class's trace switch; nothing in the game turns it on.
    static bool traceEnabled;
};
