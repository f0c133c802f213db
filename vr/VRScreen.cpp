/*
 * Runs an OpenXR session over the desktop window's GL context in two modes. In stereo mode the
 * game renders each eye into its own swapchain through a framebuffer object. In cinema mode the
 * window's back buffer is copied into one swapchain image, which is shown as a quad in front of
 * the head. init creates the window, the VR timer and ImGui, then initOpenXR creates the instance,
 * session, spaces, views and swapchains in that order. Per frame the game calls beginStereoFrame,
 * beginEye for each view and finishStereoViews, then present, which either ends that stereo frame
 * or runs a whole cinema frame itself. A diagnostics window is drawn into a panel quad in stereo
 * mode and onto the desktop in cinema mode.
 */
#include "vr/VRScreen.h"

#include "input/InputDevices.h"
#include "display/StereoEyeView.h"
#include "engine/Timer.h"
#include "vr/VRCheckXr.h"
#include "vr/VRChoices.h"
#include "vr/VRPoseMath.h"
#include "vr/VRTimer.h"
#include "platform/GlProcLookup.h"
#include "platform/XrGraphicsBinding.h"

#include <imgui.h>
#include <imgui_impl_opengl2.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>

// The GL framebuffer-object entry points (EXT), process-wide and looked up
// once OpenXR starts; their own namespace keeps them clear of the driver's
// symbols of the same names.
namespace glfbo {
// Each pointer stays null until lookUpFramebufferFunctions fills it. Every call through them below
// sits behind a framebuffersAvailable_ check.
PFNGLGENFRAMEBUFFERSEXTPROC glGenFramebuffersEXT = nullptr;
PFNGLDELETEFRAMEBUFFERSEXTPROC glDeleteFramebuffersEXT = nullptr;
PFNGLBINDFRAMEBUFFEREXTPROC glBindFramebufferEXT = nullptr;
PFNGLFRAMEBUFFERTEXTURE2DEXTPROC glFramebufferTexture2DEXT = nullptr;
PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC glFramebufferRenderbufferEXT = nullptr;
PFNGLGENRENDERBUFFERSEXTPROC glGenRenderbuffersEXT = nullptr;
PFNGLDELETERENDERBUFFERSEXTPROC glDeleteRenderbuffersEXT = nullptr;
PFNGLBINDRENDERBUFFEREXTPROC glBindRenderbufferEXT = nullptr;
PFNGLRENDERBUFFERSTORAGEEXTPROC glRenderbufferStorageEXT = nullptr;
PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC glCheckFramebufferStatusEXT = nullptr;
} // namespace glfbo

using namespace glfbo;

namespace {

// The single view configuration used to enumerate views and blend modes, begin the session and
// locate views.
constexpr XrViewConfigurationType kStereo = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;

// Heights of the flat quads in metres.
constexpr float kCinemaHeight = 4.0f;
// With the 800x600 panel swapchain, quadWidth makes this 0.5 m high panel 0.667 m wide.
constexpr float kPanelHeight = 0.5f;

VRTimer* vrTimer()
{
    // Null when the process-wide timer is not a VRTimer; callers then skip the display-time
    // update.
    return dynamic_cast<VRTimer*>(Timer::instance().get());
}

bool headLocated(const XrSpaceLocation& location)
{
    // Both bits must be set. A location with only a valid orientation is rejected, so quad
    // placement waits for a later frame.
    const XrSpaceLocationFlags wanted = XR_SPACE_LOCATION_ORIENTATION_VALID_BIT | XR_SPACE_LOCATION_POSITION_VALID_BIT;
    return (location.locationFlags & wanted) == wanted;
}

// A renderbuffer of 24-bit depth, made on first use and given storage
// whenever the size it must match changes.
void prepareDepthBuffer(GLuint& buffer, int& storedWidth, int& storedHeight, int width, int height)
{
    // A name of 0 means none has been generated yet.
    if (buffer == 0)
        glGenRenderbuffersEXT(1, &buffer);
    // Storage is reallocated only when the requested size differs from the stored one. A stored
    // size of 0, as shutdown leaves it, forces allocation for any real size.
    if (storedWidth != width || storedHeight != height) {
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, buffer);
        glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, width, height);
        // Unbinding afterwards leaves no renderbuffer bound for other GL code.
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
        storedWidth = width;
        storedHeight = height;
    }
}

void attachTargets(GLuint framebuffer, GLuint texture, GLuint depthBuffer)
{
    // The framebuffer stays bound, so the drawing that follows goes into the texture.
    // finishStereoViews and renderImGuiToQuad restore the binding afterwards.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depthBuffer);
}

XrSwapchainImageOpenGLKHR emptyImage()
{
    XrSwapchainImageOpenGLKHR image{};
    // OpenXR checks the type of every element passed to image enumeration, so each copy carries
    // it.
    image.type = XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR;
    return image;
}

XrCompositionLayerQuad quadLayer(XrSpace space, XrSwapchain swapchain, int width, int height, const XrPosef& pose,
                                 float quadHeight)
{
    XrCompositionLayerQuad quad{};
    quad.type = XR_TYPE_COMPOSITION_LAYER_QUAD;
    quad.space = space;
    quad.eyeVisibility = XR_EYE_VISIBILITY_BOTH;
    quad.subImage.swapchain = swapchain;
    // The whole swapchain image is shown; the quad's width follows the image's aspect ratio.
    quad.subImage.imageRect = {{0, 0}, {width, height}};
    quad.subImage.imageArrayIndex = 0;
    quad.pose = pose;
    quad.size = {quadWidth(quadHeight, width, height), quadHeight};
    return quad;
}

bool acquireAndWait(XrSwapchain swapchain, uint32_t& index, const char* acquireName, const char* waitName)
{
    XrSwapchainImageAcquireInfo acquire{};
    acquire.type = XR_TYPE_SWAPCHAIN_IMAGE_ACQUIRE_INFO;
    // A failed acquire returns false and leaves nothing to release.
    if (!checkXr(xrAcquireSwapchainImage(swapchain, &acquire, &index), acquireName))
        return false;
    XrSwapchainImageWaitInfo wait{};
    wait.type = XR_TYPE_SWAPCHAIN_IMAGE_WAIT_INFO;
    // An infinite timeout blocks until the compositor has finished with the image.
    wait.timeout = XR_INFINITE_DURATION;
    // A failed wait still returns true: the image was acquired, so the caller must still release
    // it.
    checkXr(xrWaitSwapchainImage(swapchain, &wait), waitName);
    return true;
}

void releaseImage(XrSwapchain swapchain, const char* name)
{
    XrSwapchainImageReleaseInfo release{};
    release.type = XR_TYPE_SWAPCHAIN_IMAGE_RELEASE_INFO;
    checkXr(xrReleaseSwapchainImage(swapchain, &release), name);
}

bool endFrame(XrSession session, XrTime displayTime, XrEnvironmentBlendMode blendMode,
              const std::vector<const XrCompositionLayerBaseHeader*>& layers, const char* name)
{
    XrFrameEndInfo end{};
    end.type = XR_TYPE_FRAME_END_INFO;
    end.displayTime = displayTime;
    end.environmentBlendMode = blendMode;
    end.layerCount = static_cast<uint32_t>(layers.size());
    // With no layers the pointer is null; ending a frame with zero layers still completes the
    // frame cycle.
    end.layers = layers.empty() ? nullptr : layers.data();
    return checkXr(xrEndFrame(session, &end), name);
}

// Whether the context lists an extension by its exact name.
bool hasGlExtension(const char* name)
{
    // The extension string needs a current GL context; without one it is null and no extension is
    // reported.
    const auto* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (list == nullptr)
        return false;
    const size_t length = std::strlen(name);
    // strstr also matches inside longer names, so each hit is checked for a space or the string's
    // edge on both sides. Searching again from p + 1 finds any later occurrence.
    for (const char* p = std::strstr(list, name); p != nullptr; p = std::strstr(p + 1, name)) {
        const bool startsWord = p == list || p[-1] == ' ';
        const bool endsWord = p[length] == ' ' || p[length] == '\0';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

// The screen whose OpenXR objects are still alive, for the release at exit.
VRScreen* screenWithXr = nullptr;

// The OpenXR loader keeps its bookkeeping in objects of its own that are
// destroyed when the process exits, before a screen held in a process-wide
// holder is: such a screen must release its OpenXR objects first. Registered
// once the loader has made those objects, so that it runs before they go.
void releaseOpenXrAtExit()
{
    // The static flag registers the handler only once, however many times initOpenXR runs.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // shutdownOpenXR nulls every handle and zeroes the GL names, so running it here and again from
    // the destructor destroys nothing twice.
    std::atexit([] {
        if (screenWithXr != nullptr)
            screenWithXr->shutdownOpenXR();
    });
}

} // namespace

VRScreen::VRScreen()
{
    // Only the type is set now; finishStereoViews fills the rest each frame.
    projectionLayer_.type = XR_TYPE_COMPOSITION_LAYER_PROJECTION;
}

VRScreen::~VRScreen()
{
    // Cleared after shutdown so the exit handler can no longer reach this screen once it is
    // destroyed.
    shutdownOpenXR();
    if (screenWithXr == this)
        screenWithXr = nullptr;
}

void VRScreen::init(int width, int height, bool /*fullscreen*/)
{
    // The runtime shares the window's context through its Xlib binding, which
    // names a GLX context: SDL must not make an EGL one, whatever the
    // environment asks. (No effect where SDL does not use X11.)
    SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_FORCE_EGL, "0", SDL_HINT_OVERRIDE);
    // The headset shows the frame; the desktop window is only a mirror.
    HXScreen::init(width, height, false);
    // The timer is installed before OpenXR so that the present paths can find a VRTimer to feed
    // display times into.
    Timer::instance() = std::make_unique<VRTimer>();
    setUpImGui();
    // On failure, whatever start-up made stays until shutdown, and present still shows the window
    // through HXScreen::present.
    if (!initOpenXR()) {
        std::printf("[OpenXR] initOpenXR() a échoué, fallback vers HXScreen.\n");
        std::fflush(stdout);
    }
}

void VRScreen::setTitle(const std::string& text)
{
    // Only forwards to the desktop window's title.
    HXScreen::setTitle(text);
}

void VRScreen::setUpImGui()
{
    IMGUI_CHECKVERSION();
    // An existing ImGui context is reused rather than a second one made.
    if (ImGui::GetCurrentContext() == nullptr)
        ImGui::CreateContext();
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ImGui::StyleColorsDark();
    // The back-ends need the window and its context; without them the screen
    // has nothing to draw the window into.
    if (window_ == nullptr || glContext_ == nullptr)
        return;
    ImGui_ImplSDL2_InitForOpenGL(window_, glContext_);
    ImGui_ImplOpenGL2_Init();
    // This flag gates both the desktop diagnostics and the panel drawing.
    imguiReady_ = true;
    // The diagnostics window's mouse and keys come from the game's own pump.
    InputDevices::instance()->setEventListener([](const SDL_Event& event) { ImGui_ImplSDL2_ProcessEvent(&event); });
}

// ---- start-up ----

// The instance, once the runtime offers GL, with the GL requirements call looked up.
bool VRScreen::createXrInstance()
{
    // Two-call enumeration: first the count, then the list, with each element typed as OpenXR
    // requires.
    uint32_t extensionCount = 0;
    if (!checkXr(xrEnumerateInstanceExtensionProperties(nullptr, 0, &extensionCount, nullptr),
                 "xrEnumerateInstanceExtensionProperties(count)"))
        return false;
    std::vector<XrExtensionProperties> extensions(extensionCount);
    for (XrExtensionProperties& e : extensions)
        e.type = XR_TYPE_EXTENSION_PROPERTIES;
    if (!checkXr(xrEnumerateInstanceExtensionProperties(nullptr, extensionCount, &extensionCount, extensions.data()),
                 "xrEnumerateInstanceExtensionProperties(list)"))
        return false;
    // The second call can report fewer entries than the first; the vector is trimmed to what was
    // written.
    extensions.resize(std::min<size_t>(extensionCount, extensions.size()));
    const char* const required = XR_KHR_OPENGL_ENABLE_EXTENSION_NAME;
    const bool offered = std::any_of(extensions.begin(), extensions.end(), [&](const XrExtensionProperties& e) {
        // extensionName is a fixed-size array, so the comparison is bounded by its size.
        return std::strncmp(e.extensionName, required, XR_MAX_EXTENSION_NAME_SIZE) == 0;
    });
    if (!offered) {
        std::printf("[OpenXR] Extension requise absente: %s\n", required);
        std::fflush(stdout);
        return false;
    }

    XrInstanceCreateInfo createInfo{};
    createInfo.type = XR_TYPE_INSTANCE_CREATE_INFO;
    std::strcpy(createInfo.applicationInfo.applicationName, "Vtfl");
    createInfo.applicationInfo.applicationVersion = 1;
    std::strcpy(createInfo.applicationInfo.engineName, "libHelionyx");
    createInfo.applicationInfo.engineVersion = 1;
    createInfo.applicationInfo.apiVersion = XR_MAKE_VERSION(1, 0, 31);
    createInfo.enabledExtensionCount = 1;
    // Points at the single required name; enabledExtensionCount is 1.
    createInfo.enabledExtensionNames = &required;
    if (!checkXr(xrCreateInstance(&createInfo, &instance_), "xrCreateInstance")) {
        // A null handle makes the rest of the code treat the instance as absent and skips its
        // release at exit.
        instance_ = XR_NULL_HANDLE;
        return false;
    }

    PFN_xrVoidFunction function = nullptr;
    // The result is not used to decide anything; the null check on the function pointer below does
    // that.
    checkXr(xrGetInstanceProcAddr(instance_, "xrGetOpenGLGraphicsRequirementsKHR", &function),
            "xrGetInstanceProcAddr(xrGetOpenGLGraphicsRequirementsKHR)");
    getGraphicsRequirements_ = reinterpret_cast<PFN_xrGetOpenGLGraphicsRequirementsKHR>(function);
    if (getGraphicsRequirements_ == nullptr) {
        std::printf("[OpenXR] xrGetOpenGLGraphicsRequirementsKHR indisponible.\n");
        std::fflush(stdout);
        // The instance stays set here, so initOpenXR's guard still registers its release at exit.
        return false;
    }
    return true;
}

// The head-mounted system, its GL requirements, and the session over the window's context.
bool VRScreen::createXrSession()
{
    XrSystemGetInfo systemInfo{};
    systemInfo.type = XR_TYPE_SYSTEM_GET_INFO;
    systemInfo.formFactor = XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY;
    if (!checkXr(xrGetSystem(instance_, &systemInfo, &system_), "xrGetSystem"))
        return false;

    // The runtime's GL version range is not compared with the context: the
    // game needs GL 2.1, which every runtime's range starts below.
    XrGraphicsRequirementsOpenGLKHR requirements{};
    requirements.type = XR_TYPE_GRAPHICS_REQUIREMENTS_OPENGL_KHR;
    // OpenXR requires this query before xrCreateSession with a GL binding; its version range is
    // otherwise unused.
    if (!checkXr(getGraphicsRequirements_(instance_, system_, &requirements), "xrGetOpenGLGraphicsRequirementsKHR"))
        return false;

    // The session shares the window's context: make sure it is the one
    // current on this thread before handing it to the runtime.
    if (window_ != nullptr && glContext_ != nullptr && SDL_GL_GetCurrentContext() != glContext_)
        SDL_GL_MakeCurrent(window_, glContext_);
    // The binding must outlive xrCreateSession, because the session info's next chain points into
    // it.
    XrGraphicsBinding binding;
    if (!binding.captureCurrentContext()) {
        std::fputs(binding.failureMessage(), stdout);
        std::fflush(stdout);
        return false;
    }

    // Missing framebuffer objects do not stop the session. Cinema mode copies with
    // glCopyTexSubImage2D, while viewCount returns 0 and beginStereoFrame refuses.
    framebuffersAvailable_ = lookUpFramebufferFunctions();
    if (!framebuffersAvailable_) {
        std::printf("[OpenXR] FBO OpenGL (EXT) indisponible. Mode stéréo désactivé.\n");
        std::fflush(stdout);
    }

    XrSessionCreateInfo sessionInfo{};
    sessionInfo.type = XR_TYPE_SESSION_CREATE_INFO;
    sessionInfo.next = binding.sessionCreateNext();
    sessionInfo.systemId = system_;
    if (!checkXr(xrCreateSession(instance_, &sessionInfo, &session_), "xrCreateSession")) {
        session_ = XR_NULL_HANDLE;
        return false;
    }
    return true;
}

// The local space the frame is placed in, and the view space (optional).
bool VRScreen::createXrSpaces()
{
    XrReferenceSpaceCreateInfo spaceInfo{};
    spaceInfo.type = XR_TYPE_REFERENCE_SPACE_CREATE_INFO;
    spaceInfo.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_LOCAL;
    // Identity pose: each space's origin is the one the runtime defines for its type.
    spaceInfo.poseInReferenceSpace = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
    if (!checkXr(xrCreateReferenceSpace(session_, &spaceInfo, &localSpace_), "xrCreateReferenceSpace")) {
        localSpace_ = XR_NULL_HANDLE;
        return false;
    }
    spaceInfo.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_VIEW;
    // Failure is not fatal. locateHead then always returns false, and neither quad gets a
    // head-based pose.
    if (!checkXr(xrCreateReferenceSpace(session_, &spaceInfo, &viewSpace_), "xrCreateReferenceSpace(VIEW)"))
        viewSpace_ = XR_NULL_HANDLE;
    return true;
}

// The stereo views' configurations, and the blend mode chosen from what the system offers.
bool VRScreen::readXrViews()
{
    uint32_t viewCount = 0;
    if (!checkXr(xrEnumerateViewConfigurationViews(instance_, system_, kStereo, 0, &viewCount, nullptr),
                 "xrEnumerateViewConfigurationViews(count)"))
        return false;
    // Each element is typed before the list call, as OpenXR requires.
    viewConfigViews_.assign(viewCount, XrViewConfigurationView{});
    for (XrViewConfigurationView& v : viewConfigViews_)
        v.type = XR_TYPE_VIEW_CONFIGURATION_VIEW;
    if (!checkXr(xrEnumerateViewConfigurationViews(instance_, system_, kStereo, viewCount, &viewCount,
                                                   viewConfigViews_.data()),
                 "xrEnumerateViewConfigurationViews(list)")) {
        viewConfigViews_.clear();
        return false;
    }
    viewConfigViews_.resize(std::min<size_t>(viewCount, viewConfigViews_.size()));
    // One typed XrView per configuration view; xrLocateViews refills them each frame that should
    // render.
    views_.assign(viewConfigViews_.size(), XrView{});
    for (XrView& v : views_)
        v.type = XR_TYPE_VIEW;

    uint32_t blendCount = 0;
    // If either enumeration fails, blendMode_ keeps whatever it already holds.
    if (checkXr(xrEnumerateEnvironmentBlendModes(instance_, system_, kStereo, 0, &blendCount, nullptr),
                "xrEnumerateEnvironmentBlendModes(count)")) {
        std::vector<XrEnvironmentBlendMode> modes(blendCount);
        if (checkXr(xrEnumerateEnvironmentBlendModes(instance_, system_, kStereo, blendCount, &blendCount,
                                                     modes.data()),
                    "xrEnumerateEnvironmentBlendModes(list)")) {
            modes.resize(std::min<size_t>(blendCount, modes.size()));
            blendMode_ = chooseBlendMode(modes);
        }
    }
    return true;
}

// The swapchains: the cinema screen, one per eye, and the diagnostics panel (optional).
bool VRScreen::createXrSwapchains()
{
    uint32_t formatCount = 0;
    if (!checkXr(xrEnumerateSwapchainFormats(session_, 0, &formatCount, nullptr),
                 "xrEnumerateSwapchainFormats(count)"))
        return false;
    std::vector<int64_t> formats(formatCount);
    if (!checkXr(xrEnumerateSwapchainFormats(session_, formatCount, &formatCount, formats.data()),
                 "xrEnumerateSwapchainFormats(list)"))
        return false;
    formats.resize(std::min<size_t>(formatCount, formats.size()));
    // This one format is used by every swapchain that createSwapchain makes.
    swapchainFormat_ = chooseSwapchainFormat(formats);

    // The cinema and panel images are drawn into, by copy or through a framebuffer, and also
    // sampled by the compositor. Eye images only need to be colour attachments.
    const XrSwapchainUsageFlags sampledTarget =
        XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT | XR_SWAPCHAIN_USAGE_SAMPLED_BIT;
    cinemaTargets_.clear();
    if (!appendSwapchain(cinemaSwapchainSize(viewConfigViews_), sampledTarget, "xrCreateSwapchain",
                         "xrEnumerateSwapchainImages(count)", "xrEnumerateSwapchainImages(list)", cinemaTargets_))
        return false;
    // back() is the target just appended, because appendSwapchain pushes it whenever it returns
    // true.
    setImageParameters(cinemaTargets_.back().images);

    eyeTargets_.clear();
    // One swapchain per view. On a failure, the swapchains already made stay in eyeTargets_ for
    // shutdown to destroy.
    for (const XrViewConfigurationView& view : viewConfigViews_) {
        if (!appendSwapchain(eyeSwapchainSize(view), XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT,
                             "xrCreateSwapchain(stereo)", "xrEnumerateSwapchainImages(stereo,count)",
                             "xrEnumerateSwapchainImages(stereo,list)", eyeTargets_))
            return false;
    }

    SwapchainTarget panel;
    // Fixed 800x600 with one sample. Unlike the other swapchains, failing to make it does not stop
    // start-up.
    if (createSwapchain(800, 600, 1, sampledTarget, "xrCreateSwapchain(imgui)",
                        "xrEnumerateSwapchainImages(imgui,count)", "xrEnumerateSwapchainImages(imgui,list)", panel)) {
        setImageParameters(panel.images);
        panelSwapchain_ = panel.swapchain;
        panelWidth_ = panel.width;
        panelHeight_ = panel.height;
        panelImages_ = std::move(panel.images);
    } else if (panel.swapchain != XR_NULL_HANDLE) {
        // No panel after all: its half-made swapchain goes now.
        xrDestroySwapchain(panel.swapchain);
    }
    return true;
}

// The per-view state of the frame loop, sized for the views.
void VRScreen::prepareFrameState()
{
    const size_t n = views_.size();
    // Per-eye arrays indexed by eye number in beginEye and finishStereoViews, one entry per
    // located view.
    eyeImageIndices_.assign(n, 0);
    eyeAcquired_.assign(n, false);
    XrCompositionLayerProjectionView projectionView{};
    projectionView.type = XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW;
    // Every entry starts typed; finishStereoViews fills the pose, field of view and sub-image.
    projectionViews_.assign(n, projectionView);
}

bool VRScreen::initOpenXR()
{
    // A second call reports how the first one ended rather than success.
    if (instance_ != XR_NULL_HANDLE)
        return openXrReady_;
    // Whichever way start-up ends, what it made is released before the loader
    // goes at exit.
    struct ReleaseAtExit {
        VRScreen* screen;
        ~ReleaseAtExit()
        {
            // Registration depends only on an instance existing, whether or not the later steps
            // succeed.
            if (screen->instance_ != XR_NULL_HANDLE) {
                screenWithXr = screen;
                releaseOpenXrAtExit();
            }
        }
    } releaseAtExit{this};

    // Short-circuit order matters: each step uses handles made by the previous one, and the first
    // failure stops the chain.
    if (!createXrInstance() || !createXrSession() || !createXrSpaces() || !readXrViews() || !createXrSwapchains())
        return false;
    prepareFrameState();
    // Draining events now lets the first updateSession already see a READY state.
    pollXrEvents();
    openXrReady_ = true;
    return true;
}

bool VRScreen::lookUpFramebufferFunctions()
{
    // GLX hands out an address for any name, so the extension list decides
    // whether the entry points are real.
    const bool listed = hasGlExtension("GL_EXT_framebuffer_object");
    auto get = [](auto& function, const char* name) {
        // The address is cast to the exact pointer type of the variable being filled.
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(GlProcLookup::get(name));
        return function != nullptr;
    };
    bool all = true;
    // get runs before && all, so every lookup is made even after one fails; all still ends false.
    all = get(glGenFramebuffersEXT, "glGenFramebuffersEXT") && all;
    all = get(glDeleteFramebuffersEXT, "glDeleteFramebuffersEXT") && all;
    all = get(glBindFramebufferEXT, "glBindFramebufferEXT") && all;
    all = get(glFramebufferTexture2DEXT, "glFramebufferTexture2DEXT") && all;
    all = get(glFramebufferRenderbufferEXT, "glFramebufferRenderbufferEXT") && all;
    all = get(glGenRenderbuffersEXT, "glGenRenderbuffersEXT") && all;
    all = get(glDeleteRenderbuffersEXT, "glDeleteRenderbuffersEXT") && all;
    all = get(glBindRenderbufferEXT, "glBindRenderbufferEXT") && all;
    all = get(glRenderbufferStorageEXT, "glRenderbufferStorageEXT") && all;
    all = get(glCheckFramebufferStatusEXT, "glCheckFramebufferStatusEXT") && all;
    // Both the extension listing and all ten addresses are needed.
    return listed && all;
}

bool VRScreen::createSwapchain(int32_t width, int32_t height, uint32_t samples, XrSwapchainUsageFlags usage,
                               const char* createName, const char* countName, const char* listName,
                               SwapchainTarget& target)
{
    XrSwapchainCreateInfo info{};
    info.type = XR_TYPE_SWAPCHAIN_CREATE_INFO;
    info.usageFlags = usage;
    info.format = swapchainFormat_;
    info.sampleCount = samples;
    info.width = static_cast<uint32_t>(width);
    info.height = static_cast<uint32_t>(height);
    info.faceCount = 1;
    info.arraySize = 1;
    info.mipCount = 1;
    // After a failure the target holds either a null handle or one made before image enumeration
    // failed, which callers must destroy.
    target = SwapchainTarget{};
    if (!checkXr(xrCreateSwapchain(session_, &info, &target.swapchain), createName)) {
        target.swapchain = XR_NULL_HANDLE;
        return false;
    }
    target.width = width;
    target.height = height;
    uint32_t imageCount = 0;
    // Returns false with target.swapchain still set; appendSwapchain keeps it for shutdown, and
    // the panel path destroys it.
    if (!checkXr(xrEnumerateSwapchainImages(target.swapchain, 0, &imageCount, nullptr), countName))
        return false;
    target.images.assign(imageCount, emptyImage());
    if (!checkXr(xrEnumerateSwapchainImages(target.swapchain, imageCount, &imageCount,
                                            reinterpret_cast<XrSwapchainImageBaseHeader*>(target.images.data())),
                 listName)) {
        target.images.clear();
        return false;
    }
    // Trimmed to the number of images the runtime actually wrote.
    target.images.resize(std::min<size_t>(imageCount, target.images.size()));
    return true;
}

bool VRScreen::appendSwapchain(const SwapchainSize& size, XrSwapchainUsageFlags usage, const char* createName,
                               const char* countName, const char* listName, std::vector<SwapchainTarget>& targets)
{
    SwapchainTarget target;
    const bool made =
        createSwapchain(size.width, size.height, size.samples, usage, createName, countName, listName, target);
    // A swapchain made before the failing step is released by shutdown.
    if (made || target.swapchain != XR_NULL_HANDLE) targets.push_back(std::move(target));
    return made;
}

void VRScreen::setImageParameters(const std::vector<XrSwapchainImageOpenGLKHR>& images)
{
    GLint bound = 0;
    // The caller's texture binding is saved and restored at the end, so setting parameters leaves
    // it unchanged.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    for (const XrSwapchainImageOpenGLKHR& image : images) {
        if (image.image == 0)
            continue;
        glBindTexture(GL_TEXTURE_2D, image.image);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // One level only, matching mipCount 1 at creation, so the texture is complete without
        // mipmaps.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

// ---- session ----

void VRScreen::pollXrEvents()
{
    if (instance_ == XR_NULL_HANDLE)
        return;
    for (;;) {
        XrEventDataBuffer event{};
        event.type = XR_TYPE_EVENT_DATA_BUFFER;
        const XrResult result = xrPollEvent(instance_, &event);
        // XR_EVENT_UNAVAILABLE ends the drain normally; any other failure also stops it.
        if (result == XR_EVENT_UNAVAILABLE || !checkXr(result, "xrPollEvent"))
            break;
        if (event.type == XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED) {
            // The buffer's type field is overwritten with the event's own type, so the cast is
            // only made for a matching type.
            const auto& changed = reinterpret_cast<const XrEventDataSessionStateChanged&>(event);
            // Only session state changes are kept; other events are dropped.
            sessionState_ = changed.state;
        }
    }
}

void VRScreen::updateSession()
{
    if (session_ == XR_NULL_HANDLE)
        return;
    pollXrEvents();
    // The session is begun once READY has been seen; sessionRunning_ keeps it from being begun
    // twice.
    if (!sessionRunning_ && sessionState_ == XR_SESSION_STATE_READY) {
        XrSessionBeginInfo begin{};
        begin.type = XR_TYPE_SESSION_BEGIN_INFO;
        begin.primaryViewConfigurationType = kStereo;
        if (checkXr(xrBeginSession(session_, &begin), "xrBeginSession"))
            sessionRunning_ = true;
    }
    if (!sessionRunning_)
        return;
    // STOPPING requires xrEndSession. After that, the session waits for READY again before being
    // begun anew.
    if (sessionState_ == XR_SESSION_STATE_STOPPING) {
        checkXr(xrEndSession(session_), "xrEndSession");
        sessionRunning_ = false;
        // A frame begun in the ended session is gone with it; a restarted
        // session must not end it.
        clearFrameState();
    }
}

void VRScreen::clearFrameState()
{
    // Images are not released here: the ended session took them, so they are only forgotten.
    frameBegun_ = false;
    shouldRender_ = false;
    projectionReady_ = false;
    std::fill(eyeAcquired_.begin(), eyeAcquired_.end(), false);
}

void VRScreen::shutdownOpenXR()
{
    // The GL objects are deleted only when the functions exist; otherwise they were never made.
    if (framebuffersAvailable_) {
        if (panelFramebuffer_ != 0)
            glDeleteFramebuffersEXT(1, &panelFramebuffer_);
        if (panelDepthBuffer_ != 0)
            glDeleteRenderbuffersEXT(1, &panelDepthBuffer_);
        panelFramebuffer_ = 0;
        panelDepthBuffer_ = 0;
        panelDepthWidth_ = panelDepthHeight_ = 0;
    }
    // Swapchains go first, then spaces, then the session, and the instance last, so each child is
    // destroyed before its parent.
    if (panelSwapchain_ != XR_NULL_HANDLE) {
        xrDestroySwapchain(panelSwapchain_);
        panelSwapchain_ = XR_NULL_HANDLE;
    }
    if (framebuffersAvailable_) {
        if (eyeFramebuffer_ != 0)
            glDeleteFramebuffersEXT(1, &eyeFramebuffer_);
        if (eyeDepthBuffer_ != 0)
            glDeleteRenderbuffersEXT(1, &eyeDepthBuffer_);
        eyeFramebuffer_ = 0;
        eyeDepthBuffer_ = 0;
        eyeDepthWidth_ = eyeDepthHeight_ = 0;
    }
    for (SwapchainTarget& target : eyeTargets_) {
        if (target.swapchain != XR_NULL_HANDLE)
            xrDestroySwapchain(target.swapchain);
    }
    eyeTargets_.clear();
    for (SwapchainTarget& target : cinemaTargets_) {
        if (target.swapchain != XR_NULL_HANDLE)
            xrDestroySwapchain(target.swapchain);
    }
    cinemaTargets_.clear();
    if (viewSpace_ != XR_NULL_HANDLE)
        xrDestroySpace(viewSpace_);
    if (localSpace_ != XR_NULL_HANDLE)
        xrDestroySpace(localSpace_);
    if (session_ != XR_NULL_HANDLE)
        xrDestroySession(session_);
    if (instance_ != XR_NULL_HANDLE)
        xrDestroyInstance(instance_);
    viewSpace_ = localSpace_ = XR_NULL_HANDLE;
    session_ = XR_NULL_HANDLE;
    instance_ = XR_NULL_HANDLE;
    sessionRunning_ = false;
    // UNKNOWN keeps updateSession from beginning a session until a fresh READY arrives.
    sessionState_ = XR_SESSION_STATE_UNKNOWN;
    frameBegun_ = false;
    shouldRender_ = false;
    projectionReady_ = false;
    // With instance_ null as well, a later initOpenXR starts again from the beginning.
    openXrReady_ = false;
}

// ---- stereo frames ----

int VRScreen::viewCount()
{
    // Reporting 0 views tells the game not to attempt stereo rendering.
    return framebuffersAvailable_ ? static_cast<int>(views_.size()) : 0;
}

bool VRScreen::beginStereoFrame(bool& shouldRender)
{
    if (!framebuffersAvailable_) {
        shouldRender = false;
        return false;
    }
    // Once set, present ends a begun stereo frame instead of running a cinema frame.
    stereoRequested_ = 1;
    const bool begun = beginXrFrame();
    // The return value tells whether a frame is open and must be ended by present; shouldRender
    // tells whether to draw into it.
    shouldRender = begun && frameBegun_ && shouldRender_;
    return begun;
}

bool VRScreen::beginXrFrame()
{
    if (instance_ == XR_NULL_HANDLE || session_ == XR_NULL_HANDLE)
        return false;
    updateSession();
    if (!sessionRunning_)
        return false;
    // A second call in the same frame returns at once, without waiting for another frame.
    if (frameBegun_)
        return true;
    frameState_ = XrFrameState{};
    frameState_.type = XR_TYPE_FRAME_STATE;
    XrFrameWaitInfo wait{};
    wait.type = XR_TYPE_FRAME_WAIT_INFO;
    // xrWaitFrame blocks until the runtime wants the next frame, which paces the game to the
    // display.
    if (!checkXr(xrWaitFrame(session_, &wait, &frameState_), "xrWaitFrame(stereo)"))
        return false;
    XrFrameBeginInfo begin{};
    begin.type = XR_TYPE_FRAME_BEGIN_INFO;
    if (!checkXr(xrBeginFrame(session_, &begin), "xrBeginFrame(stereo)"))
        return false;
    frameBegun_ = true;
    projectionReady_ = false;
    // Even when the runtime does not want rendering, the frame stays open and present ends it
    // without a projection layer.
    shouldRender_ = frameState_.shouldRender == XR_TRUE;
    std::fill(eyeAcquired_.begin(), eyeAcquired_.end(), false);
    if (shouldRender_) {
        XrViewLocateInfo locate{};
        locate.type = XR_TYPE_VIEW_LOCATE_INFO;
        locate.viewConfigurationType = kStereo;
        locate.displayTime = frameState_.predictedDisplayTime;
        // Views are located in the local space, which is also the space of the projection layer
        // and of eyeViewMatrix.
        locate.space = localSpace_;
        XrViewState viewState{};
        viewState.type = XR_TYPE_VIEW_STATE;
        uint32_t located = 0;
        checkXr(xrLocateViews(session_, &locate, &viewState, static_cast<uint32_t>(views_.size()), &located,
                              views_.data()),
                "xrLocateViews");
    }
    return true;
}

bool VRScreen::beginEye(int eye, const float worldMatrix[16], float positionScale, float nearPlane, float farPlane,
                        StereoEyeView& view)
{
    // Drawing into an eye needs an open frame that should render, a valid eye index with both a
    // swapchain and a view, and a world matrix.
    if (!framebuffersAvailable_ || !frameBegun_ || !shouldRender_ || eye < 0 ||
        static_cast<size_t>(eye) >= eyeTargets_.size() || static_cast<size_t>(eye) >= views_.size() ||
        worldMatrix == nullptr)
        return false;
    const size_t e = static_cast<size_t>(eye);
    SwapchainTarget& target = eyeTargets_[e];
    uint32_t index = 0;
    // On failure the eye is not marked acquired, so finishStereoViews releases nothing for it.
    if (!acquireAndWait(target.swapchain, index, "xrAcquireSwapchainImage(stereo)", "xrWaitSwapchainImage(stereo)"))
        return false;
    eyeImageIndices_[e] = index;
    eyeAcquired_[e] = true;
    // An out-of-range index yields texture 0, which attaches no colour image.
    const GLuint texture = index < target.images.size() ? target.images[index].image : 0;

    const Matrix projection = projectionFromFov(views_[e].fov, nearPlane, farPlane);
    Matrix world;
    // The caller's 16 floats are taken as the column-major local-to-world matrix.
    std::memcpy(world.e, worldMatrix, sizeof world.e);
    const Matrix eyeView = eyeViewMatrix(world, views_[e].pose, positionScale);

    // One framebuffer is shared by all eyes, and its attachments are replaced for each eye.
    if (eyeFramebuffer_ == 0)
        glGenFramebuffersEXT(1, &eyeFramebuffer_);
    // The depth buffer follows this eye's size. If eyes differ in size, it is reallocated on every
    // eye.
    prepareDepthBuffer(eyeDepthBuffer_, eyeDepthWidth_, eyeDepthHeight_, target.width, target.height);
    attachTargets(eyeFramebuffer_, texture, eyeDepthBuffer_);

    // Eye 0's image is remembered for the desktop mirror, which is drawn after the frame ends.
    if (eye == 0) {
        mirrorTexture_ = texture;
        mirrorWidth_ = target.width;
        mirrorHeight_ = target.height;
        mirrorValid_ = texture != 0;
    }
    // The eye's framebuffer stays bound and cleared; the game draws with the returned matrices
    // until the next beginEye or finishStereoViews.
    glViewport(0, 0, target.width, target.height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    view.width = target.width;
    view.height = target.height;
    std::memcpy(view.projection, projection.e, sizeof view.projection);
    std::memcpy(view.view, eyeView.e, sizeof view.view);
    return true;
}

void VRScreen::finishStereoViews()
{
    if (!frameBegun_)
        return;
    if (shouldRender_) {
        // Every image that beginEye acquired this frame is released before the frame is submitted.
        for (size_t e = 0; e < eyeAcquired_.size() && e < eyeTargets_.size(); ++e) {
            if (eyeAcquired_[e]) {
                releaseImage(eyeTargets_[e].swapchain, "xrReleaseSwapchainImage(stereo)");
                eyeAcquired_[e] = false;
            }
        }
    }
    // Back to the window's framebuffer, so later drawing reaches the desktop.
    if (framebuffersAvailable_)
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    // The layer is built only when every view has an eye swapchain.
    if (shouldRender_ && eyeTargets_.size() == views_.size()) {
        for (size_t i = 0; i < views_.size(); ++i) {
            XrCompositionLayerProjectionView& pv = projectionViews_[i];
            pv.type = XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW;
            pv.next = nullptr;
            // The pose and field of view are the ones the eye was rendered with this frame, as the
            // compositor expects.
            pv.pose = views_[i].pose;
            pv.fov = views_[i].fov;
            pv.subImage.swapchain = eyeTargets_[i].swapchain;
            pv.subImage.imageRect = {{0, 0}, {eyeTargets_[i].width, eyeTargets_[i].height}};
            pv.subImage.imageArrayIndex = 0;
        }
        projectionLayer_.type = XR_TYPE_COMPOSITION_LAYER_PROJECTION;
        projectionLayer_.next = nullptr;
        projectionLayer_.layerFlags = 0;
        projectionLayer_.space = localSpace_;
        projectionLayer_.viewCount = static_cast<uint32_t>(projectionViews_.size());
        // Points into the member vector, which stays alive through the xrEndFrame in
        // endStereoFrame.
        projectionLayer_.views = projectionViews_.data();
        projectionReady_ = true;
    }
}

// ---- present ----

void VRScreen::present()
{
    if (instance_ != XR_NULL_HANDLE && session_ != XR_NULL_HANDLE) {
        updateSession();
        if (sessionRunning_) {
            // After endStereoFrame clears frameBegun_, a present with no new beginStereoFrame runs
            // a cinema frame instead.
            if (stereoRequested_ == 1 && frameBegun_)
                endStereoFrame();
            else
                presentCinemaFrame();
        }
    }
    // The window is presented every time, showing the mirror, the copied frame or the diagnostics.
    HXScreen::present();
}

bool VRScreen::locateHead(const char* callName, XrTime time, XrPosef& head)
{
    if (localSpace_ == XR_NULL_HANDLE || viewSpace_ == XR_NULL_HANDLE)
        return false;
    XrSpaceLocation location{};
    location.type = XR_TYPE_SPACE_LOCATION;
    // The view space located in the local space gives the head pose at the display time.
    if (!checkXr(xrLocateSpace(viewSpace_, localSpace_, time, &location), callName) || !headLocated(location))
        return false;
    head = location.pose;
    return true;
}

void VRScreen::endStereoFrame()
{
    const XrTime displayTime = frameState_.predictedDisplayTime;
    if (VRTimer* timer = vrTimer())
        timer->updateFromDisplayTime(displayTime);

    XrPosef head{};
    // The panel is placed once, at the first valid head location, and then stays fixed in the
    // local space.
    if (!panelPoseValid_ && locateHead("xrLocateSpace(VIEW->LOCAL,imgui)", displayTime, head)) {
        panelPose_ = placePanelPose(head);
        panelPoseValid_ = true;
    }

    // This must come before xrEndFrame, because it acquires, draws and releases the panel image.
    renderImGuiToQuad();

    std::vector<const XrCompositionLayerBaseHeader*> layers;
    // The projection layer is added only if finishStereoViews built it in this frame.
    if (shouldRender_ && projectionReady_)
        layers.push_back(reinterpret_cast<const XrCompositionLayerBaseHeader*>(&projectionLayer_));
    // Declared outside the if, so its address in layers stays valid until endFrame.
    XrCompositionLayerQuad panel{};
    if (diagnostics_.isOpen() && panelPoseValid_ && panelSwapchain_ != XR_NULL_HANDLE) {
        panel = quadLayer(localSpace_, panelSwapchain_, panelWidth_, panelHeight_, panelPose_, kPanelHeight);
        layers.push_back(reinterpret_cast<const XrCompositionLayerBaseHeader*>(&panel));
    }
    // The result is ignored; the frame counts as ended, so the next beginXrFrame waits afresh.
    endFrame(session_, displayTime, blendMode_, layers, "xrEndFrame(stereo)");
    frameBegun_ = false;
    projectionReady_ = false;

    drawMirror();
}

void VRScreen::drawMirror()
{
    if (!mirrorValid_ || window_ == nullptr)
        return;
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (mirrorTexture_ == 0 || w <= 0 || h <= 0 || mirrorWidth_ <= 0 || mirrorHeight_ <= 0)
        return;
    if (framebuffersAvailable_)
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glViewport(0, 0, w, h);
    // Saves the enable flags, viewport, texture and depth state; the matrices are pushed
    // separately below.
    glPushAttrib(GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // A unit ortho view makes the 0..1 quad cover the whole viewport. The eye image is stretched
    // to the window without correcting its aspect.
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, mirrorTexture_);
    // MODULATE with white vertex colour shows the texture unchanged.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(0.0f, 1.0f);
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

void VRScreen::presentCinemaFrame()
{
    // A local frame state: the cinema path leaves frameState_ and frameBegun_ untouched.
    XrFrameState frameState{};
    frameState.type = XR_TYPE_FRAME_STATE;
    XrFrameWaitInfo wait{};
    wait.type = XR_TYPE_FRAME_WAIT_INFO;
    if (!checkXr(xrWaitFrame(session_, &wait, &frameState), "xrWaitFrame"))
        return;
    if (VRTimer* timer = vrTimer())
        timer->updateFromDisplayTime(frameState.predictedDisplayTime);
    XrFrameBeginInfo begin{};
    begin.type = XR_TYPE_FRAME_BEGIN_INFO;
    checkXr(xrBeginFrame(session_, &begin), "xrBeginFrame");
    const XrTime displayTime = frameState.predictedDisplayTime;
    const std::vector<const XrCompositionLayerBaseHeader*> noLayers;
    // Even when not rendering, every waited and begun frame must still be ended.
    if (frameState.shouldRender != XR_TRUE) {
        endFrame(session_, displayTime, blendMode_, noLayers, "xrEndFrame");
        return;
    }

    XrPosef head{};
    // Placed once; when the diagnostics window reports a reset, cinemaPoseValid_ is cleared and
    // the next frame places the screen again.
    if (!cinemaPoseValid_ && locateHead("xrLocateSpace(VIEW->LOCAL)", displayTime, head)) {
        cinemaPose_ = placeCinemaPose(head);
        cinemaPoseValid_ = true;
    }

    int drawableWidth = 0;
    int drawableHeight = 0;
    // Without a window the drawable size stays 0, the copy rectangle is empty, and the image is
    // submitted unchanged.
    if (window_ != nullptr)
        SDL_GL_GetDrawableSize(window_, &drawableWidth, &drawableHeight);
    uint32_t index = 0;
    if (cinemaTargets_.empty() ||
        !acquireAndWait(cinemaTargets_[0].swapchain, index, "xrAcquireSwapchainImage", "xrWaitSwapchainImage")) {
        // With no image acquired, the frame is ended without layers.
        endFrame(session_, displayTime, blendMode_, noLayers, "xrEndFrame");
        return;
    }
    const SwapchainTarget& cinema = cinemaTargets_[0];
    const GLuint texture = index < cinema.images.size() ? cinema.images[index].image : 0;
    const CopyRect rect = centreCopyRect(drawableWidth, drawableHeight, cinema.width, cinema.height);
    if (texture != 0 && rect.width > 0 && rect.height > 0) {
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Reads from the current read framebuffer, which is the window's, before HXScreen::present
        // swaps it.
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, rect.dstX, rect.dstY, rect.srcX, rect.srcY, rect.width, rect.height);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    }
    // Released before xrEndFrame, which requires submitted images to be released.
    releaseImage(cinema.swapchain, "xrReleaseSwapchainImage");

    const XrCompositionLayerQuad quad =
        quadLayer(localSpace_, cinema.swapchain, cinema.width, cinema.height, cinemaPose_, kCinemaHeight);
    const std::vector<const XrCompositionLayerBaseHeader*> layers{
        reinterpret_cast<const XrCompositionLayerBaseHeader*>(&quad)};
    endFrame(session_, displayTime, blendMode_, layers, "xrEndFrame");

    // Drawn after the copy, so the diagnostics show only in the window, not on the cinema screen.
    drawDesktopDiagnostics();
}

void VRScreen::drawDesktopDiagnostics()
{
    // Without the ImGui back-ends nothing can be drawn.
    if (!imguiReady_)
        return;
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    drawTimingWindow();
    ImGui::Render();
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
}

// ---- diagnostics ----

void VRScreen::drawTimingWindow()
{
    if (!diagnostics_.isOpen())
        return;
    VRDiagnosticsView view;
    // Counts as active either while a stereo frame is open or while the session runs.
    view.frameActive = frameBegun_ || sessionRunning_;
    if (const VRTimer* timer = vrTimer()) {
        view.lastDisplayTime = timer->lastDisplayTime();
        view.realFrameDelta = timer->realFrameDelta();
        view.frameDelta = timer->frameDelta();
    }
    view.stereoRequested = stereoRequested_ == 1;
    view.shouldRender = shouldRender_;
    view.frameBegun = frameBegun_;
    for (const SwapchainTarget& eye : eyeTargets_)
        view.eyes.push_back({eye.width, eye.height});
    view.mirrorValid = mirrorValid_;
    view.mirror = {mirrorWidth_, mirrorHeight_};
    view.hasCinema = !cinemaTargets_.empty();
    if (view.hasCinema)
        view.cinema = {cinemaTargets_[0].width, cinemaTargets_[0].height};
    view.cinemaPoseValid = cinemaPoseValid_;
    view.cinemaPosition[0] = cinemaPose_.position.x;
    view.cinemaPosition[1] = cinemaPose_.position.y;
    view.cinemaPosition[2] = cinemaPose_.position.z;
    // A true result from draw clears the cinema pose, so presentCinemaFrame places the screen
    // again at the current head pose.
    if (diagnostics_.draw(view))
        cinemaPoseValid_ = false;
}

void VRScreen::renderImGuiToQuad()
{
    if (!diagnostics_.isOpen() || panelSwapchain_ == XR_NULL_HANDLE)
        return;
    uint32_t index = 0;
    if (!acquireAndWait(panelSwapchain_, index, "xrAcquireSwapchainImage(imgui)", "xrWaitSwapchainImage(imgui)"))
        return;
    // An out-of-range index yields texture 0, which attaches no colour image.
    const GLuint texture = index < panelImages_.size() ? panelImages_[index].image : 0;

    // State is saved because the panel is drawn in the middle of the game's frame and must leave
    // its GL state as it was.
    glPushAttrib(GL_SCISSOR_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_TRANSFORM_BIT |
                 GL_VIEWPORT_BIT);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    GLint framebuffer = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    GLint scissor[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();

    // Without framebuffer objects there is no way to draw into the image.
    if (framebuffersAvailable_) {
        if (panelFramebuffer_ == 0)
            glGenFramebuffersEXT(1, &panelFramebuffer_);
        prepareDepthBuffer(panelDepthBuffer_, panelDepthWidth_, panelDepthHeight_, panelWidth_, panelHeight_);
        attachTargets(panelFramebuffer_, texture, panelDepthBuffer_);
        // An incomplete framebuffer is only logged; nothing is drawn, and the image is still
        // released below.
        const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
        if (status != GL_FRAMEBUFFER_COMPLETE_EXT) {
            std::printf("[ImGui] FBO incomplete: 0x%x\n", status);
            std::fflush(stdout);
        } else if (imguiReady_) {
            glViewport(0, 0, panelWidth_, panelHeight_);
            glScissor(0, 0, panelWidth_, panelHeight_);
            glClearColor(0.1f, 0.1f, 0.1f, 0.9f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            ImGuiIO& io = ImGui::GetIO();
            // The panel's size replaces the window's in ImGui for this frame; the desktop path's
            // ImGui_ImplSDL2_NewFrame sets it back from the window.
            io.DisplaySize = ImVec2(static_cast<float>(panelWidth_), static_cast<float>(panelHeight_));
            io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
            // The SDL back-end's NewFrame is skipped here, so the window size does not overwrite
            // the panel size.
            ImGui_ImplOpenGL2_NewFrame();
            ImGui::NewFrame();
            // The diagnostics window is pinned to fill the whole panel.
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
            ImGui::SetNextWindowSize(io.DisplaySize, ImGuiCond_Always);
            drawTimingWindow();
            ImGui::Render();
            ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
        }
    }

    // Matrices are popped in the reverse order of their pushes.
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    if (framebuffersAvailable_)
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(framebuffer));
    glPopClientAttrib();
    glPopAttrib();
    // Released on every path, because the image was acquired above.
    releaseImage(panelSwapchain_, "xrReleaseSwapchainImage(imgui)");
}
