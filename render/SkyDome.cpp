/*
 * Draws the sky as a sphere of coloured triangle-strip rings around the eye. draw sets the depth
 * and cull state and builds every ring through ring, colouring each ring's two edges from upper
 * above the horizon and from lower below it. ring only sends geometry, so every state change stays
 * in draw. Latitudes are split evenly by rings, from the horizon to a right angle up or down.
 */
#include "render/SkyDome.h"

#include <cmath>
#include <numbers>

#include "render/GeometryEmitter.h"

namespace {

struct Stop {
    float t;
    SkyDome::Color color;
};

constexpr Stop kUpperStops[] = {{0.0f, {1.0f, 1.0f, 1.0f}},
                                {0.08f, {0.72f, 0.83f, 0.97f}},
                                {0.25f, {0.4f, 0.62f, 0.92f}},
                                {0.6f, {0.18f, 0.44f, 0.82f}},
                                {1.0f, {0.08f, 0.28f, 0.72f}}};

// One ring of the dome between two latitudes, as a strip that sends the
// point at `a0` then the one at `a1` for each longitude.
void ring(GeometryEmitter& gl, const Vector3& eye, float radius, int segments, float a0, float a1,
          const SkyDome::Color& c0, const SkyDome::Color& c1)
{
    const float twoPi = 2.0f * std::numbers::pi_v<float>;
    const float cos0 = std::cos(a0), sin0 = std::sin(a0);
    const float cos1 = std::cos(a1), sin1 = std::sin(a1);
    gl.begin(Primitive::TriangleStrip);
    // j runs up to segments inclusive, so the last longitude repeats the first (at 2π) and the
    // strip closes.
    for (int j = 0; j <= segments; ++j) {
        const float o = static_cast<float>(j) * twoPi / static_cast<float>(segments);
        const float co = std::cos(o), so = std::sin(o);
        gl.color(c0.r, c0.g, c0.b, 1.0f);
        gl.vertex(eye.x + radius * cos0 * co, eye.y + radius * sin0, eye.z + radius * cos0 * so);
        gl.color(c1.r, c1.g, c1.b, 1.0f);
        gl.vertex(eye.x + radius * cos1 * co, eye.y + radius * sin1, eye.z + radius * cos1 * so);
    }
    gl.end();
}

} // namespace

SkyDome::Color SkyDome::upper(float t)
{
    // The negated test also sends NaN to the horizon white.
    if (!(t > 0.0f)) return kUpperStops[0].color;
    if (t >= 1.0f) return kUpperStops[4].color;
    // The stops cover [0, 1], so any t left here finds a pair; for t = 0.5, between 0.25 and 0.6,
    // f = 0.714 and red = 0.4 + (0.18 - 0.4) x 0.714 ≈ 0.24.
    for (int k = 0; k < 4; ++k) {
        const Stop& from = kUpperStops[k];
        const Stop& to = kUpperStops[k + 1];
        if (t >= from.t && t <= to.t) {
            const float f = (t - from.t) / (to.t - from.t);
            return {from.color.r + (to.color.r - from.color.r) * f, from.color.g + (to.color.g - from.color.g) * f,
                    from.color.b + (to.color.b - from.color.b) * f};
        }
    }
    return kUpperStops[4].color;
}

SkyDome::Color SkyDome::lower(float t)
{
    // The darkening grows with t squared: at t = 1 the colour is (0.52, 0.47, 0.35), and at t =
    // 0.5 the drop is only a quarter of that.
    const float t2 = t * t;
    return {1.0f - 0.48f * t2, 1.0f - 0.53f * t2, 1.0f - 0.65f * t2};
}

void SkyDome::draw(GeometryEmitter& gl, const Vector3& eye, float radius, int rings, int segments, bool fogWasOn)
{
    gl.disable(Capability::Fog);
    gl.enable(Capability::DepthTest);
    gl.depthFunc(CompareFunc::Always);
    gl.depthMask(true);
    // Culling is off because the lower rings step downwards, so their strips wind the other way
    // from the upper ones.
    gl.disable(Capability::CullFace);

    if (rings >= 1 && segments >= 1) {
        const float halfPi = std::numbers::pi_v<float> / 2.0f;
        for (int i = 0; i < rings; ++i) {
            const float t0 = static_cast<float>(i) / static_cast<float>(rings);
            const float t1 = static_cast<float>(i + 1) / static_cast<float>(rings);
            ring(gl, eye, radius, segments, t0 * halfPi, t1 * halfPi, upper(t0), upper(t1));
        }
        for (int i = 0; i < rings; ++i) {
            const float t0 = static_cast<float>(i) / static_cast<float>(rings);
            const float t1 = static_cast<float>(i + 1) / static_cast<float>(rings);
            // Negative angles put these rings below the eye; both halves are white at t = 0, so
            // the horizon seam does not show.
            ring(gl, eye, radius, segments, -t0 * halfPi, -t1 * halfPi, lower(t0), lower(t1));
        }
    }

    gl.depthFunc(CompareFunc::Less);
    gl.depthMask(true);
    gl.enable(Capability::CullFace);
    if (fogWasOn) gl.enable(Capability::Fog);
}
