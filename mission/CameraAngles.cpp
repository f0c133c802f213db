/*
 * Turns a vector by a yaw, pitch and roll given in degrees, in the axis order and composition the
 * header describes.
 */
#include "mission/CameraAngles.h"

#include "data/AngleHelpers.h"
#include "data/Matrix.h"

Vector3 turnByAngles(const Vector3& v, float pitchDegrees, float yawDegrees, float rollDegrees)
{
    Matrix rotation;
    rotation.rotate(degToRad(yawDegrees), 0.0f, 1.0f, 0.0f);
    rotation.rotate(degToRad(pitchDegrees), 1.0f, 0.0f, 0.0f);
    rotation.rotate(degToRad(rollDegrees), 0.0f, 0.0f, 1.0f);
    return transformPoint(v, rotation);
}
