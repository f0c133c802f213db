#pragma once
#include "display/HXScreen.h"
#include "vr/VRChoices.h"
#include "vr/VRDiagnostics.h"

#include <SDL_opengl.h>

#ifndef XR_USE_GRAPHICS_API_OPENGL
#define XR_USE_GRAPHICS_API_OPENGL
#endif
#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The VR build's screen. It keeps the base's window, GL context and 2D
// presentation, and adds an OpenXR session on a head-mounted display: each
// present hands the headset either the 2D frame on a flat "cinema" quad, or,
// when the flight began a stereo frame, the eyes it drew as a projection
// layer with a small diagnostics panel below. Without OpenXR the program runs
// on in the flat window.
class VRScreen : public HXScreen {
public:
    // One OpenXR swapchain and its GL texture images.
    struct SwapchainTarget {
        XrSwapchain swapchain = XR_NULL_HANDLE;
        int32_t width = 0;
        int32_t height = 0;
        std::vector<XrSwapchainImageOpenGLKHR> images;
    };

    VRScreen();
    ~VRScreen() override;

    // The base's window (always windowed), the VR frame timer, Dear ImGui and
    // OpenXR; prints the fallback line when OpenXR cannot start.
    void init(int width, int height, bool fullscreen) override;
    void setTitle(const std::string& text) override;
    // Ends the headset frame (stereo or cinema) while the session runs, then
    // presents the window as the base does.
    void present() override;

    // The stereo operations, in the order the flight calls them each frame.
    int viewCount() override;
    bool beginStereoFrame(bool& shouldRender) override;
    bool beginEye(int eye, const float worldMatrix[16], float positionScale, float nearPlane, float farPlane,
                  StereoEyeView& view) override;
    void finishStereoViews() override;

    // Creates the instance, session, spaces and swapchains; true when all but
    // the diagnostics panel exist.
    bool initOpenXR();
    // Drains the runtime's events, keeping the last session state.
    void pollXrEvents();
    // Polls events, then begins the session when READY or ends it when STOPPING.
    void updateSession();
    // Releases every OpenXR object and the eye and panel framebuffers.
    void shutdownOpenXR();

    // The diagnostics window, into the current ImGui frame.
    void drawTimingWindow();
    // The diagnostics window, into the panel swapchain's image.
    void renderImGuiToQuad();

    // State, for the diagnostics and for tests.
    XrInstance instance() const { return instance_; }
    XrSession session() const { return session_; }
    XrSpace localSpace() const { return localSpace_; }
    XrSpace viewSpace() const { return viewSpace_; }
    XrSessionState sessionState() const { return sessionState_; }
    bool sessionRunning() const { return sessionRunning_; }
    XrEnvironmentBlendMode blendMode() const { return blendMode_; }
    int64_t swapchainFormat() const { return swapchainFormat_; }
    bool framebuffersAvailable() const { return framebuffersAvailable_; }
    bool frameBegun() const { return frameBegun_; }
    bool shouldRender() const { return shouldRender_; }
    bool projectionReady() const { return projectionReady_; }
    int stereoRequested() const { return stereoRequested_; }
    const std::vector<SwapchainTarget>& cinemaTargets() const { return cinemaTargets_; }
    const std::vector<SwapchainTarget>& eyeTargets() const { return eyeTargets_; }
    XrSwapchain panelSwapchain() const { return panelSwapchain_; }
    int panelWidth() const { return panelWidth_; }
    int panelHeight() const { return panelHeight_; }
    const XrPosef& cinemaPose() const { return cinemaPose_; }
    bool cinemaPoseValid() const { return cinemaPoseValid_; }
    void resetCinemaPose() { cinemaPoseValid_ = false; }
    const XrPosef& panelPose() const { return panelPose_; }
    bool panelPoseValid() const { return panelPoseValid_; }
    GLuint mirrorTexture() const { return mirrorTexture_; }
    bool mirrorValid() const { return mirrorValid_; }
    VRDiagnostics& diagnostics() { return diagnostics_; }

private:
    // The steps of initOpenXR, in order; each false when start-up stops there.
    bool createXrInstance();
    bool createXrSession();
    bool createXrSpaces();
    bool readXrViews();
    bool createXrSwapchains();
    void prepareFrameState();
    void setUpImGui();
    bool lookUpFramebufferFunctions();
    bool createSwapchain(int32_t width, int32_t height, uint32_t samples, XrSwapchainUsageFlags usage,
                         const char* createName, const char* countName, const char* listName,
                         SwapchainTarget& target);
    // Makes a swapchain and adds it to `targets`; one that failed half-way is
    // added too, for shutdown to release.
    bool appendSwapchain(const SwapchainSize& size, XrSwapchainUsageFlags usage, const char* createName,
                         const char* countName, const char* listName, std::vector<SwapchainTarget>& targets);
    void setImageParameters(const std::vector<XrSwapchainImageOpenGLKHR>& images);
    // Steps of a stereo frame's start once the entry points are known.
    bool beginXrFrame();
    void endStereoFrame();
    void presentCinemaFrame();
    void drawMirror();
    // Forgets the frame in flight, for a session that ended or is gone.
    void clearFrameState();
    bool locateHead(const char* callName, XrTime time, XrPosef& head);
    void drawDesktopDiagnostics();

    XrInstance instance_ = XR_NULL_HANDLE;
    XrSystemId system_ = XR_NULL_SYSTEM_ID;
    XrSession session_ = XR_NULL_HANDLE;
    XrSpace localSpace_ = XR_NULL_HANDLE;
    XrSpace viewSpace_ = XR_NULL_HANDLE;
    XrSessionState sessionState_ = XR_SESSION_STATE_UNKNOWN;
    bool sessionRunning_ = false;
    XrEnvironmentBlendMode blendMode_ = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
    bool cinemaPoseValid_ = false;
    XrPosef cinemaPose_{{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.2f}};
    PFN_xrGetOpenGLGraphicsRequirementsKHR getGraphicsRequirements_ = nullptr;
    int stereoRequested_ = 0;
    std::vector<XrViewConfigurationView> viewConfigViews_;
    std::vector<XrView> views_;
    std::vector<SwapchainTarget> cinemaTargets_;
    std::vector<SwapchainTarget> eyeTargets_;
    bool framebuffersAvailable_ = false;
    GLuint eyeFramebuffer_ = 0;
    GLuint eyeDepthBuffer_ = 0;
    int eyeDepthWidth_ = 0;
    int eyeDepthHeight_ = 0;
    bool frameBegun_ = false;
    bool shouldRender_ = false;
    XrFrameState frameState_{};
    std::vector<uint32_t> eyeImageIndices_;
    std::vector<bool> eyeAcquired_;
    GLuint mirrorTexture_ = 0;
    int mirrorWidth_ = 0;
    int mirrorHeight_ = 0;
    bool mirrorValid_ = false;
    bool projectionReady_ = false;
    XrCompositionLayerProjection projectionLayer_{};
    std::vector<XrCompositionLayerProjectionView> projectionViews_;
    int64_t swapchainFormat_ = 0;
    VRDiagnostics diagnostics_;
    XrSwapchain panelSwapchain_ = XR_NULL_HANDLE;
    int panelWidth_ = 0;
    int panelHeight_ = 0;
    std::vector<XrSwapchainImageOpenGLKHR> panelImages_;
    GLuint panelFramebuffer_ = 0;
    GLuint panelDepthBuffer_ = 0;
    int panelDepthWidth_ = 0;
    int panelDepthHeight_ = 0;
    XrPosef panelPose_{{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
    bool panelPoseValid_ = false;
    // True once initOpenXR went through every step; what a later call reports.
    bool openXrReady_ = false;
    bool imguiReady_ = false;
};
