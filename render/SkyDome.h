#pragma once
#include "data/Vector3.h"

class GeometryEmitter;

// The background of every world frame: a dome of coloured rings centred on
// the eye, white at the horizon and deep blue at the zenith, its lower half
// darkening towards the nadir. It is drawn first, with depth writes, at just
// inside the view distance, so terrain beyond it is hidden by the sky.
struct SkyDome {
    // The world frame's dome: rings per half and segments around.
    static constexpr int kRings = 12;
    static constexpr int kSegments = 48;

    struct Color {
        float r = 0.0f, g = 0.0f, b = 0.0f;
    };

    // Colour of the upper half at t (0 at the horizon, 1 at the zenith): a
    // linear blend between the gradient's stops, white at and below 0.
    static Color upper(float t);
    // Colour of the lower half at t (0 at the horizon, 1 at the nadir).
    static Color lower(float t);

    // Draws the dome of that radius around the eye: fog off while it draws
    // (on again afterwards when `fogWasOn`), depth test ALWAYS with writes,
    // culling off; leaves depth LESS with writes and culling on. Nothing is
    // drawn for rings below 1 or segments below 1, but the state is left the
    // same.
    static void draw(GeometryEmitter& gl, const Vector3& eye, float radius, int rings, int segments, bool fogWasOn);
};
