// glWindowPos2i (GL 1.4, its prototype declared for every test file by the
// build) draws test patterns at window coordinates.
#include <gtest/gtest.h>

#include "input/InputDevices.h"
#include "display/StereoEyeView.h"
#include "engine/Timer.h"
#include "vr/VRPoseMath.h"
#include "vr/VRScreen.h"
#include "vr/VRTimer.h"
#include "platform/GlProcLookup.h"
#include "support/GlWindow.h"
#include "support/OutputCapture.h"
#include "support/ScopedEnv.h"
#include "support/XrTestRuntime.h"

#include <imgui.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace vftest;

namespace {

// OpenXR times are in nanoseconds, so this is one millisecond; display times in the timer test are
// written as multiples of it, for example 5000 * ms for five seconds.
constexpr XrTime ms = 1000000;
// The exact line a failed initOpenXR prints before the window carries on as the flat screen. Tests
// compare the whole captured output, so this text and its newline must match byte for byte.
const std::string fallback = "[OpenXR] initOpenXR() a échoué, fallback vers HXScreen.\n";

// A VR screen over the test runtime, in a 320x240 window.
class VRScreenTest : public ::testing::Test {
protected:
    // Runs before each test. The last setenv argument of 0 keeps any SDL_AUDIODRIVER the caller
    // already set, and only fills in the dummy driver otherwise.
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // Stops the test at once if the runtime under test could not be prepared, showing its own
        // error text, since every test here talks to it.
        ASSERT_TRUE(runtime.ok()) << runtime.error();
    }

    // Opens the screen and expects OpenXR to have started. Callers wrap it in
    // ASSERT_NO_FATAL_FAILURE: a screen without a session stops the test here
    // rather than failing every check after it.
    void open(int w = 320, int h = 240)
    {
        // A fatal failure inside openWithoutXr returns only from that helper, so it is re-asserted
        // here to stop open too.
        ASSERT_NO_FATAL_FAILURE(openWithoutXr(w, h));
        // The extra message shows the start-up output and both GL contexts, so a session that
        // failed to start can be told apart from a context that was not current.
        ASSERT_NE(screen.session(), XR_NULL_HANDLE)
            << output << "SDL's current context " << SDL_GL_GetCurrentContext() << ", the screen's "
            << screen.glContext() << ", GL_VERSION " << reinterpret_cast<const char*>(glGetString(GL_VERSION));
    }

    // For tests that expect OpenXR to fail: it only requires a GL context, and leaves judging the
    // session to the caller.
    void openWithoutXr(int w = 320, int h = 240)
    {
        // Capture starts before init so that every line start-up prints, including the shader line
        // and any OpenXR failure, ends up in output for the exact comparisons.
        OutputCapture capture;
        screen.init(w, h, true);
        capture.stop();
        output = capture.out();
        // Without a GL context neither the flat screen nor the session can work, so the test stops
        // here with whatever init printed.
        ASSERT_NE(screen.glContext(), nullptr) << output;
        redirectOffScreen(screen.window());
        // Keep ImGui's settings file out of the test folder.
        ImGui::GetIO().IniFilename = nullptr;
    }

    // Drives one frame and returns what it printed. An empty string is how tests check that a
    // frame ran without reporting any OpenXR failure.
    std::string presentCapturing()
    {
        OutputCapture capture;
        screen.present();
        capture.stop();
        return capture.out();
    }

    // Shorthand for the state the runtime records: calls, frames, swapchains, spaces and order
    // errors.
    vfxrt::State& xr() { return runtime.state(); }
    // Reads the most recent submitted frame; callers first make sure at least one frame was
    // recorded, as back() needs a non-empty list.
    const vfxrt::FrameRecord& lastFrame() { return xr().frames.back(); }

    // Writes a pattern over the whole drawable in which neighbouring pixels differ.
    void drawPattern() const
    {
        // Each channel mixes x and y with different factors and is cut to a byte, so a one-pixel
        // shift in either direction changes the colour. For example, (0,0) gives (0,0,0) and (1,0)
        // gives (7,1,29). Tests recompute the same formula to find where a window pixel landed.
        const int w = screen.width();
        const int h = screen.height();
        // The size is formed in size_t so that w*h*4 is not computed in int.
        std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Rows are packed one after another. glDrawPixels at window position (0,0) puts
                // row y=0 at the bottom of the window, so y here counts in GL window coordinates.
                unsigned char* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = static_cast<unsigned char>(x * 7 + y * 3);
                p[1] = static_cast<unsigned char>(y * 13 + x);
                p[2] = static_cast<unsigned char>((x + y) * 29);
                p[3] = 255;
            }
        glViewport(0, 0, w, h);
        // The buffer has no row padding. This setting makes GL read it that way whatever alignment
        // earlier code left behind.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Sets the raster position directly in window coordinates, so the current matrices have no
        // effect on where the block lands.
        glWindowPos2i(0, 0);
        glDrawPixels(w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }

    // Runs one stereo frame the way the flight does, clearing eye i to colours[i].
    bool stereoFrame(const std::vector<std::array<float, 3>>& colours, std::vector<StereoEyeView>* views = nullptr)
    {
        // Returns false only when beginStereoFrame refuses. When it accepts but reports render as
        // false, no eye is drawn, yet the frame is still closed below.
        bool render = false;
        // This call decides both outcomes: its return value means a frame was begun, and render
        // says whether eyes should be drawn into it.
        if (!screen.beginStereoFrame(render))
            return false;
        if (render) {
            const Matrix world;
            for (int e = 0; e < screen.viewCount(); ++e) {
                StereoEyeView view;
                // An eye the screen refuses is skipped, not treated as an error. Near 0.1, far
                // 1000 and the 1.0 argument are the same values the stereo test uses to rebuild
                // the expected matrices.
                if (!screen.beginEye(e, world.e, 1.0f, 0.1f, 1000.0f, view))
                    continue;
                // Colours repeat by eye index, so a single colour paints both eyes and {red,
                // green} gives eye 0 red and eye 1 green.
                const auto& c = colours[static_cast<size_t>(e) % colours.size()];
                glClearColor(c[0], c[1], c[2], 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
                // Only eyes the screen accepted are recorded, so the size of views tells how many
                // eyes were begun.
                if (views)
                    views->push_back(view);
            }
        }
        // Called even when render was false, so a begun frame is always closed before present.
        screen.finishStereoViews();
        return true;
    }

    // The runtime is declared before the screen, so it is built first and destroyed last, and
    // outlives everything the screen does at teardown.
    XrTestRuntime runtime;
    VRScreen screen;
    // Holds what the last openWithoutXr printed.
    std::string output;
};

// Compares red, green and blue each within the tolerance and ignores alpha. The bytes become int
// before subtracting, so the difference can be negative. A tolerance of 0 demands an exact match.
bool near(const uint8_t* p, int r, int g, int b, int tolerance = 2)
{
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

// Null when the global timer is not a VRTimer; tests use this to check the screen installed its
// own timer.
VRTimer* vrTimer()
{
    return dynamic_cast<VRTimer*>(Timer::instance().get());
}

} // namespace

// ---- start-up ----

TEST_F(VRScreenTest, WithNoRuntimeTheFirstCallFailsAndTheWindowRunsOn)
{
    // With no runtime to load, the very first call of start-up fails, as the expected output below
    // shows.
    XrTestRuntime::useNoRuntime();
    ASSERT_NO_FATAL_FAILURE(openWithoutXr());
    EXPECT_EQ(output, "[HXScreen] post-process shader ready\n"
                      "[OpenXR] xrEnumerateInstanceExtensionProperties(count) failed: XR_<unknown> (-51)\n" +
                          fallback);
    EXPECT_EQ(screen.instance(), XR_NULL_HANDLE);
    // The VR timer is installed even though OpenXR never started.
    ASSERT_NE(vrTimer(), nullptr);
    EXPECT_EQ(screen.viewCount(), 0);
    // render starts as true so the check below proves that beginStereoFrame clears it.
    bool render = true;
    EXPECT_FALSE(screen.beginStereoFrame(render));
    EXPECT_FALSE(render);

    // Presents as the flat screen does.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The flat present prints nothing. The centre pixel must then show the green that was cleared,
    // so the picture reached the window.
    EXPECT_EQ(presentCapturing(), "");
    const Image shown = captureWindow(screen.window());
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(vftest::near(shown.at(160, 120), 0, 255, 0)) << describe(shown.at(160, 120));
}

// The wheel event is addressed to the screen's window. ImGui sees no wheel until InputDevices
// polls SDL, so the game's own polling must be what feeds the diagnostics.
TEST_F(VRScreenTest, TheDiagnosticsWindowGetsTheEventsTheGamePolls)
{
    ASSERT_NO_FATAL_FAILURE(open());
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = SDL_GetWindowID(screen.window());
    wheel.wheel.y = 1;
    ASSERT_EQ(SDL_PushEvent(&wheel), 1);
    EXPECT_EQ(ImGui::GetIO().MouseWheel, 0.0f);
    InputDevices::instance()->pollEvents();
    EXPECT_GT(ImGui::GetIO().MouseWheel, 0.0f);
}

TEST_F(VRScreenTest, ARuntimeWithoutTheGlExtensionGetsNoInstance)
{
    // Only a Vulkan extension is offered, so start-up stops before creating an instance.
    runtime.scenario().extensions = {"XR_KHR_vulkan_enable"};
    ASSERT_NO_FATAL_FAILURE(openWithoutXr());
    EXPECT_EQ(output, "[HXScreen] post-process shader ready\n"
                      "[OpenXR] Extension requise absente: XR_KHR_opengl_enable\n" +
                          fallback);
    EXPECT_EQ(xr().callCount("xrCreateInstance"), 0);
    EXPECT_EQ(screen.instance(), XR_NULL_HANDLE);
}

// Checks what the session was built with: identity strings, API version, the single enabled
// extension, and the window's own GL context.
TEST_F(VRScreenTest, StartsTheSessionWithTheWindowsGlxContext)
{
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(output, "[HXScreen] post-process shader ready\n");
    EXPECT_EQ(xr().applicationName, "Vtfl");
    EXPECT_EQ(xr().applicationVersion, 1u);
    EXPECT_EQ(xr().engineName, "libHelionyx");
    EXPECT_EQ(xr().engineVersion, 1u);
    EXPECT_EQ(xr().apiVersion, XR_MAKE_VERSION(1, 0, 31));
    EXPECT_EQ(xr().enabledExtensions, std::vector<std::string>{"XR_KHR_opengl_enable"});
    EXPECT_TRUE(xr().sessionAlive);
    EXPECT_EQ(xr().sessionGlxContext, screen.glContext());
    EXPECT_NE(screen.localSpace(), XR_NULL_HANDLE);
    EXPECT_NE(screen.viewSpace(), XR_NULL_HANDLE);
    EXPECT_EQ(screen.viewCount(), 2);
    EXPECT_TRUE(screen.framebuffersAvailable());
    // The events sent on creation were read: the session waits in READY.
    EXPECT_EQ(screen.sessionState(), XR_SESSION_STATE_READY);
    EXPECT_FALSE(screen.sessionRunning());
    // The chosen swapchain format for the default scenario's format list.
    EXPECT_EQ(screen.swapchainFormat(), 0x8C43);
    EXPECT_EQ(screen.blendMode(), XR_ENVIRONMENT_BLEND_MODE_OPAQUE);
    ASSERT_NE(vrTimer(), nullptr);
    // Already started: a second call answers at once.
    const int instances = xr().callCount("xrCreateInstance");
    EXPECT_TRUE(screen.initOpenXR());
    EXPECT_EQ(xr().callCount("xrCreateInstance"), instances);
}

TEST_F(VRScreenTest, SwapchainsFollowTheRecommendedViews)
{
    // Two views of different sizes. The cinema swapchain below takes the largest width and the
    // largest height among them, 1440 by 1600.
    runtime.scenario().views = {vfxrt::Scenario::view(1440, 1584, 2), vfxrt::Scenario::view(1440, 1600)};
    // RGBA8 is picked although RGBA16F comes first in the runtime's list.
    runtime.scenario().formats = {0x881A, 0x8058};  // RGBA16F, RGBA8
    // When only the additive blend mode is offered, it is the one used.
    runtime.scenario().blendModes = {XR_ENVIRONMENT_BLEND_MODE_ADDITIVE};
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(screen.swapchainFormat(), 0x8058);
    EXPECT_EQ(screen.blendMode(), XR_ENVIRONMENT_BLEND_MODE_ADDITIVE);
    // Swapchains are expected in creation order: cinema, eye 0, eye 1, panel. The cinema and panel
    // swapchains are also sampled; the eye swapchains are only colour attachments.
    ASSERT_EQ(xr().swapchains.size(), 4u);
    struct Expected {
        uint32_t width, height;
        XrSwapchainUsageFlags usage;
    };
    const XrSwapchainUsageFlags sampled = XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT | XR_SWAPCHAIN_USAGE_SAMPLED_BIT;
    const Expected expected[] = {{1440, 1600, sampled},
                                 {1440, 1584, XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT},
                                 {1440, 1600, XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT},
                                 {800, 600, sampled}};
    for (size_t i = 0; i < 4; ++i) {
        const XrSwapchainCreateInfo& info = xr().swapchains[i].info;
        EXPECT_EQ(info.width, expected[i].width) << i;
        EXPECT_EQ(info.height, expected[i].height) << i;
        EXPECT_EQ(info.usageFlags, expected[i].usage) << i;
        EXPECT_EQ(info.format, 0x8058) << i;
        // The sample count is 1 for every swapchain, including the view built with a third
        // argument.
        EXPECT_EQ(info.sampleCount, 1u) << i;
    }
    ASSERT_EQ(screen.cinemaTargets().size(), 1u);
    // Every image the runtime gave for the cinema swapchain is checked below.
    EXPECT_EQ(screen.cinemaTargets()[0].images.size(), 3u);
    ASSERT_EQ(screen.eyeTargets().size(), 2u);
    EXPECT_EQ(screen.eyeTargets()[1].height, 1600);
    EXPECT_EQ(screen.panelWidth(), 800);
    EXPECT_EQ(screen.panelHeight(), 600);

    // The cinema and panel images are set up for sampling without mipmaps.
    for (const XrSwapchainImageOpenGLKHR& image : screen.cinemaTargets()[0].images) {
        glBindTexture(GL_TEXTURE_2D, image.image);
        GLint minFilter = 0;
        GLint wrapS = 0;
        GLint maxLevel = -1;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
        EXPECT_EQ(minFilter, GL_LINEAR);
        EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE);
        EXPECT_EQ(maxLevel, 0);
    }
    // Unbinds so the texture checks leave no binding for later GL code.
    glBindTexture(GL_TEXTURE_2D, 0);
}

// A step of start-up that fails, with the line it prints. Each runs in a
// process of its own, as the loader keeps what it learnt of the runtime.
struct StartUpFailure {
    // The key in the scenario's failure map. The "xrGetInstanceProcAddr:name" form fails the
    // lookup of that one function only.
    const char* function;
    // How many calls succeed before the failing one. For xrEnumerateSwapchainImages, 0 and 1 are
    // the cinema count and list calls, 2 is eye 0's count call and 5 is eye 1's list call. For
    // xrCreateSwapchain, 2 is the third swapchain, which prints "stereo".
    int skip;
    XrResult result;
    // The exact text start-up prints for this failure, placed between the shader line and the
    // fallback line.
    const char* line;
};

// Each function-and-skip pair appears only once, so the generated test names below are distinct.
const StartUpFailure startUpFailures[] = {
    // The loader hides a runtime that cannot list its extensions: it answers
    // with its own only, so the GL extension is missing.
    {"xrEnumerateInstanceExtensionProperties", 0, XR_ERROR_RUNTIME_FAILURE,
     "[OpenXR] Extension requise absente: XR_KHR_opengl_enable\n"},
    {"xrCreateInstance", 0, XR_ERROR_INITIALIZATION_FAILED,
     "[OpenXR] xrCreateInstance failed: XR_ERROR_INITIALIZATION_FAILED (-6)\n"},
    {"xrGetInstanceProcAddr:xrGetOpenGLGraphicsRequirementsKHR", 0, XR_ERROR_FUNCTION_UNSUPPORTED,
     "[OpenXR] xrGetInstanceProcAddr(xrGetOpenGLGraphicsRequirementsKHR) failed: XR_ERROR_FUNCTION_UNSUPPORTED (-7)\n"
     "[OpenXR] xrGetOpenGLGraphicsRequirementsKHR indisponible.\n"},
    {"xrGetSystem", 0, XR_ERROR_FORM_FACTOR_UNAVAILABLE, "[OpenXR] xrGetSystem failed: XR_<unknown> (-35)\n"},
    {"xrGetOpenGLGraphicsRequirementsKHR", 0, XR_ERROR_RUNTIME_FAILURE,
     "[OpenXR] xrGetOpenGLGraphicsRequirementsKHR failed: XR_ERROR_RUNTIME_FAILURE (-2)\n"},
    {"xrCreateSession", 0, XR_ERROR_LIMIT_REACHED, "[OpenXR] xrCreateSession failed: XR_ERROR_LIMIT_REACHED (-10)\n"},
    {"xrCreateReferenceSpace", 0, XR_ERROR_OUT_OF_MEMORY,
     "[OpenXR] xrCreateReferenceSpace failed: XR_ERROR_OUT_OF_MEMORY (-3)\n"},
    {"xrEnumerateViewConfigurationViews", 0, XR_ERROR_RUNTIME_FAILURE,
     "[OpenXR] xrEnumerateViewConfigurationViews(count) failed: XR_ERROR_RUNTIME_FAILURE (-2)\n"},
    {"xrEnumerateViewConfigurationViews", 1, XR_ERROR_SIZE_INSUFFICIENT,
     "[OpenXR] xrEnumerateViewConfigurationViews(list) failed: XR_ERROR_SIZE_INSUFFICIENT (-11)\n"},
    {"xrEnumerateSwapchainFormats", 0, XR_ERROR_SESSION_LOST,
     "[OpenXR] xrEnumerateSwapchainFormats(count) failed: XR_ERROR_SESSION_LOST (-17)\n"},
    {"xrEnumerateSwapchainFormats", 1, XR_ERROR_SESSION_LOST,
     "[OpenXR] xrEnumerateSwapchainFormats(list) failed: XR_ERROR_SESSION_LOST (-17)\n"},
    {"xrCreateSwapchain", 0, XR_ERROR_LIMIT_REACHED,
     "[OpenXR] xrCreateSwapchain failed: XR_ERROR_LIMIT_REACHED (-10)\n"},
    {"xrEnumerateSwapchainImages", 0, XR_ERROR_HANDLE_INVALID,
     "[OpenXR] xrEnumerateSwapchainImages(count) failed: XR_ERROR_HANDLE_INVALID (-12)\n"},
    {"xrEnumerateSwapchainImages", 1, XR_ERROR_HANDLE_INVALID,
     "[OpenXR] xrEnumerateSwapchainImages(list) failed: XR_ERROR_HANDLE_INVALID (-12)\n"},
    {"xrCreateSwapchain", 2, XR_ERROR_LIMIT_REACHED,
     "[OpenXR] xrCreateSwapchain(stereo) failed: XR_ERROR_LIMIT_REACHED (-10)\n"},
    {"xrEnumerateSwapchainImages", 2, XR_ERROR_RUNTIME_FAILURE,
     "[OpenXR] xrEnumerateSwapchainImages(stereo,count) failed: XR_ERROR_RUNTIME_FAILURE (-2)\n"},
    {"xrEnumerateSwapchainImages", 5, XR_ERROR_RUNTIME_FAILURE,
     "[OpenXR] xrEnumerateSwapchainImages(stereo,list) failed: XR_ERROR_RUNTIME_FAILURE (-2)\n"},
};

// gtest calls this to name a parameter in failure messages, showing "function after skip".
void PrintTo(const StartUpFailure& failure, std::ostream* os)
{
    *os << failure.function << " after " << failure.skip;
}

class VRScreenStartUpFailure : public VRScreenTest, public ::testing::WithParamInterface<StartUpFailure> {};

TEST_P(VRScreenStartUpFailure, ReportsTheCallFallsBackAndLeavesNothingBehind)
{
    const StartUpFailure& c = GetParam();
    // The third field is -1 here. Later tests use 1 for failures after which the same call
    // succeeds, as xrBeginSession does on its retry.
    runtime.scenario().failures[c.function] = {c.result, c.skip, -1};
    ASSERT_NO_FATAL_FAILURE(openWithoutXr());
    // The whole output must be exactly these three parts, so no step after the failing one printed
    // anything.
    EXPECT_EQ(output, std::string("[HXScreen] post-process shader ready\n") + c.line + fallback);
    // Called again, it does not claim success.
    OutputCapture capture;
    EXPECT_FALSE(screen.initOpenXR());
    capture.stop();
    // Shutting down first means anything still alive in the checks below was leaked, not just left
    // for later.
    screen.shutdownOpenXR();
    // Whatever was made before the failing step was released.
    EXPECT_FALSE(xr().instanceAlive);
    EXPECT_FALSE(xr().sessionAlive);
    for (const auto& s : xr().swapchains)
        EXPECT_TRUE(s.destroyed);
    for (const auto& s : xr().spaces)
        EXPECT_TRUE(s.destroyed);
    // The runtime lists calls made in an order OpenXR does not allow; none are expected.
    EXPECT_EQ(xr().orderErrors, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Steps, VRScreenStartUpFailure, ::testing::ValuesIn(startUpFailures),
                         [](const ::testing::TestParamInfo<StartUpFailure>& info) {
                             // For example,
                             // "xrGetInstanceProcAddr:xrGetOpenGLGraphicsRequirementsKHR" with
                             // skip 0 becomes
                             // "xrGetInstanceProcAddr_xrGetOpenGLGraphicsRequirementsKHR_0",
                             // because gtest names take only letters, digits and underscores.
                             std::string name = std::string(info.param.function) + "_" + std::to_string(info.param.skip);
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST_F(VRScreenTest, NoCurrentGlContextFailsBeforeTheSession)
{
    // A working screen is opened only to get a window. Its OpenXR side is then shut down and the
    // runtime's records cleared, so only the new screen's calls are counted.
    ASSERT_NO_FATAL_FAILURE(open());
    screen.shutdownOpenXR();
    xr().reset();
    // Leaves no context current, which is the condition under test.
    SDL_GL_MakeCurrent(screen.window(), nullptr);
    VRScreen other;
    OutputCapture capture;
    EXPECT_FALSE(other.initOpenXR());
    capture.stop();
    // Makes the screen's context current again so later GL work and teardown have one.
    SDL_GL_MakeCurrent(screen.window(), screen.glContext());
    EXPECT_EQ(capture.out(), "[OpenXR] Contexte OpenGL GLX introuvable (contexte/display nuls).\n");
    // The check happens before any session is requested.
    EXPECT_EQ(xr().callCount("xrCreateSession"), 0);
}

// SDL makes its X11 context through EGL when the environment forces it; the
// runtime's Xlib binding could not name that context, so the VR screen asks
// SDL for GLX whatever the environment says.
TEST_F(VRScreenTest, AForcedEglInTheEnvironmentStillGetsAGlxContext)
{
    // With EGL forced for SDL's X11 video, the session must still be handed the screen's own
    // context.
    const ScopedEnv forceEgl("SDL_VIDEO_X11_FORCE_EGL", "1");
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(output, "[HXScreen] post-process shader ready\n");
    EXPECT_EQ(xr().sessionGlxContext, screen.glContext());
}

// An EGL context (here from SDL's off-screen driver, asked for by name) is
// one the session cannot share: no session is started on it, and the window
// runs on as the flat screen.
TEST_F(VRScreenTest, AnEglContextStartsNoSessionAndTheWindowRunsOn)
{
    SDL_Quit();  // SDL chooses its video driver afresh
    // The off-screen driver gives an EGL context, which is refused before xrCreateSession.
    const ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    ASSERT_NO_FATAL_FAILURE(openWithoutXr());
    EXPECT_EQ(output, "[HXScreen] post-process shader ready\n"
                      "[OpenXR] Contexte OpenGL EGL, pas GLX : la session OpenXR ne peut pas le partager.\n" +
                          fallback);
    EXPECT_EQ(xr().callCount("xrCreateSession"), 0);
    EXPECT_EQ(screen.session(), XR_NULL_HANDLE);
    EXPECT_EQ(screen.viewCount(), 0);
    bool render = true;
    EXPECT_FALSE(screen.beginStereoFrame(render));
    EXPECT_FALSE(render);
    // The flat present prints nothing and sends no frame to the runtime.
    EXPECT_EQ(presentCapturing(), "");
    EXPECT_TRUE(xr().frames.empty());
    // The instance created before the context check is released on shutdown, in a valid order.
    screen.shutdownOpenXR();
    EXPECT_FALSE(xr().instanceAlive);
    EXPECT_EQ(xr().orderErrors, std::vector<std::string>{});
}

TEST_F(VRScreenTest, WithoutFramebufferObjectsStereoIsOff)
{
    // Reports only glRenderbufferStorageEXT as missing and resolves every other name through SDL,
    // so the framebuffer-object check fails while the rest of GL works.
    GlProcLookup::setLookup([](const char* name) -> void* {
        return std::strcmp(name, "glRenderbufferStorageEXT") == 0 ? nullptr : SDL_GL_GetProcAddress(name);
    });
    ASSERT_NO_FATAL_FAILURE(open());
    // An empty function restores normal lookup before anything else runs.
    GlProcLookup::setLookup({});
    // Searched for anywhere in the output rather than compared whole, since start-up prints other
    // lines too.
    EXPECT_NE(output.find("[OpenXR] FBO OpenGL (EXT) indisponible. Mode stéréo désactivé.\n"), std::string::npos)
        << output;
    // No fallback line: OpenXR start-up still succeeds, only stereo is off.
    EXPECT_EQ(output.find(fallback), std::string::npos);
    EXPECT_FALSE(screen.framebuffersAvailable());
    EXPECT_EQ(screen.viewCount(), 0);
    bool render = true;
    EXPECT_FALSE(screen.beginStereoFrame(render));
    EXPECT_FALSE(render);
    EXPECT_EQ(screen.stereoRequested(), 0);
    // Cinema frames still go to the headset.
    presentCapturing();
    // One frame with a single layer, the cinema quad.
    ASSERT_EQ(xr().frames.size(), 1u);
    EXPECT_EQ(lastFrame().layers.size(), 1u);
}

TEST_F(VRScreenTest, AMissingViewSpaceKeepsTheDefaultPoses)
{
    // The first reference space, LOCAL, is created. The second, VIEW, fails once, as the printed
    // "(VIEW)" confirms.
    runtime.scenario().failures["xrCreateReferenceSpace"] = {XR_ERROR_RUNTIME_FAILURE, 1, 1};
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(output, "[HXScreen] post-process shader ready\n"
                      "[OpenXR] xrCreateReferenceSpace(VIEW) failed: XR_ERROR_RUNTIME_FAILURE (-2)\n");
    EXPECT_EQ(screen.viewSpace(), XR_NULL_HANDLE);
    presentCapturing();
    ASSERT_EQ(xr().frames.size(), 1u);
    ASSERT_EQ(lastFrame().layers.size(), 1u);
    const XrPosef& pose = lastFrame().layers[0].pose;
    // With no view space to locate the head, the quad keeps its default pose, 1.2 m ahead with
    // identity orientation, instead of the 2 m placement seen when the head is known.
    EXPECT_EQ(pose.position.z, -1.2f);
    EXPECT_EQ(pose.orientation.w, 1.0f);
    EXPECT_FALSE(screen.cinemaPoseValid());

    // Stereo frames have no panel: it is never placed.
    ASSERT_TRUE(stereoFrame({{1, 0, 0}}));
    presentCapturing();
    ASSERT_EQ(lastFrame().layers.size(), 1u);
    EXPECT_EQ(lastFrame().layers[0].type, XR_TYPE_COMPOSITION_LAYER_PROJECTION);
    // Without a view space, xrLocateSpace is never called, neither for the cinema quad nor for the
    // panel.
    EXPECT_EQ(xr().callCount("xrLocateSpace"), 0);
}

TEST_F(VRScreenTest, AFailedPanelLeavesStartUpSuccessful)
{
    // The fourth xrCreateSwapchain call, the panel ("imgui"), fails. Start-up still succeeds, and
    // stereo frames carry only the projection layer.
    runtime.scenario().failures["xrCreateSwapchain"] = {XR_ERROR_LIMIT_REACHED, 3, 1};
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(output, "[HXScreen] post-process shader ready\n"
                      "[OpenXR] xrCreateSwapchain(imgui) failed: XR_ERROR_LIMIT_REACHED (-10)\n");
    EXPECT_EQ(screen.panelSwapchain(), XR_NULL_HANDLE);
    ASSERT_TRUE(stereoFrame({{1, 0, 0}}));
    presentCapturing();
    ASSERT_EQ(lastFrame().layers.size(), 1u);
    EXPECT_EQ(lastFrame().layers[0].type, XR_TYPE_COMPOSITION_LAYER_PROJECTION);
}

TEST_F(VRScreenTest, AFailedBlendModeListKeepsOpaque)
{
    runtime.scenario().blendModes = {XR_ENVIRONMENT_BLEND_MODE_ADDITIVE};
    // The count call succeeds and the list call fails, so the additive mode offered is never read
    // and opaque stays.
    runtime.scenario().failures["xrEnumerateEnvironmentBlendModes"] = {XR_ERROR_RUNTIME_FAILURE, 1, 1};
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(output, "[HXScreen] post-process shader ready\n"
                      "[OpenXR] xrEnumerateEnvironmentBlendModes(list) failed: XR_ERROR_RUNTIME_FAILURE (-2)\n");
    EXPECT_EQ(screen.blendMode(), XR_ENVIRONMENT_BLEND_MODE_OPAQUE);
}

// ---- session ----

TEST_F(VRScreenTest, ReadyBeginsTheSessionAndAFailedBeginIsRetried)
{
    // xrBeginSession fails on its first call only. The first present reports it and submits no
    // frame; the next present retries.
    runtime.scenario().failures["xrBeginSession"] = {XR_ERROR_RUNTIME_FAILURE, 0, 1};
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(presentCapturing(), "[OpenXR] xrBeginSession failed: XR_ERROR_RUNTIME_FAILURE (-2)\n");
    EXPECT_FALSE(screen.sessionRunning());
    EXPECT_TRUE(xr().frames.empty());

    EXPECT_EQ(presentCapturing(), "");
    EXPECT_TRUE(screen.sessionRunning());
    EXPECT_EQ(xr().beginSessionCount, 1);
    EXPECT_EQ(xr().frames.size(), 1u);
    // The runtime's later states are kept and change nothing.
    presentCapturing();
    EXPECT_EQ(screen.sessionState(), XR_SESSION_STATE_FOCUSED);
    EXPECT_EQ(xr().beginSessionCount, 1);
    EXPECT_EQ(xr().frames.size(), 2u);
}

TEST_F(VRScreenTest, StoppingEndsTheSessionAndReadyBeginsItAgain)
{
    ASSERT_NO_FATAL_FAILURE(open());
    presentCapturing();
    ASSERT_TRUE(screen.sessionRunning());
    // The STOPPING event is read on the next present, which ends the session quietly and submits
    // nothing.
    xr().changeState(XR_SESSION_STATE_STOPPING);
    EXPECT_EQ(presentCapturing(), "");
    EXPECT_FALSE(screen.sessionRunning());
    EXPECT_EQ(xr().endSessionCount, 1);
    EXPECT_EQ(xr().frames.size(), 1u);
    // Not running: no headset frames, no stereo frame.
    presentCapturing();
    EXPECT_EQ(xr().frames.size(), 1u);
    bool render = true;
    EXPECT_FALSE(screen.beginStereoFrame(render));

    // READY after a stop begins the session a second time, and frames resume, one per present.
    xr().changeState(XR_SESSION_STATE_READY);
    presentCapturing();
    EXPECT_TRUE(screen.sessionRunning());
    EXPECT_EQ(xr().beginSessionCount, 2);
    EXPECT_EQ(xr().frames.size(), 2u);
    EXPECT_EQ(xr().orderErrors, std::vector<std::string>{});
}

TEST_F(VRScreenTest, AStereoFrameCutOffByTheSessionEndIsNotEndedInTheNextSession)
{
    ASSERT_NO_FATAL_FAILURE(open());
    presentCapturing();
    // The stereo frame is begun and its eyes drawn, but STOPPING arrives before the present that
    // would end it.
    ASSERT_TRUE(stereoFrame({{1, 0, 0}}));
    ASSERT_TRUE(screen.frameBegun());
    xr().changeState(XR_SESSION_STATE_STOPPING);
    presentCapturing();
    // All three flags are dropped, so the old frame is not ended in the new session.
    EXPECT_FALSE(screen.frameBegun());
    EXPECT_FALSE(screen.shouldRender());
    EXPECT_FALSE(screen.projectionReady());
    // Frame count before the restart, to check that exactly one frame follows it.
    const size_t frames = xr().frames.size();

    xr().changeState(XR_SESSION_STATE_READY);
    EXPECT_EQ(presentCapturing(), "");
    // The restarted session gets a cinema frame of its own, waited and begun.
    ASSERT_EQ(xr().frames.size(), frames + 1);
    ASSERT_EQ(lastFrame().layers.size(), 1u);
    EXPECT_EQ(lastFrame().layers[0].type, XR_TYPE_COMPOSITION_LAYER_QUAD);
    EXPECT_EQ(xr().orderErrors, std::vector<std::string>{});
}

// ---- cinema frames ----

TEST_F(VRScreenTest, CinemaFrameShowsTheWindowsCentreOnAQuadAheadOfTheHead)
{
    // The cinema image takes the larger width and the larger height, 100 by 200. The quad is 4 m
    // tall and 4 × 100/200 = 2 m wide.
    runtime.scenario().views = {vfxrt::Scenario::view(96, 200), vfxrt::Scenario::view(100, 180)};
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_EQ(screen.width(), 320);
    ASSERT_EQ(screen.height(), 240);
    drawPattern();
    presentCapturing();
    ASSERT_EQ(xr().frames.size(), 1u);
    const vfxrt::FrameRecord& frame = lastFrame();
    // The frame is ended with the display time its own wait returned.
    EXPECT_EQ(frame.displayTime, xr().waitedDisplayTimes.back());
    EXPECT_EQ(frame.blendMode, XR_ENVIRONMENT_BLEND_MODE_OPAQUE);
    ASSERT_EQ(frame.layers.size(), 1u);
    const vfxrt::LayerRecord& quad = frame.layers[0];
    EXPECT_EQ(quad.type, XR_TYPE_COMPOSITION_LAYER_QUAD);
    EXPECT_EQ(quad.space, screen.localSpace());
    EXPECT_EQ(quad.eyeVisibility, XR_EYE_VISIBILITY_BOTH);
    EXPECT_EQ(quad.swapchain, screen.cinemaTargets()[0].swapchain);
    EXPECT_EQ(quad.rect.offset.x, 0);
    EXPECT_EQ(quad.rect.offset.y, 0);
    EXPECT_EQ(quad.rect.extent.width, 100);
    EXPECT_EQ(quad.rect.extent.height, 200);
    EXPECT_FLOAT_EQ(quad.size.width, 4.0f * 100.0f / 200.0f);
    EXPECT_FLOAT_EQ(quad.size.height, 4.0f);
    // The head is level at (0, 1.6, 0): the quad stands 2 m ahead.
    EXPECT_NEAR(quad.pose.position.x, 0.0f, 1e-6f);
    EXPECT_NEAR(quad.pose.position.y, 1.6f, 1e-6f);
    EXPECT_NEAR(quad.pose.position.z, -2.0f, 1e-6f);
    EXPECT_TRUE(screen.cinemaPoseValid());

    // A 100x200 image takes the 100x200 centre of the 320x240 window, from
    // (110, 20), into its own (0, 0).
    ASSERT_EQ(quad.image.width, 100);
    ASSERT_EQ(quad.image.height, 200);
    int mismatches = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 100; ++x) {
            const int wx = x + 110;
            const int wy = y + 20;
            // The & 255 reproduces the byte truncation in drawPattern, and a tolerance of 0
            // requires the copied pixel to be unchanged.
            if (!near(quad.image.at(x, y), (wx * 7 + wy * 3) & 255, (wy * 13 + wx) & 255, ((wx + wy) * 29) & 255, 0))
                ++mismatches;
        }
    EXPECT_EQ(mismatches, 0);
    // The diagnostics window is drawn on the desktop.
    EXPECT_EQ(ImGui::GetFrameCount(), 1);
    EXPECT_EQ(xr().orderErrors, std::vector<std::string>{});
}

TEST_F(VRScreenTest, ASmallerWindowGoesToTheImagesCentre)
{
    // The 400 by 300 image is larger than the 320 by 240 window, so the window sits at
    // ((400-320)/2, (300-240)/2) = (40, 30).
    runtime.scenario().views = {vfxrt::Scenario::view(400, 300), vfxrt::Scenario::view(400, 300)};
    runtime.scenario().formats = {0x8058};
    ASSERT_NO_FATAL_FAILURE(open());
    drawPattern();
    presentCapturing();
    const vfxrt::ImageCopy& image = lastFrame().layers.at(0).image;
    ASSERT_EQ(image.width, 400);
    // The window's (0, 0) lands on (40, 30) and its last pixel on (359, 269).
    EXPECT_TRUE(near(image.at(40, 30), 0, 0, 0, 0));
    // Window pixel (1,0) lands on (41,30) and keeps the pattern's (7,1,29).
    EXPECT_TRUE(near(image.at(41, 30), 7, 1, 29, 0));
    EXPECT_TRUE(near(image.at(359, 269), (319 * 7 + 239 * 3) & 255, (239 * 13 + 319) & 255, ((319 + 239) * 29) & 255, 0));
}

TEST_F(VRScreenTest, ShouldRenderFalseEndsTheFrameWithNoLayersAndNoDiagnostics)
{
    // The first wait says render and the second says not, so the second frame is ended empty.
    runtime.scenario().shouldRender = {true, false};
    ASSERT_NO_FATAL_FAILURE(open());
    presentCapturing();
    ASSERT_EQ(xr().frames.size(), 1u);
    EXPECT_EQ(lastFrame().layers.size(), 1u);
    const int imguiFrames = ImGui::GetFrameCount();
    const int acquires = xr().callCount("xrAcquireSwapchainImage");
    presentCapturing();
    ASSERT_EQ(xr().frames.size(), 2u);
    EXPECT_TRUE(lastFrame().layers.empty());
    // With render false, no diagnostics frame is drawn and no swapchain image is acquired.
    EXPECT_EQ(ImGui::GetFrameCount(), imguiFrames);
    EXPECT_EQ(xr().callCount("xrAcquireSwapchainImage"), acquires);
}

TEST_F(VRScreenTest, ResetCinemaPosePlacesTheQuadAheadOfTheHeadAgain)
{
    ASSERT_NO_FATAL_FAILURE(open());
    presentCapturing();
    // The head turns to face +x from elsewhere; the quad stays where it was.
    const float s = std::sin(-3.14159265f / 4);
    const float c = std::cos(-3.14159265f / 4);
    // The head moves to (1, 1.5, 0) facing +x.
    runtime.scenario().headPose = {{0.0f, s, 0.0f, c}, {1.0f, 1.5f, 0.0f}};
    presentCapturing();
    // Without a reset the quad keeps the pose placed on the first frame.
    EXPECT_NEAR(lastFrame().layers[0].pose.position.z, -2.0f, 1e-6f);
    screen.resetCinemaPose();
    presentCapturing();
    const XrPosef& pose = lastFrame().layers[0].pose;
    // After the reset the quad is placed 2 m ahead of the new head: (1+2, 1.5, 0) = (3, 1.5, 0).
    EXPECT_NEAR(pose.position.x, 3.0f, 1e-5f);
    EXPECT_NEAR(pose.position.y, 1.5f, 1e-5f);
    EXPECT_NEAR(pose.position.z, 0.0f, 1e-5f);
    // Absolute values are compared because q and -q give the same rotation.
    EXPECT_NEAR(std::abs(pose.orientation.y), std::abs(s), 1e-5f);
}

TEST_F(VRScreenTest, TheTimerFollowsTheDisplayTimes)
{
    const XrTime t0 = 5000 * ms;
    // The display times are spaced 20, 20, 50 and 0 ms apart. Frame i of the loop gets the i-th
    // time, with the stereo frame taking the third.
    runtime.scenario().displayTimes = {t0, t0 + 20 * ms, t0 + 40 * ms, t0 + 90 * ms, t0 + 90 * ms};
    ASSERT_NO_FATAL_FAILURE(open());
    VRTimer* timer = vrTimer();
    ASSERT_NE(timer, nullptr);
    const float period = 1.0f / 60.0f;
    // The first frame has no earlier time and gets 1/60 s. The 50 ms gap and the repeated time
    // also give 1/60 s rather than the measured gap, as these expected values show.
    const float expected[] = {period, 0.02f, 0.02f, period, period};
    for (size_t i = 0; i < 5; ++i) {
        if (i == 2) {
            // A stereo frame feeds the timer as well.
            ASSERT_TRUE(stereoFrame({{0, 0, 1}}));
        }
        presentCapturing();
        EXPECT_NEAR(timer->frameDelta(), expected[i], 1e-6f) << "frame " << i;
    }
    // The timer keeps the last display time it was given.
    EXPECT_EQ(timer->lastDisplayTime(), t0 + 90 * ms);
    EXPECT_EQ(timer->frameCount(), 4);
}

// ---- stereo frames ----

TEST_F(VRScreenTest, AStereoFrameSubmitsBothEyesAndThePanel)
{
    ASSERT_NO_FATAL_FAILURE(open());
    presentCapturing();  // begins the session
    std::vector<StereoEyeView> views;
    // Eye 0 is cleared red and eye 1 green, so each eye image can be told apart below.
    ASSERT_TRUE(stereoFrame({{1, 0, 0}, {0, 1, 0}}, &views));
    EXPECT_TRUE(screen.projectionReady());
    EXPECT_EQ(presentCapturing(), "");

    const vfxrt::Scenario& scenario = runtime.scenario();
    ASSERT_EQ(views.size(), 2u);
    for (size_t e = 0; e < 2; ++e) {
        SCOPED_TRACE(e);
        // 64 by 48 is the default scenario's view size.
        EXPECT_EQ(views[e].width, 64);
        EXPECT_EQ(views[e].height, 48);
        // The expected matrices are rebuilt from the scenario's eye field of view and pose, with
        // the same near, far and 1.0 values that stereoFrame passes.
        const Matrix projection = projectionFromFov(scenario.eyeFovs[e], 0.1f, 1000.0f);
        const Matrix view = eyeViewMatrix(Matrix(), scenario.eyePoses[e], 1.0f);
        for (int i = 0; i < 16; ++i) {
            EXPECT_FLOAT_EQ(views[e].projection[i], projection.e[i]) << i;
            EXPECT_FLOAT_EQ(views[e].view[i], view.e[i]) << i;
        }
    }

    const vfxrt::FrameRecord& frame = lastFrame();
    ASSERT_EQ(frame.layers.size(), 2u);
    const vfxrt::LayerRecord& projection = frame.layers[0];
    EXPECT_EQ(projection.type, XR_TYPE_COMPOSITION_LAYER_PROJECTION);
    EXPECT_EQ(projection.space, screen.localSpace());
    // The projection layer is submitted with no flags.
    EXPECT_EQ(projection.flags, 0u);
    ASSERT_EQ(projection.views.size(), 2u);
    const uint8_t colours[2][3] = {{255, 0, 0}, {0, 255, 0}};
    for (size_t e = 0; e < 2; ++e) {
        SCOPED_TRACE(e);
        const vfxrt::ProjectionViewRecord& v = projection.views[e];
        EXPECT_EQ(v.swapchain, screen.eyeTargets()[e].swapchain);
        EXPECT_EQ(v.rect.extent.width, 64);
        EXPECT_EQ(v.rect.extent.height, 48);
        EXPECT_EQ(v.arrayIndex, 0u);
        EXPECT_EQ(v.pose.position.x, scenario.eyePoses[e].position.x);
        EXPECT_EQ(v.fov.angleLeft, scenario.eyeFovs[e].angleLeft);
        ASSERT_EQ(v.image.width, 64);
        // The centre of each eye's image holds the colour that eye was cleared to, within one
        // step.
        EXPECT_TRUE(near(v.image.at(32, 24), colours[e][0], colours[e][1], colours[e][2], 1));
    }

    const vfxrt::LayerRecord& panel = frame.layers[1];
    EXPECT_EQ(panel.type, XR_TYPE_COMPOSITION_LAYER_QUAD);
    EXPECT_EQ(panel.swapchain, screen.panelSwapchain());
    EXPECT_EQ(panel.rect.extent.width, 800);
    EXPECT_EQ(panel.rect.extent.height, 600);
    // The panel is 0.5 m tall, and its width follows the 800 by 600 aspect: 0.5 × 800/600 ≈ 0.667
    // m.
    EXPECT_FLOAT_EQ(panel.size.width, 0.5f * 800.0f / 600.0f);
    EXPECT_FLOAT_EQ(panel.size.height, 0.5f);
    // Only y, z and the x component of orientation are compared with the pose placePanelPose gives
    // for the same head.
    const XrPosef placed = placePanelPose(scenario.headPose);
    EXPECT_FLOAT_EQ(panel.pose.position.y, placed.position.y);
    EXPECT_FLOAT_EQ(panel.pose.position.z, placed.position.z);
    EXPECT_FLOAT_EQ(panel.pose.orientation.x, placed.orientation.x);
    // ImGui drew the window over the panel's dark background.
    ASSERT_EQ(panel.image.width, 800);
    int lit = 0;
    // Every fourth pixel in each direction is sampled, 200 × 150 = 30000 samples. More than 100
    // with red above 60 shows ImGui drew something on the dark background.
    for (int y = 0; y < 600; y += 4)
        for (int x = 0; x < 800; x += 4)
            lit += panel.image.at(x, y)[0] > 60 ? 1 : 0;
    EXPECT_GT(lit, 100);

    // The desktop window shows eye 0.
    const Image shown = captureWindow(screen.window());
    ASSERT_FALSE(shown.empty());
    // The window mirrors eye 0, so its centre is red.
    EXPECT_TRUE(vftest::near(shown.at(160, 120), 255, 0, 0)) << describe(shown.at(160, 120));
    EXPECT_TRUE(screen.mirrorValid());
    EXPECT_EQ(xr().orderErrors, std::vector<std::string>{});
}

TEST_F(VRScreenTest, BeginEyeRejectsBadIndicesAndFramesNotBegun)
{
    ASSERT_NO_FATAL_FAILURE(open());
    presentCapturing();
    StereoEyeView view;
    // An impossible width shows whether a rejected beginEye wrote anything into view.
    view.width = -7;
    const Matrix world;
    EXPECT_FALSE(screen.beginEye(0, world.e, 1.0f, 0.1f, 100.0f, view));  // no frame begun
    bool render = false;
    ASSERT_TRUE(screen.beginStereoFrame(render));
    ASSERT_TRUE(render);
    // Asking again within the frame changes nothing.
    const int waits = xr().callCount("xrWaitFrame");
    // A second begin inside the same frame returns true without another xrWaitFrame.
    ASSERT_TRUE(screen.beginStereoFrame(render));
    EXPECT_EQ(xr().callCount("xrWaitFrame"), waits);
    // With two views, index 2 and index -1 are both out of range.
    EXPECT_FALSE(screen.beginEye(2, world.e, 1.0f, 0.1f, 100.0f, view));
    EXPECT_FALSE(screen.beginEye(-1, world.e, 1.0f, 0.1f, 100.0f, view));
    EXPECT_EQ(view.width, -7);
    // The only acquire so far is the cinema frame's, so rejected eyes acquired nothing.
    EXPECT_EQ(xr().callCount("xrAcquireSwapchainImage"), 1);  // the cinema frame's only
    // An eye may be begun before eye 0.
    EXPECT_TRUE(screen.beginEye(1, world.e, 1.0f, 0.1f, 100.0f, view));
    EXPECT_EQ(view.width, 64);
    EXPECT_TRUE(screen.beginEye(0, world.e, 1.0f, 0.1f, 100.0f, view));
    screen.finishStereoViews();
    presentCapturing();
    EXPECT_EQ(xr().orderErrors, std::vector<std::string>{});
}

TEST_F(VRScreenTest, ShouldRenderFalseInStereoDrawsNoEyes)
{
    // The stereo frame's wait says not to render, so render comes back false and no eye can be
    // begun.
    runtime.scenario().shouldRender = {true, false};
    ASSERT_NO_FATAL_FAILURE(open());
    presentCapturing();
    bool render = true;
    ASSERT_TRUE(screen.beginStereoFrame(render));
    EXPECT_FALSE(render);
    StereoEyeView view;
    const Matrix world;
    EXPECT_FALSE(screen.beginEye(0, world.e, 1.0f, 0.1f, 100.0f, view));
    screen.finishStereoViews();
    EXPECT_FALSE(screen.projectionReady());
    presentCapturing();
    // Only the panel quad is submitted, and no views were located for the frame.
    ASSERT_EQ(lastFrame().layers.size(), 1u);
    EXPECT_EQ(lastFrame().layers[0].type, XR_TYPE_COMPOSITION_LAYER_QUAD);
    EXPECT_EQ(lastFrame().layers[0].swapchain, screen.panelSwapchain());
    EXPECT_EQ(xr().callCount("xrLocateViews"), 0);
}

TEST_F(VRScreenTest, ClosedDiagnosticsSubmitNoPanel)
{
    ASSERT_NO_FATAL_FAILURE(open());
    presentCapturing();
    // The diagnostics are closed before the stereo frame, so it carries only the projection layer.
    screen.diagnostics().close();
    ASSERT_TRUE(stereoFrame({{1, 0, 0}}));
    presentCapturing();
    ASSERT_EQ(lastFrame().layers.size(), 1u);
    EXPECT_EQ(lastFrame().layers[0].type, XR_TYPE_COMPOSITION_LAYER_PROJECTION);
    const vfxrt::SwapchainRecord* panel = xr().swapchain(screen.panelSwapchain());
    ASSERT_NE(panel, nullptr);
    // The panel swapchain was never acquired, across either frame.
    EXPECT_EQ(panel->acquireCount, 0);
}

TEST_F(VRScreenTest, AFrameWithoutStereoAfterStereoIsACinemaFrame)
{
    ASSERT_NO_FATAL_FAILURE(open());
    presentCapturing();
    ASSERT_TRUE(stereoFrame({{1, 0, 0}}));
    // The first present ends the stereo frame. The second, with no stereo frame begun, is a cinema
    // frame again.
    presentCapturing();
    presentCapturing();
    ASSERT_EQ(lastFrame().layers.size(), 1u);
    EXPECT_EQ(lastFrame().layers[0].swapchain, screen.cinemaTargets()[0].swapchain);
    // The count stays at 1, the single stereo frame begun.
    EXPECT_EQ(screen.stereoRequested(), 1);
}

TEST_F(VRScreenTest, FailuresInFramesAreReportedAndTheDesktopStillPresents)
{
    ASSERT_NO_FATAL_FAILURE(open());
    presentCapturing();
    // One failed acquire: the frame is still ended, with no layers, and the failure is printed.
    xr().scenario.failures["xrAcquireSwapchainImage"] = {XR_ERROR_RUNTIME_FAILURE, 0, 1};
    EXPECT_EQ(presentCapturing(), "[OpenXR] xrAcquireSwapchainImage failed: XR_ERROR_RUNTIME_FAILURE (-2)\n");
    EXPECT_TRUE(lastFrame().layers.empty());

    // A failed wait means no frame is begun, so none is recorded.
    xr().scenario.failures["xrWaitFrame"] = {XR_ERROR_SESSION_LOST, 0, 1};
    const size_t frames = xr().frames.size();
    EXPECT_EQ(presentCapturing(), "[OpenXR] xrWaitFrame failed: XR_ERROR_SESSION_LOST (-17)\n");
    EXPECT_EQ(xr().frames.size(), frames);

    // In a stereo frame the failure is printed with "(stereo)" and render is cleared.
    xr().scenario.failures["xrWaitFrame"] = {XR_ERROR_SESSION_LOST, 0, 1};
    bool render = true;
    OutputCapture capture;
    EXPECT_FALSE(screen.beginStereoFrame(render));
    capture.stop();
    EXPECT_FALSE(render);
    EXPECT_EQ(capture.out(), "[OpenXR] xrWaitFrame(stereo) failed: XR_ERROR_SESSION_LOST (-17)\n");
    // The next present waits on its own, prints nothing and submits one frame, with no order
    // errors.
    EXPECT_EQ(presentCapturing(), "");
    EXPECT_EQ(xr().frames.size(), frames + 1);
    EXPECT_EQ(xr().orderErrors, std::vector<std::string>{});
}
