/*
 * Tests the pure choice helpers: the swapchain format and blend mode picked from what the runtime
 * offers, and swapchain sizes derived from view configurations. Each test is a table of inputs and
 * the expected choice, including empty lists and zero or oversized sides that must fall back to
 * defaults.
 */
#include <gtest/gtest.h>

#include "vr/VRChoices.h"

#include <vector>

namespace {

// GL internal-format values as int64_t, the type in which OpenXR lists swapchain formats.
constexpr int64_t rgba8 = 0x8058;
constexpr int64_t srgb8Alpha8 = 0x8C43;
constexpr int64_t rgb10a2 = 0x8059;
constexpr int64_t rgba16f = 0x881A;

// Unlike Scenario::view, this helper sets only the recommended fields and leaves the max fields
// zero, so the size helpers are tested on recommended values alone.
XrViewConfigurationView view(uint32_t width, uint32_t height, uint32_t samples = 1)
{
    XrViewConfigurationView v{};
    v.type = XR_TYPE_VIEW_CONFIGURATION_VIEW;
    v.recommendedImageRectWidth = width;
    v.recommendedImageRectHeight = height;
    v.recommendedSwapchainSampleCount = samples;
    return v;
}

} // namespace

TEST(VRChoices, SwapchainFormat)
{
    struct Case {
        std::vector<int64_t> offered;
        int64_t chosen;
    };
    // Taken together, the cases show the preference order: sRGB first whatever its position, then
    // rgba8 over rgba16f, then rgba16f over rgb10a2. A lone rgb10a2 is still accepted, and an
    // empty list yields rgba8.
    const Case cases[] = {
        {{rgba8, srgb8Alpha8}, srgb8Alpha8},
        {{srgb8Alpha8, rgba8}, srgb8Alpha8},
        {{rgba16f, rgba8}, rgba8},
        {{rgba16f, rgb10a2}, rgba16f},
        {{rgb10a2}, rgb10a2},
        {{}, rgba8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseSwapchainFormat(c.offered), c.chosen) << testing::PrintToString(c.offered);
}

TEST(VRChoices, BlendMode)
{
    const auto opaque = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
    const auto additive = XR_ENVIRONMENT_BLEND_MODE_ADDITIVE;
    const auto alpha = XR_ENVIRONMENT_BLEND_MODE_ALPHA_BLEND;
    struct Case {
        std::vector<XrEnvironmentBlendMode> offered;
        XrEnvironmentBlendMode chosen;
    };
    // Opaque wins over additive in either order, alpha blend wins over additive, and an empty
    // offer falls back to opaque.
    const Case cases[] = {
        {{additive, opaque}, opaque},
        {{opaque}, opaque},
        {{additive}, additive},
        {{alpha, additive}, alpha},
        {{}, opaque},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseBlendMode(c.offered), c.chosen) << testing::PrintToString(c.offered);
}

TEST(VRChoices, EyeSwapchainFollowsItsViewWith1024ForMissingSides)
{
    struct Case {
        XrViewConfigurationView view;
        SwapchainSize size;
    };
    // A zero side becomes 1024. 0x80000000 is 2147483648, one more than INT32_MAX, so it is
    // treated as missing as well. The sample count is always 1, even when the view recommends 4.
    const Case cases[] = {
        {view(1440, 1584), {1440, 1584, 1}},
        {view(1440, 1600), {1440, 1600, 1}},
        {view(0, 1600), {1024, 1600, 1}},
        {view(800, 0), {800, 1024, 1}},
        {view(0x80000000u, 600), {1024, 600, 1}},  // does not fit a signed side
        {view(640, 480, 4), {640, 480, 1}},          // always one sample
    };
    for (const Case& c : cases) {
        const SwapchainSize size = eyeSwapchainSize(c.view);
        EXPECT_EQ(size, c.size) << c.view.recommendedImageRectWidth << "x" << c.view.recommendedImageRectHeight;
    }
}

TEST(VRChoices, CinemaSwapchainTakesTheLargestSides)
{
    struct Case {
        std::vector<XrViewConfigurationView> views;
        SwapchainSize size;
    };
    // Each side is the maximum over all views independently: 1200x900 and 1000x1100 give
    // 1200x1100, a size neither view has. Zero sides and an empty list give 1024.
    const Case cases[] = {
        {{view(1440, 1584), view(1440, 1600)}, {1440, 1600, 1}},
        {{view(1200, 900), view(1000, 1100)}, {1200, 1100, 1}},
        {{view(0, 0), view(0, 0)}, {1024, 1024, 1}},
        {{view(0, 700)}, {1024, 700, 1}},
        {{}, {1024, 1024, 1}},
        {{view(320, 240, 8), view(320, 240, 2)}, {320, 240, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cinemaSwapchainSize(c.views), c.size) << c.views.size() << " views";
}
