/*
 * Builds camera-facing quads for billboards and tracer streaks with plain vector arithmetic. Each
 * function derives a frame from the direction to the camera, falls back to a fixed axis where that
 * frame would collapse, and returns four corners.
 */
#include "render/EffectGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kTiny = 0.0001f;

} // namespace

std::array<Vector3, 4> EffectGeometry::billboardCorners(const Vector3& camera, const Vector3& position, float size)
{
    const Vector3 toCamera = camera - position;
    const float distance = toCamera.length();
    const Vector3 f = distance > 0.0f ? toCamera * (1.0f / distance) : Vector3(0.0f, 0.0f, 1.0f);
    // Right is (0, 1, 0) x f; straight above or below there is no horizontal
    // to take it from.
    Vector3 r(f.z, 0.0f, -f.x);
    const float rLength = r.length();
    r = rLength > 0.0f ? r * (1.0f / rLength) : Vector3(1.0f, 0.0f, 0.0f);
    // u = f x r is unit because f and r are unit and perpendicular; a camera on +z gives r = (1,
    // 0, 0) and u = (0, 1, 0), so size 2 at the origin yields (-1, -1, 0) first.
    const Vector3 u = f.cross(r);
    const float h = size * 0.5f;
    const Vector3 R = r * h;
    const Vector3 U = u * h;
    return {position - R - U, position + R - U, position + R + U, position - R + U};
}

std::optional<std::array<Vector3, 4>> EffectGeometry::ribbonCorners(const Vector3& camera, const Vector3& centre,
                                                                     const Vector3& direction, float length,
                                                                     float minPixels, float fovDegrees,
                                                                     int viewportHeight)
{
    const Vector3 t = camera - centre;
    const float g = t.length();
    const float directionLength = direction.length();
    // Written as !(x >= kTiny) so that a NaN length also gives none.
    if (!(g >= kTiny) || !(directionLength >= kTiny)) return std::nullopt;
    const Vector3 d = direction * (1.0f / directionLength);
    const Vector3 sight = t * (1.0f / g);

    // The direction with its part along the line of sight removed: how much
    // of the streak the camera sees.
    const Vector3 a = d - sight * d.dot(sight);
    // w is the sine of the angle between streak and line of sight: 1 seen broadside, near 0
    // end-on.
    const float w = a.length();
    Vector3 axis(1.0f, 0.0f, 0.0f);
    if (w > kTiny) {
        axis = a * (1.0f / w);
    } else {
        const Vector3 b = Vector3(0.0f, 1.0f, 0.0f) - sight * sight.y;
        const float bLength = b.length();
        if (bLength > kTiny) axis = b * (1.0f / bLength);
    }
    Vector3 side = axis.cross(sight);
    const float sideLength = side.length();
    side = sideLength > 0.0f ? side * (1.0f / sideLength) : Vector3();

    // Without a viewport there are no pixels to keep: no minimum size.
    const float halfTan = static_cast<float>(std::tan(fovDegrees * std::numbers::pi / 180.0 * 0.5));
    // The world size of minPixels pixels at distance g: fov 90, g 10, a viewport 600 high and
    // minPixels 3 give P = 1 * 10 * 3 / 300 = 0.1.
    const float P = viewportHeight > 0 ? halfTan * g * minPixels / (viewportHeight * 0.5f) : 0.0f;
    const float H = std::max(P, length * 0.5f * w);
    const Vector3 along = axis * H;
    const Vector3 across = side * P;
    return std::array<Vector3, 4>{centre - along - across, centre - along + across, centre + along + across,
                                  centre + along - across};
}
