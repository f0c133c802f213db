/*
 * Checks that checkXr returns true and prints nothing for OpenXR success codes, and false with a
 * single stdout line "[OpenXR] <call> failed: <name> (<value>)" for failures. Results with no name
 * in its table print as XR_<unknown>. Each case runs inside its own OutputCapture, which is
 * stopped before the captured text is compared, and stderr is expected to stay empty.
 */
#include <gtest/gtest.h>

#include "vr/VRCheckXr.h"
#include "support/OutputCapture.h"

#include <string>

TEST(VRCheckXr, SuccessesPassSilently)
{
    // All four codes are non-negative, which makes them OpenXR success codes, so the three besides
    // XR_SUCCESS must be treated as success too.
    for (const XrResult result : {XR_SUCCESS, XR_TIMEOUT_EXPIRED, XR_EVENT_UNAVAILABLE, XR_SESSION_LOSS_PENDING}) {
        vftest::OutputCapture capture;
        // The call name is passed in, but on success nothing is printed, not even the name.
        EXPECT_TRUE(checkXr(result, "xrWaitFrame")) << result;
        capture.stop();
        EXPECT_EQ(capture.out(), "") << result;
    }
}

TEST(VRCheckXr, FailuresPrintTheCallTheStandardNameAndTheValue)
{
    struct Case {
        int value;
        const char* line;
    };
    // Each expected line repeats the raw value in parentheses after the name. The gaps in the
    // numbering (-5, -8) are tested below as names the table does not know.
    const Case cases[] = {
        {-1, "[OpenXR] xrCall failed: XR_ERROR_VALIDATION_FAILURE (-1)\n"},
        {-2, "[OpenXR] xrCall failed: XR_ERROR_RUNTIME_FAILURE (-2)\n"},
        {-3, "[OpenXR] xrCall failed: XR_ERROR_OUT_OF_MEMORY (-3)\n"},
        {-4, "[OpenXR] xrCall failed: XR_ERROR_API_VERSION_UNSUPPORTED (-4)\n"},
        {-6, "[OpenXR] xrCall failed: XR_ERROR_INITIALIZATION_FAILED (-6)\n"},
        {-7, "[OpenXR] xrCall failed: XR_ERROR_FUNCTION_UNSUPPORTED (-7)\n"},
        {-9, "[OpenXR] xrCall failed: XR_ERROR_EXTENSION_NOT_PRESENT (-9)\n"},
        {-10, "[OpenXR] xrCall failed: XR_ERROR_LIMIT_REACHED (-10)\n"},
        {-11, "[OpenXR] xrCall failed: XR_ERROR_SIZE_INSUFFICIENT (-11)\n"},
        {-12, "[OpenXR] xrCall failed: XR_ERROR_HANDLE_INVALID (-12)\n"},
        {-13, "[OpenXR] xrCall failed: XR_ERROR_INSTANCE_LOST (-13)\n"},
        {-14, "[OpenXR] xrCall failed: XR_ERROR_SESSION_RUNNING (-14)\n"},
        {-16, "[OpenXR] xrCall failed: XR_ERROR_SESSION_NOT_RUNNING (-16)\n"},
        {-17, "[OpenXR] xrCall failed: XR_ERROR_SESSION_LOST (-17)\n"},
        {-23, "[OpenXR] xrCall failed: XR_ERROR_LAYER_INVALID (-23)\n"},
        // Values outside the table, the loader's "no runtime" among them.
        {-5, "[OpenXR] xrCall failed: XR_<unknown> (-5)\n"},
        {-8, "[OpenXR] xrCall failed: XR_<unknown> (-8)\n"},
        {-51, "[OpenXR] xrCall failed: XR_<unknown> (-51)\n"},
        {-1000003000, "[OpenXR] xrCall failed: XR_<unknown> (-1000003000)\n"},
    };
    for (const Case& c : cases) {
        vftest::OutputCapture capture;
        // The cast lets raw integers with no XrResult enumerator, such as -5 or -51, reach
        // checkXr.
        EXPECT_FALSE(checkXr(static_cast<XrResult>(c.value), "xrCall"));
        capture.stop();
        EXPECT_EQ(capture.out(), c.line);
        // Failures go to stdout only, so stderr must stay empty.
        EXPECT_EQ(capture.err(), "");
    }
}

TEST(VRCheckXr, TheCallNameIsPrintedAsGiven)
{
    vftest::OutputCapture capture;
    // Parentheses and commas in the name are printed verbatim, so callers can put extra context in
    // it.
    checkXr(XR_ERROR_FUNCTION_UNSUPPORTED, "xrEnumerateSwapchainImages(imgui,count)");
    capture.stop();
    EXPECT_EQ(capture.out(),
              "[OpenXR] xrEnumerateSwapchainImages(imgui,count) failed: XR_ERROR_FUNCTION_UNSUPPORTED (-7)\n");
}
