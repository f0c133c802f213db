#include "vr/VRChoices.h"

#include <algorithm>

namespace {

constexpr int64_t kGlRgba8 = 0x8058;
constexpr int64_t kGlSrgb8Alpha8 = 0x8C43;
constexpr int32_t kDefaultSide = 1024;

// Runtimes hand sizes over as unsigned; a value that does not fit a signed
// side is as unusable as 0.
int32_t side(uint32_t recommended)
{
    const int32_t value = static_cast<int32_t>(recommended);
    return value > 0 ? value : 0;
}

int32_t orDefault(int32_t value)
{
    return value > 0 ? value : kDefaultSide;
}

} // namespace

int64_t chooseSwapchainFormat(const std::vector<int64_t>& formats)
{
    for (const int64_t wanted : {kGlSrgb8Alpha8, kGlRgba8}) {
        if (std::find(formats.begin(), formats.end(), wanted) != formats.end())
            return wanted;
    }
    return formats.empty() ? kGlRgba8 : formats.front();
}

XrEnvironmentBlendMode chooseBlendMode(const std::vector<XrEnvironmentBlendMode>& modes)
{
    if (modes.empty() ||
        std::find(modes.begin(), modes.end(), XR_ENVIRONMENT_BLEND_MODE_OPAQUE) != modes.end())
        return XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
    return modes.front();
}

// Every swapchain has one sample: the screen treats its images as plain 2D
// textures (copies into them, texture parameters, framebuffer attachments),
// which multisample images would not accept.
SwapchainSize eyeSwapchainSize(const XrViewConfigurationView& view)
{
    return {orDefault(side(view.recommendedImageRectWidth)),
            orDefault(side(view.recommendedImageRectHeight)), 1};
}

SwapchainSize cinemaSwapchainSize(const std::vector<XrViewConfigurationView>& views)
{
    int32_t width = 0;
    int32_t height = 0;
    for (const XrViewConfigurationView& view : views) {
        width = std::max(width, side(view.recommendedImageRectWidth));
        height = std::max(height, side(view.recommendedImageRectHeight));
    }
    return {orDefault(width), orDefault(height), 1};
}
