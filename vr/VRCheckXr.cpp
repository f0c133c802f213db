/*
 * Turns an OpenXR result into a name and a pass/fail answer, printing one line for each failed
 * call.
 */
#include "vr/VRCheckXr.h"

#include <cstdio>

const char* xrResultName(XrResult result)
{
    switch (result) {
    case XR_ERROR_VALIDATION_FAILURE: return "XR_ERROR_VALIDATION_FAILURE";
    case XR_ERROR_RUNTIME_FAILURE: return "XR_ERROR_RUNTIME_FAILURE";
    case XR_ERROR_OUT_OF_MEMORY: return "XR_ERROR_OUT_OF_MEMORY";
    case XR_ERROR_API_VERSION_UNSUPPORTED: return "XR_ERROR_API_VERSION_UNSUPPORTED";
    case XR_ERROR_INITIALIZATION_FAILED: return "XR_ERROR_INITIALIZATION_FAILED";
    case XR_ERROR_FUNCTION_UNSUPPORTED: return "XR_ERROR_FUNCTION_UNSUPPORTED";
    case XR_ERROR_EXTENSION_NOT_PRESENT: return "XR_ERROR_EXTENSION_NOT_PRESENT";
    case XR_ERROR_LIMIT_REACHED: return "XR_ERROR_LIMIT_REACHED";
    case XR_ERROR_SIZE_INSUFFICIENT: return "XR_ERROR_SIZE_INSUFFICIENT";
    case XR_ERROR_HANDLE_INVALID: return "XR_ERROR_HANDLE_INVALID";
    case XR_ERROR_INSTANCE_LOST: return "XR_ERROR_INSTANCE_LOST";
    case XR_ERROR_SESSION_RUNNING: return "XR_ERROR_SESSION_RUNNING";
    case XR_ERROR_SESSION_NOT_RUNNING: return "XR_ERROR_SESSION_NOT_RUNNING";
    case XR_ERROR_SESSION_LOST: return "XR_ERROR_SESSION_LOST";
    case XR_ERROR_LAYER_INVALID: return "XR_ERROR_LAYER_INVALID";
    // Any value outside this list gets the placeholder name, including successes; checkXr only
    // asks for the names of failures.
    default: return "XR_<unknown>";
    }
}

bool checkXr(XrResult result, const char* call)
{
    if (XR_SUCCEEDED(result))
        return true;
    std::printf("[OpenXR] %s failed: %s (%d)\n", call, xrResultName(result), static_cast<int>(result));
    // The flush pushes the failure line out at once, so it keeps its place among the program's
    // other standard output even if the process ends soon after.
    std::fflush(stdout);
    return false;
}
