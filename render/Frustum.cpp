/*
 * Builds the six view planes from projection × modelview and tests axis-aligned boxes against
 * them. A default Frustum has all-zero planes, so every distance is 0 and boxVisible keeps every
 * box.
 */
#include "render/Frustum.h"

#include <cmath>

namespace {

Frustum::Plane combine(const float* c, int row, float sign)
{
    // Row 3 of the combined matrix plus or minus the given row.
    Frustum::Plane p;
    // Storage is column-major, so element (row, col) sits at c[4 * col + row]. Row 3 is therefore
    // c[3], c[7], c[11] and c[15].
    p.a = c[3] + sign * c[row];
    p.b = c[7] + sign * c[4 + row];
    p.c = c[11] + sign * c[8 + row];
    p.d = c[15] + sign * c[12 + row];
    const float length = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    // A zero-length normal is left as it is, because dividing by it would give NaNs.
    if (length > 0.0f) {
        p.a /= length;
        p.b /= length;
        p.c /= length;
        p.d /= length;
    }
    return p;
}

} // namespace

Frustum extractFrustumPlanes(const Matrix& projection, const Matrix& modelview)
{
    Matrix combined = projection;
    combined.multiply(modelview);
    const float* c = combined.data();
    Frustum frustum;
    frustum.planes[Frustum::Left] = combine(c, 0, 1.0f);
    frustum.planes[Frustum::Right] = combine(c, 0, -1.0f);
    frustum.planes[Frustum::Bottom] = combine(c, 1, 1.0f);
    frustum.planes[Frustum::Top] = combine(c, 1, -1.0f);
    frustum.planes[Frustum::Near] = combine(c, 2, 1.0f);
    frustum.planes[Frustum::Far] = combine(c, 2, -1.0f);
    return frustum;
}

bool Frustum::boxVisible(const Vector3& min, const Vector3& max) const
{
    for (const Plane& p : planes) {
        // For each axis, the corner picked is the one furthest along the normal. If even that
        // corner lies beyond the margin outside the plane, the whole box does.
        const Vector3 corner(p.a >= 0.0f ? max.x : min.x, p.b >= 0.0f ? max.y : min.y, p.c >= 0.0f ? max.z : min.z);
        if (p.distance(corner) < -kCullMargin) return false;
    }
    return true;
}
