/*
 * Implements the shared orbit camera. Activation takes the subject, resets the local rotation and
 * puts the eye twice the subject's size back along the view axis. Each tick clamps that distance
 * between one and four sizes, eases the eye toward its desired point and writes a unit look
 * direction stretched to a far aim point. Subclasses change only the aim point and the view axis,
 * and both steps trace to the standard output when the camera's switch is on.
 */
#include "mission/TKOrbitCamera.h"

#include "flight/TKPlane.h"
#include "formats/CameraRecord.h"
#include "formats/HXEntity.h"
#include "formats/MissionPart.h"
#include "mission/CameraAngles.h"
#include "mission/TKMissionActors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

// The unit vector along v; along -Z when v has no usable length, so that
// the camera never aims along NaN.
Vector3 unitOrForward(const Vector3& v)
{
    const float length = v.length();
    // The negated test also catches NaN; example: (3,0,4) has length 5 and gives (0.6,0,0.8).
    if (!(length > 0.0f) || !std::isfinite(length)) return {0.0f, 0.0f, -1.0f};
    return v * (1.0f / length);
}

} // namespace

TKOrbitCamera::TKOrbitCamera(const CameraRecord* cameraRecord) : record(cameraRecord) {}

uint8_t TKOrbitCamera::kind() const
{
    // A camera without a record reports kind 0.
    return record ? record->kind : 0;
}

const std::string& TKOrbitCamera::name() const
{
    // A reference to one shared static string, so it stays valid after the call.
    return record ? record->name : emptyName();
}

const std::string& TKOrbitCamera::subjectName() const
{
    return record ? record->subjectName : emptyName();
}

float TKOrbitCamera::fov() const
{
    // A field of view the projection cannot take (none, a half turn or
    // more, NaN) would blank the picture: such a record gets the default.
    if (!record || !(record->fov > 0.0f && record->fov < 180.0f)) return kDefaultFov;
    return record->fov;
}

float TKOrbitCamera::subjectSize(const TKMissionActors* actor)
{
    if (!actor || !actor->part || !actor->part->entity) return kDefaultSubjectSize;
    const BoundingBox& box = actor->part->entity->boundingBox();
    // An object without faces keeps the empty (inverted) box.
    if (!(box.minX <= box.maxX && box.minY <= box.maxY && box.minZ <= box.maxZ)) return kDefaultSubjectSize;
    // Example: a box 30 by 40 by 0 gives size 50.
    const float size = Vector3(box.maxX - box.minX, box.maxY - box.minY, box.maxZ - box.minZ).length();
    // A box so large that its diagonal overflows falls back to the default size.
    return std::isfinite(size) ? size : kDefaultSubjectSize;
}

Vector3 TKOrbitCamera::aimPoint(const Vector3& subjectPosition) const
{
    return subjectPosition;
}

Vector3 TKOrbitCamera::viewAxis(const Vector3& /*subjectPosition*/) const
{
    Vector3 forward(0.0f, 0.0f, -1.0f);
    // A plane's nose gives the axis directly; a part without a plane turns -Z by its pitch,
    // heading and roll; either way the local rotation is applied last.
    if (subject && subject->plane) {
        forward = subject->plane->nose;
    } else if (subject && subject->part) {
        const MissionPart& part = *subject->part;
        forward = turnByAngles(forward, part.pitch, part.heading, part.roll);
    }
    return transformPoint(forward, localRotation);
}

void TKOrbitCamera::activate(TKMissionActors* newSubject, TKMissionActors* /*target*/)
{
    subject = newSubject;
    // Reset before the null check, so even a null subject drops the previous rotation.
    localRotation.setIdentity();
    if (!subject) {
        if (debugEnabled())
            std::printf("%s activate name='%s' subject=NULL -> subject reste NULL, rien d'autre initialisé\n",
                        logTag(), name().c_str());
        return;
    }
    const float size = subjectSize(subject);
    // Example: size 50 puts the eye 100 back along the axis.
    orbitDistance = 2.0f * size;
    const Vector3 position = subject->currentPosition();
    const Vector3 axis = viewAxis(position);
    eyePosition = position - axis * orbitDistance;
    if (debugEnabled()) {
        std::array<uint16_t, 4> v{};
        if (record) v = record->values;
        // Whether the subject has a body, not where it lives: addresses
        // change from run to run and tell a reader nothing.
        std::printf("%s activate name='%s' fov=%.3f view=(%u,%u,%u,%u) subject=set entity=%s size=%.3f dist=%.3f "
                    "subjPos=(%.3f,%.3f,%.3f) axis=(%.3f,%.3f,%.3f) camPos0=(%.3f,%.3f,%.3f)\n",
                    logTag(), name().c_str(), fov(), unsigned{v[0]}, unsigned{v[1]}, unsigned{v[2]}, unsigned{v[3]},
                    subject->part && subject->part->entity ? "set" : "NULL", size, orbitDistance,
                    position.x, position.y, position.z, axis.x, axis.y, axis.z, eyePosition.x, eyePosition.y,
                    eyePosition.z);
    }
}

void TKOrbitCamera::tick(float dt, Vector3& eye, Vector3& aim, Vector3& up)
{
    if (!subject) {
        if (debugEnabled()) std::printf("%s tick subject=NULL -> return sans toucher out_pos/out_aim\n", logTag());
        return;
    }
    const Vector3 position = subject->currentPosition();
    const float size = subjectSize(subject);
    // A distance of zero, which the constructor leaves, starts at twice the size.
    if (orbitDistance <= 0.0f) orbitDistance = 2.0f * size;
    // Example: with size 50 the distance stays in 50..200, so 300 becomes 200 and 20 becomes 50.
    if (orbitDistance > 4.0f * size)
        orbitDistance = 4.0f * size;
    else if (orbitDistance < size)
        orbitDistance = size;

    const Vector3 axis = viewAxis(position);
    const Vector3 desired = position - axis * orbitDistance;
    // Example: dt 0.02 gives alpha 0.125, so the eye closes an eighth of the gap this tick; any dt
    // of 0.16 or more puts it right on the desired point.
    float alpha = dt * kEaseRate;
    // A NaN frame time moves nothing.
    alpha = alpha >= 0.0f ? std::min(alpha, 1.0f) : 0.0f;
    const Vector3 before = eyePosition;
    eyePosition += (desired - eyePosition) * alpha;

    const Vector3 aimTarget = aimPoint(position);
    Vector3 direction = aimTarget - eyePosition;
    // An eye sitting on the aim target looks along the axis instead.
    if (direction.length() < 0.001f) direction = -axis;
    direction = unitOrForward(direction);

    eye = eyePosition;
    // The written aim is a far point along the unit direction, not the aim target itself.
    aim = eyePosition + direction * kAimDistance;
    up = Vector3(0.0f, 1.0f, 0.0f);

    if (debugEnabled()) {
        // Counts only the ticks that are traced.
        ++tickTraceCount;
        std::printf("%s f=%ld dt=%.5f alpha=%.5f subjPos=(%.3f,%.3f,%.3f) axis=(%.3f,%.3f,%.3f) dist=%.3f "
                    "desiredPos=(%.3f,%.3f,%.3f) camPos %.3f,%.3f,%.3f -> %.3f,%.3f,%.3f aimPos=(%.3f,%.3f,%.3f) "
                    "out_aim=(%.3f,%.3f,%.3f)\n",
                    logTag(), tickTraceCount, dt, alpha, position.x, position.y, position.z, axis.x, axis.y, axis.z,
                    orbitDistance, desired.x, desired.y, desired.z, before.x, before.y, before.z, eyePosition.x,
                    eyePosition.y, eyePosition.z, aimTarget.x, aimTarget.y, aimTarget.z, aim.x, aim.y, aim.z);
    }
}
