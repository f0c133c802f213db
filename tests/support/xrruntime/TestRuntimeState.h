#pragma once
// Shared between the test OpenXR runtime (a shared library the real loader
// loads) and the tests that script it. Both are built by the same compiler in
// the same build, so plain C++ types cross the library boundary.
#include <openxr/openxr.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace vfxrt {

// Makes a named runtime function fail: after `skip` calls that go through
// normally, the next `times` calls (-1: all of them) return `result`.
struct Failure {
    XrResult result = XR_ERROR_RUNTIME_FAILURE;
    int skip = 0;
    int times = -1;
};

// What the runtime offers and how it behaves; tests change it before and
// between calls.
struct Scenario {
    static XrViewConfigurationView view(uint32_t width, uint32_t height, uint32_t samples = 1)
    {
        XrViewConfigurationView v{};
        v.type = XR_TYPE_VIEW_CONFIGURATION_VIEW;
        v.recommendedImageRectWidth = width;
        v.maxImageRectWidth = 4096;
        v.recommendedImageRectHeight = height;
        v.maxImageRectHeight = 4096;
        v.recommendedSwapchainSampleCount = samples;
        v.maxSwapchainSampleCount = 4;
        return v;
    }

    std::vector<std::string> extensions{"XR_KHR_opengl_enable"};
    std::vector<XrViewConfigurationView> views{view(64, 48), view(64, 48)};
    std::vector<XrEnvironmentBlendMode> blendModes{XR_ENVIRONMENT_BLEND_MODE_OPAQUE};
    std::vector<int64_t> formats{0x8058 /*GL_RGBA8*/, 0x8C43 /*GL_SRGB8_ALPHA8*/};
    uint32_t imagesPerSwapchain = 3;
    std::map<std::string, Failure> failures;  // by function name, e.g. "xrBeginSession"

    // Session states sent by the runtime on its own: IDLE and READY once the
    // session is created, SYNCHRONIZED, VISIBLE and FOCUSED once it begins.
    bool autoReady = true;
    bool autoFocus = true;

    // Frames: predicted display times handed out by xrWaitFrame in order; when
    // the list runs out, each frame is one period after the previous one.
    std::deque<XrTime> displayTimes;
    XrTime firstDisplayTime = 1000000000000;
    XrDuration displayPeriod = 11111111;
    std::deque<bool> shouldRender;  // per frame; true when the list runs out

    // Where the head is (VIEW in LOCAL) and the eyes' views.
    XrPosef headPose{{0, 0, 0, 1}, {0, 1.6f, 0}};
    XrSpaceLocationFlags headFlags = XR_SPACE_LOCATION_ORIENTATION_VALID_BIT | XR_SPACE_LOCATION_POSITION_VALID_BIT |
                                     XR_SPACE_LOCATION_ORIENTATION_TRACKED_BIT | XR_SPACE_LOCATION_POSITION_TRACKED_BIT;
    XrPosef eyePoses[2]{{{0, 0, 0, 1}, {-0.032f, 1.6f, 0}}, {{0, 0, 0, 1}, {0.032f, 1.6f, 0}}};
    XrFovf eyeFovs[2]{{-0.8f, 0.7f, 0.75f, -0.8f}, {-0.7f, 0.8f, 0.75f, -0.8f}};

    // xrEndFrame copies the submitted image of each quad layer and projection view.
    bool readBackImages = true;
    // Every this many frames (0: never), xrEndFrame compares the two eyes'
    // images of a projection layer and logs how many pixels differ: a test
    // in another process sees the stereo without the images kept.
    int compareEyesEvery = 0;
};

struct ImageCopy {
    int width = 0;
    int height = 0;
    uint32_t texture = 0;
    std::vector<uint8_t> rgba;  // bottom row first, as GL reads it
    // Pixel at column x, row y counted from the bottom.
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

struct ProjectionViewRecord {
    XrPosef pose{};
    XrFovf fov{};
    XrSwapchain swapchain = XR_NULL_HANDLE;
    XrRect2Di rect{};
    uint32_t arrayIndex = 0;
    ImageCopy image;
};

struct LayerRecord {
    XrStructureType type = XR_TYPE_UNKNOWN;
    XrSpace space = XR_NULL_HANDLE;
    XrCompositionLayerFlags flags = 0;
    // Quad layers.
    XrEyeVisibility eyeVisibility = XR_EYE_VISIBILITY_BOTH;
    XrSwapchain swapchain = XR_NULL_HANDLE;
    XrRect2Di rect{};
    XrPosef pose{};
    XrExtent2Df size{};
    ImageCopy image;
    // Projection layers.
    std::vector<ProjectionViewRecord> views;
};

struct FrameRecord {
    XrTime displayTime = 0;
    XrEnvironmentBlendMode blendMode = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
    std::vector<LayerRecord> layers;
};

struct SwapchainRecord {
    XrSwapchain handle = XR_NULL_HANDLE;
    XrSwapchainCreateInfo info{};  // next pointer cleared
    std::vector<uint32_t> textures;
    uint32_t nextImage = 0;
    std::deque<uint32_t> acquired;  // acquired and not yet released, oldest first
    bool waited = false;            // the oldest acquired image was waited for
    int lastReleased = -1;
    int acquireCount = 0;
    bool destroyed = false;
};

struct SpaceRecord {
    XrSpace handle = XR_NULL_HANDLE;
    XrReferenceSpaceType type = XR_REFERENCE_SPACE_TYPE_LOCAL;
    bool destroyed = false;
};

struct State {
    Scenario scenario;

    // What the application asked for.
    bool instanceAlive = false;
    std::string applicationName;
    std::string engineName;
    uint32_t applicationVersion = 0;
    uint32_t engineVersion = 0;
    XrVersion apiVersion = 0;
    std::vector<std::string> enabledExtensions;
    bool graphicsRequirementsAsked = false;
    bool sessionAlive = false;
    void* sessionGlxContext = nullptr;  // the context named by the session's binding
    void* sessionDisplay = nullptr;
    std::vector<SwapchainRecord> swapchains;
    std::vector<SpaceRecord> spaces;

    // The session as the runtime runs it.
    XrSessionState sessionState = XR_SESSION_STATE_UNKNOWN;
    bool sessionRunning = false;
    int beginSessionCount = 0;
    int endSessionCount = 0;
    bool frameWaited = false;
    bool frameBegun = false;
    XrTime lastDisplayTime = 0;
    std::deque<XrEventDataBuffer> events;

    // What happened.
    std::vector<std::string> calls;        // every function called, in order
    std::vector<std::string> orderErrors;  // calls rejected for being out of order or invalid
    std::vector<FrameRecord> frames;       // one per successful xrEndFrame
    std::vector<XrTime> waitedDisplayTimes;  // one per successful xrWaitFrame

    XrSession session = XR_NULL_HANDLE;
    // The scenario file of a whole-program run (VFXRT_SCENARIO) was applied.
    bool scenarioFileRead = false;

    // Restores the defaults and forgets everything recorded.
    void reset() { *this = State{}; }

    // Queues a session state change event (and takes the state).
    void changeState(XrSessionState state)
    {
        sessionState = state;
        XrEventDataBuffer buffer{};
        XrEventDataSessionStateChanged changed{};
        changed.type = XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED;
        changed.session = session;
        changed.state = state;
        changed.time = lastDisplayTime;
        static_assert(sizeof changed <= sizeof buffer);
        __builtin_memcpy(&buffer, &changed, sizeof changed);
        events.push_back(buffer);
    }

    // How many times `name` was called.
    int callCount(const std::string& name) const
    {
        int count = 0;
        for (const std::string& call : calls)
            count += call == name ? 1 : 0;
        return count;
    }

    const SwapchainRecord* swapchain(XrSwapchain handle) const
    {
        for (const SwapchainRecord& record : swapchains) {
            if (record.handle == handle)
                return &record;
        }
        return nullptr;
    }
};

} // namespace vfxrt

// Exported by the runtime library: its one state object.
extern "C" vfxrt::State* vfxrtState();
