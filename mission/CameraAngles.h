#pragma once
#include "data/Vector3.h"

// The flight cameras turn directions by (pitch, yaw, roll) triples in
// degrees: a rotation about Y by the yaw, then about X by the pitch, then
// about Z by the roll, each multiplied on the right, so that a vector is
// turned by the roll first.
Vector3 turnByAngles(const Vector3& v, float pitchDegrees, float yawDegrees, float rollDegrees);
