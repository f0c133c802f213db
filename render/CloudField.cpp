/*
 * Draws area clouds as translucent puffs. candidates picks the clouds within a square around the
 * eye and sorts them farthest first, and either draw overload walks that order. The drawing runs
 * between state changes that turn off culling, depth testing and depth writes and turn on alpha
 * blending, then set depth writes, depth testing and culling back on and blending off. Each puff
 * is an ellipsoid built from triangle strips, fading from transparent at its bottom to the cloud's
 * shade at its top.
 */
#include "render/CloudField.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/CloudMesh.h"
#include "render/GeometryEmitter.h"

namespace {

void beginClouds(GeometryEmitter& gl)
{
    gl.disable(Capability::CullFace);
    gl.disable(Capability::DepthTest);
    gl.depthMask(false);
    gl.enable(Capability::Blend);
    gl.blendFunc(BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha);
}

void endClouds(GeometryEmitter& gl)
{
    gl.depthMask(true);
    gl.enable(Capability::DepthTest);
    gl.enable(Capability::CullFace);
    gl.disable(Capability::Blend);
}

} // namespace

void CloudField::candidates(const std::vector<AreaCloud>& clouds, const Vector3& eye, float distance,
                            std::vector<size_t>& out)
{
    const auto squared = [&](size_t i) {
        const float dx = clouds[i].x - eye.x;
        const float dz = clouds[i].z - eye.z;
        return dx * dx + dz * dz;
    };
    // The list is rebuilt on each call and ends sorted farthest first, so with depth testing off
    // nearer clouds blend over farther ones.
    out.clear();
    for (size_t i = 0; i < clouds.size(); ++i) {
        // The square test looks at x and z only; a cloud's height never excludes it.
        const AreaCloud& c = clouds[i];
        // A distance that is not a number (an eye at infinity) could not be
        // ordered; such a cloud cannot be placed in the view anyway.
        if (c.x >= eye.x - distance && c.x <= eye.x + distance && c.z >= eye.z - distance &&
            c.z <= eye.z + distance && std::isfinite(squared(i)))
            out.push_back(i);
    }
    // Equal distances may come in any order: overlapping clouds that are as
    // far as each other blend alike either way.
    std::sort(out.begin(), out.end(), [&](size_t a, size_t b) { return squared(a) > squared(b); });
}

void CloudField::drawPuff(GeometryEmitter& gl, const Vector3& centre, const CloudPuff& puff, float opacity)
{
    const float pi = std::numbers::pi_v<float>;
    for (int i = 0; i < kBands; ++i) {
        // Latitude runs from -pi/2 at the bottom pole to pi/2 at the top; if kBands were 8, band 0
        // would span -pi/2 to -3pi/8.
        const float a0 = static_cast<float>(i) * pi / kBands - pi / 2.0f;
        const float a1 = static_cast<float>(i + 1) * pi / kBands - pi / 2.0f;
        gl.begin(Primitive::TriangleStrip);
        for (int j = 0; j <= kColumns; ++j) {
            const float o = static_cast<float>(j) * 2.0f * pi / kColumns;
            const float co = std::cos(o), so = std::sin(o);
            for (const float a : {a0, a1}) {
                const float ca = std::cos(a), sa = std::sin(a);
                // Alpha is (sin a + 1) / 2 times opacity: 0 at the bottom pole, half the opacity
                // at the equator and the full opacity at the top.
                gl.color(1.0f, 1.0f, 1.0f, (sa + 1.0f) * 0.5f * opacity);
                gl.vertex(centre.x + puff.sizeX * ca * co, centre.y + puff.sizeY * sa, centre.z + puff.sizeZ * ca * so);
            }
        }
        gl.end();
    }
}

void CloudField::draw(GeometryEmitter& gl, const std::vector<AreaCloud>& clouds, const std::vector<size_t>& order)
{
    beginClouds(gl);
    for (const size_t index : order) {
        const AreaCloud& cloud = clouds[index];
        for (const CloudPuff& puff : cloud.puffs) {
            // Each puff sits at its offset from the cloud's position, and the cloud's shade serves
            // as the puff's opacity.
            const Vector3 centre(cloud.x + puff.offsetX, cloud.y + puff.offsetY, cloud.z + puff.offsetZ);
            drawPuff(gl, centre, puff, cloud.shade);
        }
    }

    endClouds(gl);
}

void CloudField::draw(GeometryEmitter& gl, CloudMesh& mesh, const std::vector<size_t>& order)
{
    beginClouds(gl);
    mesh.draw(gl, order);
    endClouds(gl);
}
