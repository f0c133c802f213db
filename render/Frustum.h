#pragma once
#include <array>

#include "data/Matrix.h"
#include "data/Vector3.h"

// The six planes that bound what a projection and modelview show, each
// a x + b y + c z + d >= 0 on the inner side, with (a, b, c) of unit length
// so that the value is a distance in world units.
struct Frustum {
    struct Plane {
        float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
        float distance(const Vector3& p) const { return a * p.x + b * p.y + c * p.z + d; }
    };
    enum Side { Left, Right, Bottom, Top, Near, Far };

    // How far a box may lie outside a plane and still be drawn: terrain
    // bounds are not exact, and a block cut at the screen's edge shows a gap.
    static constexpr float kCullMargin = 15.0f;

    std::array<Plane, 6> planes;

    // False as soon as the box's corner furthest along one plane's normal
    // lies more than kCullMargin outside it.
    bool boxVisible(const Vector3& min, const Vector3& max) const;
};

// The planes of the view that projection x modelview makes (both
// column-major, as the GL keeps them). A plane that the matrices leave
// without a normal stays unnormalised.
Frustum extractFrustumPlanes(const Matrix& projection, const Matrix& modelview);
