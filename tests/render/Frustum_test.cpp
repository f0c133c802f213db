#include <gtest/gtest.h>

#include <cmath>

#include "render/Camera.h"
#include "render/Frustum.h"

namespace {

// A camera at (100, 50, -200) looking along +x, fov 90 and aspect 1, so that
// the side planes lie at 45 degrees, near 1.5 and far 1000.
struct Fixture {
    Camera camera;
    Frustum frustum;
    Fixture()
    {
        camera.setPerspective(90.0f, 1.0f, 1.5f, 1000.0f);
        camera.setPosition(Vector3(100.0f, 50.0f, -200.0f));
        camera.lookAt(Vector3(200.0f, 50.0f, -200.0f));
        frustum = extractFrustumPlanes(camera.projectionMatrix(), camera.viewMatrix());
    }
    // A point `ahead` along the line of sight, `side` to the right (+z) and
    // `up` above.
    Vector3 at(float ahead, float side, float up) const { return Vector3(100.0f + ahead, 50.0f + up, -200.0f + side); }
};

} // namespace

TEST(Frustum, PlanesFromTheMatrices)
{
    const Fixture f;
    for (const Frustum::Plane& p : f.frustum.planes)
        EXPECT_NEAR(std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c), 1.0f, 1e-5f);

    // Inside: on the inner side of every plane.
    for (const Frustum::Plane& p : f.frustum.planes) EXPECT_GT(p.distance(f.at(500.0f, 10.0f, -10.0f)), 0.0f);

    // Each point outside lies beyond exactly the plane it crosses.
    const struct {
        const char* what;
        Vector3 point;
        Frustum::Side side;
    } cases[] = {
        {"left", f.at(100.0f, -120.0f, 0.0f), Frustum::Left},
        {"right", f.at(100.0f, 120.0f, 0.0f), Frustum::Right},
        {"below", f.at(100.0f, 0.0f, -120.0f), Frustum::Bottom},
        {"above", f.at(100.0f, 0.0f, 120.0f), Frustum::Top},
        {"before the near plane", f.at(1.0f, 0.0f, 0.0f), Frustum::Near},
        {"too far", f.at(1100.0f, 0.0f, 0.0f), Frustum::Far},
    };
    for (const auto& c : cases)
        for (int side = 0; side < 6; ++side)
            EXPECT_EQ(f.frustum.planes[side].distance(c.point) < 0.0f, side == c.side) << c.what << " plane " << side;

    // Normalised planes give distances in world units.
    EXPECT_NEAR(f.frustum.planes[Frustum::Far].distance(f.at(1100.0f, 0.0f, 0.0f)), -100.0f, 0.05f);
    EXPECT_NEAR(f.frustum.planes[Frustum::Near].distance(f.at(11.5f, 0.0f, 0.0f)), 10.0f, 1e-3f);
}

TEST(Frustum, BoxesJustOutsideAPlaneAreStillDrawn)
{
    const Fixture f;
    // Boxes beyond the far plane by their nearest face: within the margin
    // they are kept, past it culled.
    const struct {
        float beyond;
        bool visible;
    } cases[] = {{-50.0f, true}, {0.0f, true}, {14.9f, true}, {15.1f, false}, {500.0f, false}};
    for (const auto& c : cases) {
        const Vector3 min = f.at(1000.0f + c.beyond, -5.0f, -5.0f);
        const Vector3 max = f.at(1000.0f + c.beyond + 40.0f, 5.0f, 5.0f);
        EXPECT_EQ(f.frustum.boxVisible(min, max), c.visible) << "beyond " << c.beyond;
    }
    // A box that straddles the camera is visible; one wholly behind is not.
    EXPECT_TRUE(f.frustum.boxVisible(f.at(-100.0f, -100.0f, -100.0f), f.at(100.0f, 100.0f, 100.0f)));
    EXPECT_FALSE(f.frustum.boxVisible(f.at(-300.0f, -10.0f, -10.0f), f.at(-100.0f, 10.0f, 10.0f)));
    // A box wider than the view, off to one side only in part, is visible.
    EXPECT_TRUE(f.frustum.boxVisible(f.at(200.0f, 150.0f, -10.0f), f.at(300.0f, 400.0f, 10.0f)));
}

TEST(Frustum, MatricesWithoutAPlaneGiveNoNaN)
{
    Matrix zero;
    zero.clear();
    const Frustum frustum = extractFrustumPlanes(zero, Matrix());
    for (const Frustum::Plane& p : frustum.planes) {
        EXPECT_EQ(p.a, 0.0f);
        EXPECT_EQ(p.b, 0.0f);
        EXPECT_EQ(p.c, 0.0f);
        EXPECT_FALSE(std::isnan(p.d));
    }
}
