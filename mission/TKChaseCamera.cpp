/*
 * Defines the chase cameras' shared trace switch, off until something sets it.
 */
#include "mission/TKChaseCamera.h"

bool TKChaseCamera::traceEnabled = false;
