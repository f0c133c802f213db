#pragma once
#include <openxr/openxr.h>

// The standard name of an OpenXR result among the failures the VR screen
// expects to meet; "XR_<unknown>" for any other value.
const char* xrResultName(XrResult result);

// True when `result` is a success (not negative). Otherwise prints
// "[OpenXR] <call> failed: <name> (<value>)" on standard output and returns
// false. Every OpenXR call of the VR screen goes through it.
bool checkXr(XrResult result, const char* call);
