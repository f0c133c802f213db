/*
 * Drives the test runtime through the OpenXR loader alone, with no GL involved. The tests cover
 * extension listing, instance creation with the fields the runtime records, system lookup, an
 * empty event poll and destruction. They also cover a scripted failure sequence and the case with
 * no runtime registered. Every test except the last checks runtime.ok() before calling the loader.
 */
#include <gtest/gtest.h>

#include "support/XrTestRuntime.h"

#include <openxr/openxr.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// The test runtime as the real OpenXR loader serves it, with no GL involved.

namespace {

// Creates an instance that asks for the OpenGL extension. The XrResult comes back through the
// reference, so callers can check it without relying on the returned handle.
XrInstance createInstance(XrResult& result)
{
    XrInstanceCreateInfo info{};
    info.type = XR_TYPE_INSTANCE_CREATE_INFO;
    std::strcpy(info.applicationInfo.applicationName, "kit");
    std::strcpy(info.applicationInfo.engineName, "kit engine");
    info.applicationInfo.apiVersion = XR_MAKE_VERSION(1, 0, 31);
    const char* extensions[] = {"XR_KHR_opengl_enable"};
    info.enabledExtensionCount = 1;
    info.enabledExtensionNames = extensions;
    XrInstance instance = XR_NULL_HANDLE;
    result = xrCreateInstance(&info, &instance);
    return instance;
}

} // namespace

TEST(XrTestRuntime, TheLoaderFindsItAndListsItsExtensions)
{
    vftest::XrTestRuntime runtime;
    ASSERT_TRUE(runtime.ok()) << runtime.error();
    uint32_t count = 0;
    // OpenXR's two-call idiom: capacity 0 with a null array asks only for the count, and the
    // second call fills the array sized from it.
    ASSERT_EQ(xrEnumerateInstanceExtensionProperties(nullptr, 0, &count, nullptr), XR_SUCCESS);
    std::vector<XrExtensionProperties> properties(count);
    // Each element's type must be set before the runtime may write into it.
    for (auto& p : properties)
        p.type = XR_TYPE_EXTENSION_PROPERTIES;
    ASSERT_EQ(xrEnumerateInstanceExtensionProperties(nullptr, count, &count, properties.data()), XR_SUCCESS);
    std::vector<std::string> names;
    for (const auto& p : properties)
        names.push_back(p.extensionName);
    EXPECT_NE(std::find(names.begin(), names.end(), "XR_KHR_opengl_enable"), names.end());
    // At least two, because this test made two calls; GE leaves room for any further calls that
    // reach the runtime.
    EXPECT_GE(runtime.state().callCount("xrEnumerateInstanceExtensionProperties"), 2);
}

TEST(XrTestRuntime, InstanceSystemAndEventsGoThroughTheLoader)
{
    vftest::XrTestRuntime runtime;
    ASSERT_TRUE(runtime.ok()) << runtime.error();
    XrResult result = XR_SUCCESS;
    XrInstance instance = createInstance(result);
    ASSERT_EQ(result, XR_SUCCESS);
    EXPECT_TRUE(runtime.state().instanceAlive);
    EXPECT_EQ(runtime.state().applicationName, "kit");
    EXPECT_EQ(runtime.state().apiVersion, XR_MAKE_VERSION(1, 0, 31));
    EXPECT_EQ(runtime.state().enabledExtensions, std::vector<std::string>{"XR_KHR_opengl_enable"});

    XrSystemGetInfo systemInfo{};
    systemInfo.type = XR_TYPE_SYSTEM_GET_INFO;
    systemInfo.formFactor = XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY;
    XrSystemId system = XR_NULL_SYSTEM_ID;
    EXPECT_EQ(xrGetSystem(instance, &systemInfo, &system), XR_SUCCESS);
    EXPECT_NE(system, XR_NULL_SYSTEM_ID);

    XrEventDataBuffer event{};
    event.type = XR_TYPE_EVENT_DATA_BUFFER;
    // A fresh instance has nothing queued, so the poll returns XR_EVENT_UNAVAILABLE, which is a
    // success code, not an error.
    EXPECT_EQ(xrPollEvent(instance, &event), XR_EVENT_UNAVAILABLE);

    EXPECT_EQ(xrDestroyInstance(instance), XR_SUCCESS);
    EXPECT_FALSE(runtime.state().instanceAlive);
}

TEST(XrTestRuntime, ScriptedFailuresSkipThenFail)
{
    vftest::XrTestRuntime runtime;
    ASSERT_TRUE(runtime.ok()) << runtime.error();
    // The values are the error, how many calls pass first, and how many then fail. So call one
    // succeeds, call two returns the error and call three succeeds again.
    runtime.scenario().failures["xrCreateInstance"] = {XR_ERROR_INITIALIZATION_FAILED, 1, 1};
    XrResult result = XR_SUCCESS;
    XrInstance first = createInstance(result);
    ASSERT_EQ(result, XR_SUCCESS);
    xrDestroyInstance(first);
    createInstance(result);
    EXPECT_EQ(result, XR_ERROR_INITIALIZATION_FAILED);
    XrInstance third = createInstance(result);
    EXPECT_EQ(result, XR_SUCCESS);
    xrDestroyInstance(third);
}

TEST(XrTestRuntime, WithNoRuntimeTheLoaderFails)
{
    // No XrTestRuntime object exists here. Finding no runtime, the loader returns a negative
    // XrResult, the sign OpenXR gives every error.
    vftest::XrTestRuntime::useNoRuntime();
    uint32_t count = 0;
    EXPECT_LT(xrEnumerateInstanceExtensionProperties(nullptr, 0, &count, nullptr), 0);
}
