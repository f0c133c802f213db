#pragma once
#include "mission/TKOrbitCamera.h"

// A chase camera of the world (its record kind 3): it follows its subject from behind, along the subject's nose.
class TKChaseCamera : public TKOrbitCamera {
public:
    using TKOrbitCamera::TKOrbitCamera;

    const char* logTag() const override { return "[CHASE]"; }
};
