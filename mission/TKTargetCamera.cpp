/*
 * Turns the orbit camera so the subject sits between the eye and the target, which it looks at.
 */
#include "mission/TKTargetCamera.h"

#include "mission/TKMissionActors.h"

#include <cmath>

void TKTargetCamera::activate(TKMissionActors* newSubject, TKMissionActors* newTarget)
{
    // The target first, so that the first view axis is already this camera's.
    target = newTarget;
    TKOrbitCamera::activate(newSubject, newTarget);
}

Vector3 TKTargetCamera::aimPoint(const Vector3& subjectPosition) const
{
    return target ? target->currentPosition() : subjectPosition;
}

Vector3 TKTargetCamera::viewAxis(const Vector3& subjectPosition) const
{
    if (!target) return TKOrbitCamera::viewAxis(subjectPosition);
    const Vector3 fromTarget = subjectPosition - target->currentPosition();
    const float separation = fromTarget.length();
    // Subject and target on the same spot, or a NaN distance, give no direction, so the orbit
    // camera's own axis is used.
    if (!(separation >= kMinSeparation) || !std::isfinite(separation)) return TKOrbitCamera::viewAxis(subjectPosition);

    // Example: a target due east on the level gives d = (1,0,0), whose y of 0 is above -0.1, so it
    // becomes about (0.995,-0.0995,0), putting the eye west of the subject and a little above it.
    Vector3 d = -transformPoint(fromTarget * (1.0f / separation), localRotation);
    if (d.y > kMinDrop) {
        const float scale = 1.0f / std::sqrt(d.x * d.x + kMinDrop * kMinDrop + d.z * d.z);
        d = Vector3(d.x * scale, kMinDrop * scale, d.z * scale);
    }
    return d;
}
