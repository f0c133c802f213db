/*
 * Defines a class-wide trace switch for the rotating camera, starting off.
 */
#include "mission/TKRotaCamera.h"

bool TKRotaCamera::traceEnabled = false;
