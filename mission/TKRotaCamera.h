#pragma once
#include "mission/TKOrbitCamera.h"

// A rotating camera of the world (its record kind 8): it circles its subject as the orbit camera does.
class TKRotaCamera : public TKOrbitCamera {
public:
    using TKOrbitCamera::TKOrbitCamera;

    const char* logTag() const override { return "[ROTA]"; }
};
