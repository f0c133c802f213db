#pragma once
#include "mission/TKOrbitCamera.h"

// A target camera of the world (its record kind 9): it keeps the subject
// between itself and the target, a little above the subject, and looks at
// the target.
class TKTargetCamera : public TKOrbitCamera {
public:
    using TKOrbitCamera::TKOrbitCamera;

    void activate(TKMissionActors* subject, TKMissionActors* target) override;
    const char* logTag() const override { return "[TARGET]"; }
    Vector3 aimPoint(const Vector3& subjectPosition) const override;
    Vector3 viewAxis(const Vector3& subjectPosition) const override;

    // Subject and target closer than this give the orbit camera's axis.
    static constexpr float kMinSeparation = 0.001f;
    // The axis points at least this much down, so that the eye stays
    // above the subject.
    static constexpr float kMinDrop = -0.1f;

    TKMissionActors* target = nullptr;
};
