#include <gtest/gtest.h>

#include "display/HXScreen.h"
#include "display/StereoEyeView.h"

TEST(HXScreen, ViewportIsFourThreeCentredWithBars)
{
    struct Case {
        int w, h;
        HXScreen::Viewport expected;
    };
    const Case cases[] = {
        {1920, 1080, {240, 0, 1440, 1080}},  // bars left and right
        {1024, 1024, {0, 128, 1024, 768}},   // bars above and below
        {800, 600, {0, 0, 800, 600}},        // exactly 4:3
        {1200, 800, {67, 0, 1066, 800}},     // odd margin: integer division
        {801, 600, {0, 0, 800, 600}},        // one column too wide: integer division leaves it on the right
        {640, 1, {319, 0, 1, 1}},
        {1, 1, {0, 0, 1, 1}},
        {0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HXScreen::viewportFor(c.w, c.h), c.expected) << c.w << "x" << c.h;
    }
}

TEST(HXScreen, FlatScreenHasNoStereoViews)
{
    HXScreen screen;
    EXPECT_EQ(screen.viewCount(), 0);
    bool shouldRender = true;
    EXPECT_FALSE(screen.beginStereoFrame(shouldRender));
    EXPECT_FALSE(shouldRender);
    StereoEyeView view;
    view.width = 7;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_FALSE(screen.beginEye(0, identity, 1.0f, 1.5f, 1440000.0f, view));
    EXPECT_EQ(view.width, 7);
    screen.finishStereoViews();
}

TEST(HXScreen, FreshScreenHasNoEffectsAndNoWindow)
{
    HXScreen screen;
    EXPECT_EQ(screen.window(), nullptr);
    EXPECT_FALSE(screen.shaderReady());
    EXPECT_EQ(screen.pixelScale(), 1.0f);
    EXPECT_FALSE(screen.powerOnDone());
    // Without a context nothing is drawn or swapped.
    screen.present();
    EXPECT_FALSE(screen.applyPostProcess());
}
