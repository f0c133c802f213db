#pragma once
#include <array>
#include <optional>

#include "data/Vector3.h"

// The geometry of the renderer's camera-facing effects, computed on the CPU:
// the corners of a billboard square and of a tracer ribbon. Pure functions of
// the camera position and the effect, so they are tested on their own.
class EffectGeometry {
public:
    // Corners of a square of side `size` centred on `position` and turned to
    // face `camera`: bottom left, bottom right, top right, top left as the
    // camera sees them (right is horizontal, up is the camera-facing up).
    // Seen from straight above or below, right is world +x; from the centre
    // itself the square faces +z. No corner is ever NaN for finite input.
    static std::array<Vector3, 4> billboardCorners(const Vector3& camera, const Vector3& position, float size);

    // A tracer streak centred on `centre` along `direction` (any length),
    // `length` long, turned so that its flat side faces the camera, and at
    // least 2 x minPixels pixels wide and long on screen: the world size of
    // minPixels pixels at its distance comes from the vertical field of view
    // (degrees) and the viewport height (pixels). Seen end-on its axis falls
    // back to the camera-facing vertical, and for a vertical line of sight to
    // world x. Corners in drawing order: centre - H axis - P side, - H + P,
    // + H + P, + H - P. None when the camera sits on the centre or the
    // direction has no length.
    static std::optional<std::array<Vector3, 4>> ribbonCorners(const Vector3& camera, const Vector3& centre,
                                                                const Vector3& direction, float length,
                                                                float minPixels, float fovDegrees,
                                                                int viewportHeight);
};
