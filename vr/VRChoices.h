#pragma once
#include <openxr/openxr.h>

#include <cstdint>
#include <vector>

// The choices the VR screen makes from what the OpenXR runtime offers at
// start-up, kept apart from the screen so that each rule can be checked alone.

// The swapchain format: sRGB RGBA8 when offered, else plain RGBA8, else the
// runtime's first format; plain RGBA8 when the runtime lists none.
int64_t chooseSwapchainFormat(const std::vector<int64_t>& formats);

// The environment blend mode: opaque when offered, else the runtime's first
// mode; opaque when the runtime lists none.
XrEnvironmentBlendMode chooseBlendMode(const std::vector<XrEnvironmentBlendMode>& modes);

// Size of a swapchain in pixels, with its sample count.
struct SwapchainSize {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t samples = 1;
    bool operator==(const SwapchainSize&) const = default;
};

// The eye swapchain of one view: its recommended size, 1024 for a side the
// runtime recommends as 0 or less.
SwapchainSize eyeSwapchainSize(const XrViewConfigurationView& view);

// The cinema swapchain: the largest recommended width and height over all
// views, 1024 for a side that comes out 0 or less (or with no views).
SwapchainSize cinemaSwapchainSize(const std::vector<XrViewConfigurationView>& views);
