// A small OpenXR runtime for tests, loaded by the real OpenXR loader through a
// manifest named in XR_RUNTIME_JSON. It implements what the VR screen uses,
// with swapchain images that are real GL textures made in the caller's
// current context, and records each call and each submitted frame in the
// state that tests read and script (vfxrtState()).
#include "TestRuntimeState.h"

#include <X11/Xlib.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#define XR_USE_PLATFORM_XLIB
#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr_platform.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

// Marks the functions that the loader and XrTestRuntime look up by name with dlsym. They are
// exported with C linkage and default visibility, while everything in the anonymous namespace
// stays internal.
#define VFXRT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

vfxrt::State& state()
{
    // A function-local static, built on first use. vfxrtState() hands out its address, so the test
    // and every entry point below share this one object within one loaded copy of the library.
    static vfxrt::State s;
    return s;
}

// The loader-runtime negotiation structures (the loader's interface header
// is not shipped with the development package).
enum XrLoaderInterfaceStructs {
    // These values and the two structs below must match what the loader passes in field for field.
    // The loader fills them, and negotiation reads structType and the version range through the
    // pointers it is given.
    XR_LOADER_INTERFACE_STRUCT_UNINTIALIZED = 0,
    XR_LOADER_INTERFACE_STRUCT_LOADER_INFO,
    XR_LOADER_INTERFACE_STRUCT_API_LAYER_REQUEST,
    XR_LOADER_INTERFACE_STRUCT_RUNTIME_REQUEST,
};

struct XrNegotiateLoaderInfo {
    XrLoaderInterfaceStructs structType;
    uint32_t structVersion;
    size_t structSize;
    uint32_t minInterfaceVersion;
    uint32_t maxInterfaceVersion;
    XrVersion minApiVersion;
    XrVersion maxApiVersion;
};

struct XrNegotiateRuntimeRequest {
    XrLoaderInterfaceStructs structType;
    uint32_t structVersion;
    size_t structSize;
    uint32_t runtimeInterfaceVersion;
    XrVersion runtimeApiVersion;
    PFN_xrGetInstanceProcAddr getInstanceProcAddr;
};

// Handles are small distinct numbers; 0 is the null handle.
template <typename Handle>
Handle makeHandle(uint64_t value)
{
    // OpenXR handle types are pointer types on 64-bit builds, hence the cast through uintptr_t.
    return reinterpret_cast<Handle>(static_cast<uintptr_t>(value));
}

uint64_t nextHandleValue()
{
    // The first value handed out is 0x101, and each later one is one higher. Sessions, spaces and
    // swapchains never share a value, none is reused after a destroy, and none meets the instance
    // value 0x11.
    static uint64_t value = 0x100;
    return ++value;
}

// There is one fixed instance value and one fixed system id. A destroyed instance is told from a
// live one by instanceAlive, not by its handle.
const XrInstance kInstance = makeHandle<XrInstance>(0x11);
const XrSystemId kSystem = 0x22;

// ---- whole-program runs ----
// A program run as a child process cannot reach the state: it is scripted by
// a file of key=value lines named by VFXRT_SCENARIO, and tells what it
// submitted through lines appended to the file named by VFXRT_LOG.
//   extensions=XR_KHR_opengl_enable,...    views=1440x1584,1440x1600
//   formats=0x8058,0x8C43    blendModes=1,2    shouldRender=1,0,1
//   fail=xrBeginSession,-2[,skip[,times]]    autoReady=0    autoFocus=0
//   readBackImages=0    compareEyesEvery=25
// Log lines: "session begin", "session end", and per frame
//   "frame time=<ns> blend=<mode> layers=<n>" followed by
//   " quad:<w>x<h>@<x>,<y>,<z> size=<w>x<h>" or " projection:<views>" per layer,
//   then, on the frames compared, " eyes differ=<pixels> of <pixels>".

std::vector<std::string> splitList(const std::string& text)
{
    // Empty items between commas are kept: "1,,2" gives three items. An empty value gives none,
    // and a trailing comma adds nothing.
    std::vector<std::string> items;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ','))
        items.push_back(item);
    return items;
}

bool toNumber(const std::string& text, long long& value)
{
    char* end = nullptr;
    // Base 0 accepts decimal, 0x hex and leading-0 octal, so "0x8058" and "32856" are the same
    // number. Empty text, or text with anything after the number such as "12a", is refused.
    value = std::strtoll(text.c_str(), &end, 0);
    return !text.empty() && end != nullptr && *end == '\0';
}

void applyScenarioLine(vfxrt::Scenario& scenario, const std::string& key, const std::string& value)
{
    // Every item is tried as a number whatever the key. Items that are not numbers are left out of
    // numbers but stay in items, so the two lists can differ in length and in position.
    const std::vector<std::string> items = splitList(value);
    std::vector<long long> numbers;
    for (const std::string& item : items) {
        long long n = 0;
        if (toNumber(item, n))
            numbers.push_back(n);
    }
    if (key == "extensions") {
        scenario.extensions = items;
    } else if (key == "views") {
        scenario.views.clear();
        for (const std::string& item : items) {
            unsigned width = 0;
            unsigned height = 0;
            // Items not of the form WxH are skipped: views=1440x1584,bad gives one view.
            if (std::sscanf(item.c_str(), "%ux%u", &width, &height) == 2)
                scenario.views.push_back(vfxrt::Scenario::view(width, height));
        }
    } else if (key == "formats") {
        scenario.formats.assign(numbers.begin(), numbers.end());
    } else if (key == "blendModes") {
        scenario.blendModes.clear();
        for (long long n : numbers)
            scenario.blendModes.push_back(static_cast<XrEnvironmentBlendMode>(n));
    } else if (key == "shouldRender") {
        scenario.shouldRender.clear();
        for (long long n : numbers)
            scenario.shouldRender.push_back(n != 0);
    } else if (key == "fail" && !items.empty() && numbers.size() + 1 >= items.size() && items.size() >= 2) {
        vfxrt::Failure failure;
        failure.result = static_cast<XrResult>(numbers.at(0));
        failure.skip = numbers.size() > 1 ? static_cast<int>(numbers[1]) : 0;
        failure.times = numbers.size() > 2 ? static_cast<int>(numbers[2]) : -1;
        scenario.failures[items[0]] = failure;
    } else if (key == "autoReady" && !numbers.empty()) {
        scenario.autoReady = numbers[0] != 0;
    } else if (key == "autoFocus" && !numbers.empty()) {
        scenario.autoFocus = numbers[0] != 0;
    } else if (key == "readBackImages" && !numbers.empty()) {
        scenario.readBackImages = numbers[0] != 0;
    } else if (key == "compareEyesEvery" && !numbers.empty()) {
        // Clamped so a huge value cannot overflow int and a negative one becomes 0. At 0, endFrame
        // compares no eyes.
        scenario.compareEyesEvery = static_cast<int>(std::clamp<long long>(numbers[0], 0, 1000000));
    }
}

void readScenarioFile(vfxrt::State& s)
{
    // Marked read before opening, so a missing file or a missing variable is not retried on every
    // call. The scenario then keeps whatever was set before.
    s.scenarioFileRead = true;
    const char* path = std::getenv("VFXRT_SCENARIO");
    if (path == nullptr)
        return;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        const size_t equals = line.find('=');
        // Lines starting with # are skipped, as are lines without =. Key and value are split at
        // the first = and used as written, with no trimming.
        if (equals != std::string::npos && line[0] != '#')
            applyScenarioLine(s.scenario, line.substr(0, equals), line.substr(equals + 1));
    }
}

void logLine(const std::string& line)
{
    const char* path = std::getenv("VFXRT_LOG");
    if (path == nullptr)
        return;
    // The log is opened in append mode and closed again for each line, so every line is on disk
    // once this returns.
    std::ofstream file(path, std::ios::app);
    file << line << '\n';
}

std::string describeFrame(const vfxrt::FrameRecord& frame)
{
    std::ostringstream line;
    // Produces, for example, "frame time=1000 blend=1 layers=1 projection:2".
    line << "frame time=" << frame.displayTime << " blend=" << frame.blendMode << " layers=" << frame.layers.size();
    for (const vfxrt::LayerRecord& layer : frame.layers) {
        if (layer.type == XR_TYPE_COMPOSITION_LAYER_QUAD) {
            line << " quad:" << layer.rect.extent.width << "x" << layer.rect.extent.height << "@" << layer.pose.position.x
                 << "," << layer.pose.position.y << "," << layer.pose.position.z << " size=" << layer.size.width << "x"
                 << layer.size.height;
        } else {
            line << " projection:" << layer.views.size();
        }
    }
    return line.str();
}

// Records the call and applies any scripted failure.
XrResult enter(const char* name)
{
    vfxrt::State& s = state();
    // The file is read at the first recorded call, after anything a test set directly in the
    // scenario. Keys present in the file override those fields.
    if (!s.scenarioFileRead)
        readScenarioFile(s);
    // The call is recorded before the failure check, so calls also lists calls that a scripted
    // failure answered.
    s.calls.push_back(name);
    auto it = s.scenario.failures.find(name);
    if (it == s.scenario.failures.end())
        return XR_SUCCESS;
    vfxrt::Failure& failure = it->second;
    // Skip is used up first, then times. With skip 2 and times 1, calls 1 and 2 succeed, call 3
    // fails and all later calls succeed. With times -1 the count never reaches 0, so the failure
    // repeats without end.
    if (failure.skip > 0) {
        --failure.skip;
        return XR_SUCCESS;
    }
    if (failure.times == 0)
        return XR_SUCCESS;
    if (failure.times > 0)
        --failure.times;
    return failure.result;
}

XrResult rejected(const char* name, XrResult result)
{
    // Only the runtime's own argument, handle and order checks come through here. Scripted
    // failures from enter() are never added to orderErrors.
    state().orderErrors.push_back(name);
    return result;
}

// The two-call idiom: the count always, the items when there is room.
template <typename T, typename Fill>
XrResult enumerate(uint32_t capacity, uint32_t* count, T* items, size_t available, Fill fill)
{
    // A capacity of 0 is the size query: it reports the count and succeeds. A buffer smaller than
    // the count gets the count and XR_ERROR_SIZE_INSUFFICIENT, with no items written. Entries past
    // the count in a larger buffer are left untouched.
    if (count == nullptr)
        return XR_ERROR_VALIDATION_FAILURE;
    *count = static_cast<uint32_t>(available);
    if (capacity == 0)
        return XR_SUCCESS;
    if (capacity < available || items == nullptr)
        return XR_ERROR_SIZE_INSUFFICIENT;
    for (size_t i = 0; i < available; ++i)
        fill(items[i], i);
    return XR_SUCCESS;
}

bool validSession(XrSession session)
{
    // After destroySession, s.session still holds the old handle, so the sessionAlive check is
    // what refuses it.
    return state().sessionAlive && session == state().session;
}

vfxrt::SwapchainRecord* findSwapchain(XrSwapchain handle)
{
    for (vfxrt::SwapchainRecord& record : state().swapchains) {
        // Destroyed records stay in the vector, flagged, so their handles are never found again.
        // Since handle values are not reused, a stale handle cannot reach a newer object.
        if (record.handle == handle && !record.destroyed)
            return &record;
    }
    return nullptr;
}

vfxrt::SpaceRecord* findSpace(XrSpace handle)
{
    for (vfxrt::SpaceRecord& record : state().spaces) {
        if (record.handle == handle && !record.destroyed)
            return &record;
    }
    return nullptr;
}

// ---- instance ----

XrResult XRAPI_CALL enumerateInstanceExtensionProperties(const char* layerName, uint32_t capacity,
                                                         uint32_t* count, XrExtensionProperties* properties)
{
    if (XrResult r = enter("xrEnumerateInstanceExtensionProperties"); r != XR_SUCCESS)
        return r;
    // Only the runtime's own extensions are listed. Asking for any named layer's extensions fails.
    if (layerName != nullptr)
        return XR_ERROR_API_LAYER_NOT_PRESENT;
    const std::vector<std::string>& names = state().scenario.extensions;
    return enumerate(capacity, count, properties, names.size(), [&](XrExtensionProperties& p, size_t i) {
        p.type = XR_TYPE_EXTENSION_PROPERTIES;
        std::strncpy(p.extensionName, names[i].c_str(), XR_MAX_EXTENSION_NAME_SIZE - 1);
        p.extensionVersion = 1;
    });
}

XrResult XRAPI_CALL enumerateApiLayerProperties(uint32_t, uint32_t* count, XrApiLayerProperties*)
{
    // Not routed through enter(), so this query is neither recorded in calls nor open to scripted
    // failure. It always reports zero layers.
    if (count != nullptr)
        *count = 0;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL createInstance(const XrInstanceCreateInfo* info, XrInstance* instance)
{
    if (XrResult r = enter("xrCreateInstance"); r != XR_SUCCESS)
        return r;
    vfxrt::State& s = state();
    if (info == nullptr || instance == nullptr || info->type != XR_TYPE_INSTANCE_CREATE_INFO)
        return rejected("xrCreateInstance", XR_ERROR_VALIDATION_FAILURE);
    // One instance at a time: a second create before the destroy fails with
    // XR_ERROR_LIMIT_REACHED.
    if (s.instanceAlive)
        return rejected("xrCreateInstance", XR_ERROR_LIMIT_REACHED);
    // The list is cleared first and filled as names pass the check. A create refused for an
    // unoffered name leaves the names checked before it in the list.
    s.enabledExtensions.clear();
    for (uint32_t i = 0; i < info->enabledExtensionCount; ++i) {
        const std::string name = info->enabledExtensionNames[i];
        bool offered = false;
        for (const std::string& e : s.scenario.extensions)
            offered = offered || e == name;
        if (!offered)
            return rejected("xrCreateInstance", XR_ERROR_EXTENSION_NOT_PRESENT);
        s.enabledExtensions.push_back(name);
    }
    // The application and engine names are taken as C strings from the create info's fixed-size
    // arrays.
    s.applicationName = info->applicationInfo.applicationName;
    s.engineName = info->applicationInfo.engineName;
    s.applicationVersion = info->applicationInfo.applicationVersion;
    s.engineVersion = info->applicationInfo.engineVersion;
    s.apiVersion = info->applicationInfo.apiVersion;
    s.instanceAlive = true;
    *instance = kInstance;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL destroyInstance(XrInstance instance)
{
    // The result of enter() is not used here. A scripted failure of xrDestroyInstance is still
    // recorded and uses up its skip or times, but the destroy goes ahead under its own checks
    // only. The same holds for the other destroy calls below.
    enter("xrDestroyInstance");
    if (instance != kInstance || !state().instanceAlive)
        return rejected("xrDestroyInstance", XR_ERROR_HANDLE_INVALID);
    state().instanceAlive = false;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL getInstanceProperties(XrInstance, XrInstanceProperties* properties)
{
    // Not routed through enter(), so this call is neither recorded nor open to scripted failure.
    properties->runtimeVersion = XR_MAKE_VERSION(0, 1, 0);
    std::strncpy(properties->runtimeName, "Vantorfall test runtime", XR_MAX_RUNTIME_NAME_SIZE - 1);
    return XR_SUCCESS;
}

XrResult XRAPI_CALL getSystem(XrInstance instance, const XrSystemGetInfo* info, XrSystemId* system)
{
    if (XrResult r = enter("xrGetSystem"); r != XR_SUCCESS)
        return r;
    if (instance != kInstance || !state().instanceAlive)
        return rejected("xrGetSystem", XR_ERROR_HANDLE_INVALID);
    // Only a head-mounted form factor is offered. Other form factors are answered without an
    // orderErrors entry.
    if (info->formFactor != XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY)
        return XR_ERROR_FORM_FACTOR_UNSUPPORTED;
    *system = kSystem;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL getOpenGLGraphicsRequirements(XrInstance instance, XrSystemId system,
                                                  XrGraphicsRequirementsOpenGLKHR* requirements)
{
    if (XrResult r = enter("xrGetOpenGLGraphicsRequirementsKHR"); r != XR_SUCCESS)
        return r;
    if (instance != kInstance || system != kSystem || requirements == nullptr)
        return rejected("xrGetOpenGLGraphicsRequirementsKHR", XR_ERROR_VALIDATION_FAILURE);
    requirements->minApiVersionSupported = XR_MAKE_VERSION(1, 1, 0);
    requirements->maxApiVersionSupported = XR_MAKE_VERSION(4, 6, 0);
    // createSession refuses to run until this flag is set. Nothing here clears it, so one query
    // also serves any later session.
    state().graphicsRequirementsAsked = true;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL pollEvent(XrInstance instance, XrEventDataBuffer* buffer)
{
    if (XrResult r = enter("xrPollEvent"); r != XR_SUCCESS)
        return r;
    if (instance != kInstance)
        return XR_ERROR_HANDLE_INVALID;
    vfxrt::State& s = state();
    if (s.events.empty())
        return XR_EVENT_UNAVAILABLE;
    *buffer = s.events.front();
    s.events.pop_front();
    return XR_SUCCESS;
}

// ---- session ----

XrResult XRAPI_CALL createSession(XrInstance instance, const XrSessionCreateInfo* info, XrSession* session)
{
    if (XrResult r = enter("xrCreateSession"); r != XR_SUCCESS)
        return r;
    vfxrt::State& s = state();
    if (instance != kInstance || info->systemId != kSystem)
        return rejected("xrCreateSession", XR_ERROR_HANDLE_INVALID);
    if (!s.graphicsRequirementsAsked)
        return rejected("xrCreateSession", XR_ERROR_GRAPHICS_REQUIREMENTS_CALL_MISSING);
    if (s.sessionAlive)
        return rejected("xrCreateSession", XR_ERROR_LIMIT_REACHED);
    // The binding must name the context current on this thread, as a real
    // runtime sharing the application's context requires.
    const XrGraphicsBindingOpenGLXlibKHR* binding = nullptr;
    // The next chain is walked to its end, and the last Xlib OpenGL binding found is kept. Other
    // structures in the chain are ignored.
    for (auto* next = static_cast<const XrBaseInStructure*>(info->next); next != nullptr; next = next->next) {
        if (next->type == XR_TYPE_GRAPHICS_BINDING_OPENGL_XLIB_KHR)
            binding = reinterpret_cast<const XrGraphicsBindingOpenGLXlibKHR*>(next);
    }
    if (binding == nullptr)
        return rejected("xrCreateSession", XR_ERROR_GRAPHICS_DEVICE_INVALID);
    // Both the context and the display must match those current on the calling thread. A session
    // created before its context is made current is refused.
    if (binding->xDisplay == nullptr || binding->glxContext == nullptr ||
        binding->glxContext != glXGetCurrentContext() || binding->xDisplay != glXGetCurrentDisplay())
        return rejected("xrCreateSession", XR_ERROR_GRAPHICS_DEVICE_INVALID);
    // Stored so that createSwapchain can require its textures to be made in this same context.
    s.sessionGlxContext = binding->glxContext;
    s.sessionDisplay = binding->xDisplay;
    // A fresh handle for each session, so a handle from an earlier session fails validSession.
    s.session = makeHandle<XrSession>(nextHandleValue());
    s.sessionAlive = true;
    s.sessionRunning = false;
    *session = s.session;
    // The state moves only after the session is stored. With autoReady it goes on to READY, which
    // is the state beginSession requires, without the test driving it.
    s.changeState(XR_SESSION_STATE_IDLE);
    if (s.scenario.autoReady)
        s.changeState(XR_SESSION_STATE_READY);
    return XR_SUCCESS;
}

XrResult XRAPI_CALL destroySession(XrSession session)
{
    enter("xrDestroySession");
    if (!validSession(session))
        return rejected("xrDestroySession", XR_ERROR_HANDLE_INVALID);
    vfxrt::State& s = state();
    s.sessionAlive = false;
    s.sessionRunning = false;
    // Frame pacing resets with the session, so the next session must wait before it begins a
    // frame.
    s.frameWaited = s.frameBegun = false;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL beginSession(XrSession session, const XrSessionBeginInfo* info)
{
    if (XrResult r = enter("xrBeginSession"); r != XR_SUCCESS)
        return r;
    vfxrt::State& s = state();
    if (!validSession(session))
        return rejected("xrBeginSession", XR_ERROR_HANDLE_INVALID);
    if (info->primaryViewConfigurationType != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO)
        return rejected("xrBeginSession", XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED);
    // A running session is refused as already running before its state is looked at.
    if (s.sessionRunning)
        return rejected("xrBeginSession", XR_ERROR_SESSION_RUNNING);
    if (s.sessionState != XR_SESSION_STATE_READY)
        return rejected("xrBeginSession", XR_ERROR_SESSION_NOT_READY);
    s.sessionRunning = true;
    ++s.beginSessionCount;
    logLine("session begin");
    s.frameWaited = s.frameBegun = false;
    // autoFocus steps through the three states in order, so each change is made in turn rather
    // than jumping straight to FOCUSED.
    if (s.scenario.autoFocus) {
        s.changeState(XR_SESSION_STATE_SYNCHRONIZED);
        s.changeState(XR_SESSION_STATE_VISIBLE);
        s.changeState(XR_SESSION_STATE_FOCUSED);
    }
    return XR_SUCCESS;
}

XrResult XRAPI_CALL endSession(XrSession session)
{
    if (XrResult r = enter("xrEndSession"); r != XR_SUCCESS)
        return r;
    vfxrt::State& s = state();
    if (!validSession(session))
        return rejected("xrEndSession", XR_ERROR_HANDLE_INVALID);
    if (!s.sessionRunning)
        return rejected("xrEndSession", XR_ERROR_SESSION_NOT_RUNNING);
    // Ending is refused unless the session state is STOPPING. Afterwards the state drops back to
    // IDLE, so beginSession needs READY again.
    if (s.sessionState != XR_SESSION_STATE_STOPPING)
        return rejected("xrEndSession", XR_ERROR_SESSION_NOT_STOPPING);
    s.sessionRunning = false;
    ++s.endSessionCount;
    logLine("session end");
    s.frameWaited = s.frameBegun = false;
    s.changeState(XR_SESSION_STATE_IDLE);
    return XR_SUCCESS;
}

// ---- spaces ----

XrResult XRAPI_CALL createReferenceSpace(XrSession session, const XrReferenceSpaceCreateInfo* info, XrSpace* space)
{
    if (XrResult r = enter("xrCreateReferenceSpace"); r != XR_SUCCESS)
        return r;
    if (!validSession(session))
        return rejected("xrCreateReferenceSpace", XR_ERROR_HANDLE_INVALID);
    vfxrt::SpaceRecord record;
    record.handle = makeHandle<XrSpace>(nextHandleValue());
    // The record keeps no session, so destroying the session leaves its spaces findable.
    record.type = info->referenceSpaceType;
    state().spaces.push_back(record);
    *space = record.handle;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL destroySpace(XrSpace space)
{
    enter("xrDestroySpace");
    vfxrt::SpaceRecord* record = findSpace(space);
    if (record == nullptr)
        return rejected("xrDestroySpace", XR_ERROR_HANDLE_INVALID);
    record->destroyed = true;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL locateSpace(XrSpace space, XrSpace baseSpace, XrTime, XrSpaceLocation* location)
{
    if (XrResult r = enter("xrLocateSpace"); r != XR_SUCCESS)
        return r;
    const vfxrt::SpaceRecord* located = findSpace(space);
    const vfxrt::SpaceRecord* base = findSpace(baseSpace);
    if (located == nullptr || base == nullptr)
        return rejected("xrLocateSpace", XR_ERROR_HANDLE_INVALID);
    const vfxrt::Scenario& scenario = state().scenario;
    // Only the VIEW space located in LOCAL gets the scripted head pose and flags. Every other
    // pair, in either order, gets the identity pose with both valid bits set.
    if (located->type == XR_REFERENCE_SPACE_TYPE_VIEW && base->type == XR_REFERENCE_SPACE_TYPE_LOCAL) {
        location->pose = scenario.headPose;
        location->locationFlags = scenario.headFlags;
    } else {
        location->pose = {{0, 0, 0, 1}, {0, 0, 0}};
        location->locationFlags = XR_SPACE_LOCATION_ORIENTATION_VALID_BIT | XR_SPACE_LOCATION_POSITION_VALID_BIT;
    }
    return XR_SUCCESS;
}

// ---- views ----

XrResult XRAPI_CALL enumerateViewConfigurationViews(XrInstance instance, XrSystemId system,
                                                    XrViewConfigurationType type, uint32_t capacity,
                                                    uint32_t* count, XrViewConfigurationView* views)
{
    if (XrResult r = enter("xrEnumerateViewConfigurationViews"); r != XR_SUCCESS)
        return r;
    if (instance != kInstance || system != kSystem)
        return rejected("xrEnumerateViewConfigurationViews", XR_ERROR_HANDLE_INVALID);
    if (type != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO)
        return XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED;
    const auto& offered = state().scenario.views;
    return enumerate(capacity, count, views, offered.size(), [&](XrViewConfigurationView& v, size_t i) {
        // The whole scripted struct is copied, and next is cleared so that no scenario pointer
        // reaches the caller.
        v = offered[i];
        v.next = nullptr;
    });
}

XrResult XRAPI_CALL enumerateEnvironmentBlendModes(XrInstance instance, XrSystemId system,
                                                   XrViewConfigurationType, uint32_t capacity,
                                                   uint32_t* count, XrEnvironmentBlendMode* modes)
{
    if (XrResult r = enter("xrEnumerateEnvironmentBlendModes"); r != XR_SUCCESS)
        return r;
    if (instance != kInstance || system != kSystem)
        return rejected("xrEnumerateEnvironmentBlendModes", XR_ERROR_HANDLE_INVALID);
    const auto& offered = state().scenario.blendModes;
    return enumerate(capacity, count, modes, offered.size(),
                     [&](XrEnvironmentBlendMode& m, size_t i) { m = offered[i]; });
}

XrResult XRAPI_CALL locateViews(XrSession session, const XrViewLocateInfo* info, XrViewState* viewState,
                                uint32_t capacity, uint32_t* count, XrView* views)
{
    if (XrResult r = enter("xrLocateViews"); r != XR_SUCCESS)
        return r;
    if (!validSession(session) || findSpace(info->space) == nullptr)
        return rejected("xrLocateViews", XR_ERROR_HANDLE_INVALID);
    const vfxrt::Scenario& scenario = state().scenario;
    viewState->viewStateFlags = XR_VIEW_STATE_ORIENTATION_VALID_BIT | XR_VIEW_STATE_POSITION_VALID_BIT;
    // Even if more views are scripted, at most two are located, because only the first two
    // eyePoses and eyeFovs entries are read. viewStateFlags are set to both valid bits in every
    // case.
    const size_t n = std::min<size_t>(scenario.views.size(), 2);
    return enumerate(capacity, count, views, n, [&](XrView& v, size_t i) {
        v.pose = scenario.eyePoses[i];
        v.fov = scenario.eyeFovs[i];
    });
}

// ---- swapchains ----

XrResult XRAPI_CALL enumerateSwapchainFormats(XrSession session, uint32_t capacity, uint32_t* count, int64_t* formats)
{
    if (XrResult r = enter("xrEnumerateSwapchainFormats"); r != XR_SUCCESS)
        return r;
    if (!validSession(session))
        return rejected("xrEnumerateSwapchainFormats", XR_ERROR_HANDLE_INVALID);
    const auto& offered = state().scenario.formats;
    return enumerate(capacity, count, formats, offered.size(), [&](int64_t& f, size_t i) { f = offered[i]; });
}

XrResult XRAPI_CALL createSwapchain(XrSession session, const XrSwapchainCreateInfo* info, XrSwapchain* swapchain)
{
    if (XrResult r = enter("xrCreateSwapchain"); r != XR_SUCCESS)
        return r;
    vfxrt::State& s = state();
    if (!validSession(session))
        return rejected("xrCreateSwapchain", XR_ERROR_HANDLE_INVALID);
    // Only single-sample, single-face, single-layer, single-level images are accepted, and a zero
    // width or height fails.
    if (info->width == 0 || info->height == 0 || info->sampleCount != 1 || info->faceCount != 1 ||
        info->arraySize != 1 || info->mipCount != 1)
        return rejected("xrCreateSwapchain", XR_ERROR_VALIDATION_FAILURE);
    bool formatOffered = false;
    for (int64_t format : s.scenario.formats)
        formatOffered = formatOffered || format == info->format;
    if (!formatOffered)
        return rejected("xrCreateSwapchain", XR_ERROR_SWAPCHAIN_FORMAT_UNSUPPORTED);
    // The current context must be the one the session was bound to, because the textures are made
    // in whatever context is current.
    if (glXGetCurrentContext() != s.sessionGlxContext)
        return rejected("xrCreateSwapchain", XR_ERROR_GRAPHICS_DEVICE_INVALID);

    vfxrt::SwapchainRecord record;
    record.handle = makeHandle<XrSwapchain>(nextHandleValue());
    record.info = *info;
    record.info.next = nullptr;
    // The swapchain gets imagesPerSwapchain images. The requested format is used as each texture's
    // internal format.
    record.textures.resize(s.scenario.imagesPerSwapchain);
    GLint bound = 0;
    // The caller's 2D texture binding is saved and restored around the allocation, so creating a
    // swapchain leaves the application's binding as it was.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGenTextures(static_cast<GLsizei>(record.textures.size()), record.textures.data());
    for (GLuint texture : record.textures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(info->format), static_cast<GLsizei>(info->width),
                     static_cast<GLsizei>(info->height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // Complete with its one level, as immutable storage of one level is.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(info->mipCount) - 1);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    s.swapchains.push_back(record);
    *swapchain = record.handle;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL destroySwapchain(XrSwapchain swapchain)
{
    enter("xrDestroySwapchain");
    vfxrt::SwapchainRecord* record = findSwapchain(swapchain);
    if (record == nullptr)
        return rejected("xrDestroySwapchain", XR_ERROR_HANDLE_INVALID);
    // The textures are deleted only while some context is current. Without one they remain, but
    // the record is still marked destroyed.
    if (glXGetCurrentContext() != nullptr)
        glDeleteTextures(static_cast<GLsizei>(record->textures.size()), record->textures.data());
    record->destroyed = true;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL enumerateSwapchainImages(XrSwapchain swapchain, uint32_t capacity, uint32_t* count,
                                             XrSwapchainImageBaseHeader* images)
{
    if (XrResult r = enter("xrEnumerateSwapchainImages"); r != XR_SUCCESS)
        return r;
    vfxrt::SwapchainRecord* record = findSwapchain(swapchain);
    if (record == nullptr)
        return rejected("xrEnumerateSwapchainImages", XR_ERROR_HANDLE_INVALID);
    auto* gl = reinterpret_cast<XrSwapchainImageOpenGLKHR*>(images);
    // Only the first element's type is checked, and only when a buffer is given, so size queries
    // pass.
    if (capacity > 0 && gl != nullptr && gl[0].type != XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR)
        return rejected("xrEnumerateSwapchainImages", XR_ERROR_VALIDATION_FAILURE);
    return enumerate(capacity, count, gl, record->textures.size(),
                     [&](XrSwapchainImageOpenGLKHR& image, size_t i) { image.image = record->textures[i]; });
}

XrResult XRAPI_CALL acquireSwapchainImage(XrSwapchain swapchain, const XrSwapchainImageAcquireInfo*, uint32_t* index)
{
    if (XrResult r = enter("xrAcquireSwapchainImage"); r != XR_SUCCESS)
        return r;
    vfxrt::SwapchainRecord* record = findSwapchain(swapchain);
    if (record == nullptr)
        return rejected("xrAcquireSwapchainImage", XR_ERROR_HANDLE_INVALID);
    // No more images can be held acquired than the swapchain has. Indices come round robin: with 3
    // images, 0, 1, 2, 0.
    if (record->acquired.size() >= record->textures.size())
        return rejected("xrAcquireSwapchainImage", XR_ERROR_CALL_ORDER_INVALID);
    *index = record->nextImage;
    record->acquired.push_back(record->nextImage);
    record->nextImage = (record->nextImage + 1) % static_cast<uint32_t>(record->textures.size());
    ++record->acquireCount;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL waitSwapchainImage(XrSwapchain swapchain, const XrSwapchainImageWaitInfo* info)
{
    if (XrResult r = enter("xrWaitSwapchainImage"); r != XR_SUCCESS)
        return r;
    vfxrt::SwapchainRecord* record = findSwapchain(swapchain);
    if (record == nullptr)
        return rejected("xrWaitSwapchainImage", XR_ERROR_HANDLE_INVALID);
    // A wait applies to the oldest acquired image and may happen only once before that image is
    // released. Only an infinite timeout is accepted.
    if (record->acquired.empty() || record->waited)
        return rejected("xrWaitSwapchainImage", XR_ERROR_CALL_ORDER_INVALID);
    if (info->timeout != XR_INFINITE_DURATION)
        return rejected("xrWaitSwapchainImage", XR_ERROR_VALIDATION_FAILURE);
    record->waited = true;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL releaseSwapchainImage(XrSwapchain swapchain, const XrSwapchainImageReleaseInfo*)
{
    if (XrResult r = enter("xrReleaseSwapchainImage"); r != XR_SUCCESS)
        return r;
    vfxrt::SwapchainRecord* record = findSwapchain(swapchain);
    if (record == nullptr)
        return rejected("xrReleaseSwapchainImage", XR_ERROR_HANDLE_INVALID);
    if (record->acquired.empty() || !record->waited)
        return rejected("xrReleaseSwapchainImage", XR_ERROR_CALL_ORDER_INVALID);
    // Release is first in, first out. The oldest acquired index becomes lastReleased, which
    // endFrame checks and copyImage reads.
    record->lastReleased = static_cast<int>(record->acquired.front());
    record->acquired.pop_front();
    record->waited = false;
    return XR_SUCCESS;
}

// ---- frames ----

XrResult XRAPI_CALL waitFrame(XrSession session, const XrFrameWaitInfo*, XrFrameState* frameState)
{
    if (XrResult r = enter("xrWaitFrame"); r != XR_SUCCESS)
        return r;
    vfxrt::State& s = state();
    if (!validSession(session))
        return rejected("xrWaitFrame", XR_ERROR_HANDLE_INVALID);
    if (!s.sessionRunning)
        return rejected("xrWaitFrame", XR_ERROR_SESSION_NOT_RUNNING);
    vfxrt::Scenario& scenario = s.scenario;
    // The time comes from the scripted list while it has entries. Otherwise it is firstDisplayTime
    // for the first frame and the last time plus displayPeriod after that: a first time of 1000
    // and a period of 11 give 1000, 1011, 1022. A scripted time also becomes the base for the
    // computed times that follow.
    XrTime time = s.lastDisplayTime == 0 ? scenario.firstDisplayTime : s.lastDisplayTime + scenario.displayPeriod;
    if (!scenario.displayTimes.empty()) {
        time = scenario.displayTimes.front();
        scenario.displayTimes.pop_front();
    }
    bool render = true;
    // One shouldRender entry is consumed per wait. Once the list is empty, every frame renders.
    if (!scenario.shouldRender.empty()) {
        render = scenario.shouldRender.front();
        scenario.shouldRender.pop_front();
    }
    s.lastDisplayTime = time;
    s.waitedDisplayTimes.push_back(time);
    s.frameWaited = true;
    frameState->predictedDisplayTime = time;
    frameState->predictedDisplayPeriod = scenario.displayPeriod;
    frameState->shouldRender = render ? XR_TRUE : XR_FALSE;
    return XR_SUCCESS;
}

XrResult XRAPI_CALL beginFrame(XrSession session, const XrFrameBeginInfo*)
{
    if (XrResult r = enter("xrBeginFrame"); r != XR_SUCCESS)
        return r;
    vfxrt::State& s = state();
    if (!validSession(session))
        return rejected("xrBeginFrame", XR_ERROR_HANDLE_INVALID);
    if (!s.sessionRunning)
        return rejected("xrBeginFrame", XR_ERROR_SESSION_NOT_RUNNING);
    if (!s.frameWaited)
        return rejected("xrBeginFrame", XR_ERROR_CALL_ORDER_INVALID);
    // A begin uses up the wait. Beginning again without endFrame in between still succeeds, but
    // returns XR_FRAME_DISCARDED for the earlier frame.
    s.frameWaited = false;
    const bool discarded = s.frameBegun;
    s.frameBegun = true;
    return discarded ? XR_FRAME_DISCARDED : XR_SUCCESS;
}

// Copies the image a layer shows: the swapchain's last released image.
vfxrt::ImageCopy copyImage(XrSwapchain handle)
{
    vfxrt::ImageCopy copy;
    const vfxrt::SwapchainRecord* record = findSwapchain(handle);
    // Nothing is read without a released image or a current context. An empty rgba then stands for
    // an unread image.
    if (record == nullptr || record->lastReleased < 0 || glXGetCurrentContext() == nullptr)
        return copy;
    copy.width = static_cast<int>(record->info.width);
    copy.height = static_cast<int>(record->info.height);
    copy.texture = record->textures[static_cast<size_t>(record->lastReleased)];
    copy.rgba.resize(static_cast<size_t>(copy.width) * copy.height * 4);
    GLint bound = 0;
    GLint alignment = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // Pack alignment 1 makes rows exactly width×4 bytes, matching the buffer size. The caller's
    // alignment and binding are restored afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, copy.texture);
    // Level 0 is read as RGBA bytes whatever the internal format was.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, copy.rgba.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    return copy;
}

// A layer must show a live swapchain whose image was released.
bool checkLayerImage(XrSwapchain handle)
{
    const vfxrt::SwapchainRecord* record = findSwapchain(handle);
    return record != nullptr && record->lastReleased >= 0;
}

// " eyes differ=N of M" for the first projection layer of two views: the
// pixels of the left eye's rectangle that differ from the right eye's; the
// images are copied for the count only.
std::string compareEyes(const vfxrt::FrameRecord& frame)
{
    for (const vfxrt::LayerRecord& layer : frame.layers) {
        if (layer.type != XR_TYPE_COMPOSITION_LAYER_PROJECTION || layer.views.size() != 2)
            continue;
        const vfxrt::ProjectionViewRecord& left = layer.views[0];
        const vfxrt::ProjectionViewRecord& right = layer.views[1];
        // An image already copied at endFrame is reused. Otherwise the swapchain's last released
        // image is read now.
        const vfxrt::ImageCopy a = left.image.rgba.empty() ? copyImage(left.swapchain) : left.image;
        const vfxrt::ImageCopy b = right.image.rgba.empty() ? copyImage(right.swapchain) : right.image;
        if (a.rgba.empty() || b.rgba.empty())
            return " eyes unread";
        // The comparison runs over the smaller of the two rectangles, at the same offset within
        // each. Pixels falling outside either image are skipped and not counted in the total.
        const int width = std::min({left.rect.extent.width, right.rect.extent.width});
        const int height = std::min({left.rect.extent.height, right.rect.extent.height});
        long differ = 0, all = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int ax = left.rect.offset.x + x, ay = left.rect.offset.y + y;
                const int bx = right.rect.offset.x + x, by = right.rect.offset.y + y;
                if (ax < 0 || ay < 0 || bx < 0 || by < 0 || ax >= a.width || ay >= a.height || bx >= b.width ||
                    by >= b.height)
                    continue;
                ++all;
                // Only the first three bytes of each pixel are compared, so differences in alpha
                // alone do not count.
                differ += std::memcmp(a.at(ax, ay), b.at(bx, by), 3) != 0;
            }
        return " eyes differ=" + std::to_string(differ) + " of " + std::to_string(all);
    }
    // With no two-view projection layer the log line gets nothing added.
    return "";
}

XrResult XRAPI_CALL endFrame(XrSession session, const XrFrameEndInfo* info)
{
    if (XrResult r = enter("xrEndFrame"); r != XR_SUCCESS)
        return r;
    vfxrt::State& s = state();
    if (!validSession(session))
        return rejected("xrEndFrame", XR_ERROR_HANDLE_INVALID);
    if (!s.sessionRunning)
        return rejected("xrEndFrame", XR_ERROR_SESSION_NOT_RUNNING);
    if (!s.frameBegun)
        return rejected("xrEndFrame", XR_ERROR_CALL_ORDER_INVALID);
    // The display time must be positive.
    if (info->displayTime <= 0)
        return rejected("xrEndFrame", XR_ERROR_TIME_INVALID);
    if (info->layerCount > 0 && info->layers == nullptr)
        return rejected("xrEndFrame", XR_ERROR_VALIDATION_FAILURE);
    // From here on the frame counts as ended even if a layer check below rejects it. A rejected
    // end therefore still needs a new wait and begin.
    s.frameBegun = false;

    vfxrt::FrameRecord frame;
    frame.displayTime = info->displayTime;
    frame.blendMode = info->environmentBlendMode;
    bool valid = true;
    for (uint32_t i = 0; i < info->layerCount; ++i) {
        const XrCompositionLayerBaseHeader* header = info->layers[i];
        vfxrt::LayerRecord layer;
        layer.type = header->type;
        layer.space = header->space;
        layer.flags = header->layerFlags;
        // Every layer is recorded before the frame is judged. One bad layer rejects the whole
        // frame, which is then neither stored nor logged.
        valid = valid && findSpace(header->space) != nullptr;
        if (header->type == XR_TYPE_COMPOSITION_LAYER_QUAD) {
            const auto* quad = reinterpret_cast<const XrCompositionLayerQuad*>(header);
            layer.eyeVisibility = quad->eyeVisibility;
            layer.swapchain = quad->subImage.swapchain;
            layer.rect = quad->subImage.imageRect;
            layer.pose = quad->pose;
            layer.size = quad->size;
            valid = valid && checkLayerImage(layer.swapchain);
            if (s.scenario.readBackImages)
                layer.image = copyImage(layer.swapchain);
        } else if (header->type == XR_TYPE_COMPOSITION_LAYER_PROJECTION) {
            const auto* projection = reinterpret_cast<const XrCompositionLayerProjection*>(header);
            // The projection's view count must equal the number of scripted views.
            valid = valid && projection->viewCount == s.scenario.views.size();
            for (uint32_t v = 0; v < projection->viewCount; ++v) {
                const XrCompositionLayerProjectionView& pv = projection->views[v];
                vfxrt::ProjectionViewRecord view;
                view.pose = pv.pose;
                view.fov = pv.fov;
                view.swapchain = pv.subImage.swapchain;
                view.rect = pv.subImage.imageRect;
                view.arrayIndex = pv.subImage.imageArrayIndex;
                valid = valid && pv.type == XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW &&
                        checkLayerImage(view.swapchain);
                if (s.scenario.readBackImages)
                    view.image = copyImage(view.swapchain);
                layer.views.push_back(std::move(view));
            }
        } else {
            // Any layer type other than quad or projection makes the frame invalid.
            valid = false;
        }
        frame.layers.push_back(std::move(layer));
    }
    if (!valid)
        return rejected("xrEndFrame", XR_ERROR_LAYER_INVALID);
    std::string line = describeFrame(frame);
    // The frame's index is the number of frames stored so far. With compareEyesEvery 25, frames 0,
    // 25, 50 and so on are compared.
    if (s.scenario.compareEyesEvery > 0 && s.frames.size() % static_cast<size_t>(s.scenario.compareEyesEvery) == 0)
        line += compareEyes(frame);
    logLine(line);
    s.frames.push_back(std::move(frame));
    return XR_SUCCESS;
}

// ---- dispatch ----

XrResult XRAPI_CALL getInstanceProcAddr(XrInstance instance, const char* name, PFN_xrVoidFunction* function);

// Pairs an OpenXR function name with the function here, in the generic pointer type that
// getInstanceProcAddr hands out.
struct Entry {
    const char* name;
    PFN_xrVoidFunction function;
};

#define VFXRT_ENTRY(xrName, fn) {xrName, reinterpret_cast<PFN_xrVoidFunction>(fn)}
// Searched linearly by name. getInstanceProcAddr lists itself, so it can also be fetched through
// itself.
const Entry kEntries[] = {
    VFXRT_ENTRY("xrGetInstanceProcAddr", getInstanceProcAddr),
    VFXRT_ENTRY("xrEnumerateInstanceExtensionProperties", enumerateInstanceExtensionProperties),
    VFXRT_ENTRY("xrEnumerateApiLayerProperties", enumerateApiLayerProperties),
    VFXRT_ENTRY("xrCreateInstance", createInstance),
    VFXRT_ENTRY("xrDestroyInstance", destroyInstance),
    VFXRT_ENTRY("xrGetInstanceProperties", getInstanceProperties),
    VFXRT_ENTRY("xrGetSystem", getSystem),
    VFXRT_ENTRY("xrGetOpenGLGraphicsRequirementsKHR", getOpenGLGraphicsRequirements),
    VFXRT_ENTRY("xrPollEvent", pollEvent),
    VFXRT_ENTRY("xrCreateSession", createSession),
    VFXRT_ENTRY("xrDestroySession", destroySession),
    VFXRT_ENTRY("xrBeginSession", beginSession),
    VFXRT_ENTRY("xrEndSession", endSession),
    VFXRT_ENTRY("xrCreateReferenceSpace", createReferenceSpace),
    VFXRT_ENTRY("xrDestroySpace", destroySpace),
    VFXRT_ENTRY("xrLocateSpace", locateSpace),
    VFXRT_ENTRY("xrEnumerateViewConfigurationViews", enumerateViewConfigurationViews),
    VFXRT_ENTRY("xrEnumerateEnvironmentBlendModes", enumerateEnvironmentBlendModes),
    VFXRT_ENTRY("xrLocateViews", locateViews),
    VFXRT_ENTRY("xrEnumerateSwapchainFormats", enumerateSwapchainFormats),
    VFXRT_ENTRY("xrCreateSwapchain", createSwapchain),
    VFXRT_ENTRY("xrDestroySwapchain", destroySwapchain),
    VFXRT_ENTRY("xrEnumerateSwapchainImages", enumerateSwapchainImages),
    VFXRT_ENTRY("xrAcquireSwapchainImage", acquireSwapchainImage),
    VFXRT_ENTRY("xrWaitSwapchainImage", waitSwapchainImage),
    VFXRT_ENTRY("xrReleaseSwapchainImage", releaseSwapchainImage),
    VFXRT_ENTRY("xrWaitFrame", waitFrame),
    VFXRT_ENTRY("xrBeginFrame", beginFrame),
    VFXRT_ENTRY("xrEndFrame", endFrame),
};
#undef VFXRT_ENTRY

XrResult XRAPI_CALL getInstanceProcAddr(XrInstance, const char* name, PFN_xrVoidFunction* function)
{
    // Both pointers must be given. An unknown name sets the output to null and reports the
    // function as unsupported.
    if (name == nullptr || function == nullptr)
        return XR_ERROR_VALIDATION_FAILURE;
    for (const Entry& entry : kEntries) {
        if (std::string_view(entry.name) == name) {
            // A scripted failure of the lookup itself, for the screen's
            // "entry point unavailable" path.
            const std::string lookup = std::string("xrGetInstanceProcAddr:") + name;
            // Only names with a scripted "xrGetInstanceProcAddr:<name>" failure go through
            // enter(), so ordinary lookups are not recorded in calls. When that failure fires, the
            // loop breaks and the lookup reports the function as unsupported with a null output.
            if (state().scenario.failures.count(lookup) != 0 && enter(lookup.c_str()) != XR_SUCCESS)
                break;
            *function = entry.function;
            return XR_SUCCESS;
        }
    }
    *function = nullptr;
    return XR_ERROR_FUNCTION_UNSUPPORTED;
}

} // namespace

VFXRT_EXPORT vfxrt::State* vfxrtState()
{
    // XrTestRuntime finds this with dlsym and through it reaches the same State the entry points
    // use.
    return &state();
}

VFXRT_EXPORT XrResult xrNegotiateLoaderRuntimeInterface(const XrNegotiateLoaderInfo* loaderInfo,
                                                        XrNegotiateRuntimeRequest* runtimeRequest)
{
    // Negotiation succeeds only if the loader's interface range includes version 1 and both
    // structures carry the expected types.
    if (loaderInfo == nullptr || runtimeRequest == nullptr ||
        loaderInfo->structType != XR_LOADER_INTERFACE_STRUCT_LOADER_INFO ||
        runtimeRequest->structType != XR_LOADER_INTERFACE_STRUCT_RUNTIME_REQUEST ||
        loaderInfo->minInterfaceVersion > 1 || loaderInfo->maxInterfaceVersion < 1)
        return XR_ERROR_INITIALIZATION_FAILED;
    runtimeRequest->runtimeInterfaceVersion = 1;
    runtimeRequest->runtimeApiVersion = XR_CURRENT_API_VERSION;
    // From here on the loader obtains every other function through getInstanceProcAddr and
    // kEntries.
    runtimeRequest->getInstanceProcAddr = getInstanceProcAddr;
    return XR_SUCCESS;
}
