/*
 * Turns each cloud's puffs into triangle-strip vertices once and reuses them from frame to frame.
 * update compares the clouds by value with its stored copy and rebuilds only when they differ. A
 * rebuild fills the vertex array and records each cloud's first vertex and strip count. draw then
 * turns a list of cloud indexes into one first/count pair per strip and passes them all to the
 * emitter in one call.
 */
#include "render/CloudMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/CloudField.h"

namespace {

// 26 vertices per strip with 12 columns: 13 columns, the first repeated at 2 pi to close the ring,
// each giving two points.
constexpr int32_t kStripVertices = 2 * (CloudField::kColumns + 1);

bool samePuff(const CloudPuff& a, const CloudPuff& b)
{
    return a.offsetX == b.offsetX && a.offsetY == b.offsetY && a.offsetZ == b.offsetZ && a.sizeX == b.sizeX &&
           a.sizeY == b.sizeY && a.sizeZ == b.sizeZ;
}

bool sameCloud(const AreaCloud& a, const AreaCloud& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.shade == b.shade &&
           std::equal(a.puffs.begin(), a.puffs.end(), b.puffs.begin(), b.puffs.end(), samePuff);
}

} // namespace

void CloudMesh::appendPuff(std::vector<ColouredVertex>& out, float x, float y, float z, const CloudPuff& puff,
                           float opacity)
{
    // The same sums, in the same order, as the puff drawn vertex by vertex.
    const float pi = std::numbers::pi_v<float>;
    for (int i = 0; i < CloudField::kBands; ++i) {
        const float a0 = static_cast<float>(i) * pi / CloudField::kBands - pi / 2.0f;
        const float a1 = static_cast<float>(i + 1) * pi / CloudField::kBands - pi / 2.0f;
        for (int j = 0; j <= CloudField::kColumns; ++j) {
            const float o = static_cast<float>(j) * 2.0f * pi / CloudField::kColumns;
            const float co = std::cos(o), so = std::sin(o);
            // With 6 bands, band 0 runs from latitude -pi/2 to -pi/3; alpha (sin a + 1) / 2 times
            // opacity is 0 at the bottom pole, opacity / 2 at the equator and opacity at the top.
            for (const float a : {a0, a1}) {
                const float ca = std::cos(a), sa = std::sin(a);
                out.push_back({x + puff.sizeX * ca * co, y + puff.sizeY * sa, z + puff.sizeZ * ca * so, 1.0f, 1.0f,
                               1.0f, (sa + 1.0f) * 0.5f * opacity});
            }
        }
    }
}

bool CloudMesh::holds(const std::vector<AreaCloud>& clouds) const
{
    // A build has happened: an empty field at first is not yet built.
    return builds_ > 0 && std::equal(clouds.begin(), clouds.end(), built_.begin(), built_.end(), sameCloud);
}

void CloudMesh::update(const std::vector<AreaCloud>& clouds)
{
    if (holds(clouds)) return;
    ++builds_;
    built_ = clouds;
    vertices_.clear();
    firstVertex_.clear();
    stripCount_.clear();
    size_t total = 0;
    for (const AreaCloud& cloud : clouds) total += cloud.puffs.size();
    // Too many vertices for the int offsets of the GL's arrays: such a cloud
    // field is no area's, and none of it is kept.
    if (total * CloudField::kBands * kStripVertices > static_cast<size_t>(INT32_MAX / 2)) total = 0;
    // 156 vertices per puff; reserving up front keeps the appends below from reallocating.
    vertices_.reserve(total * CloudField::kBands * kStripVertices);
    for (const AreaCloud& cloud : clouds) {
        firstVertex_.push_back(static_cast<int32_t>(vertices_.size()));
        // Past the limit every cloud still gets an entry, with no strips, so indexes into the list
        // stay valid and draw emits nothing.
        if (total == 0) {
            stripCount_.push_back(0);
            continue;
        }
        for (const CloudPuff& puff : cloud.puffs)
            appendPuff(vertices_, cloud.x + puff.offsetX, cloud.y + puff.offsetY, cloud.z + puff.offsetZ, puff,
                       cloud.shade);
        stripCount_.push_back(static_cast<int32_t>(cloud.puffs.size()) * CloudField::kBands);
    }
}

void CloudMesh::draw(GeometryEmitter& gl, const std::vector<size_t>& order)
{
    firsts_.clear();
    counts_.clear();
    for (const size_t c : order) {
        if (c >= stripCount_.size()) continue;
        int32_t first = firstVertex_[c];
        // A cloud's strips sit back to back, so strip k starts kStripVertices after strip k - 1.
        for (int32_t k = 0; k < stripCount_[c]; ++k, first += kStripVertices) {
            firsts_.push_back(first);
            counts_.push_back(kStripVertices);
        }
    }
    gl.drawStrips(vertices_.data(), firsts_.data(), counts_.data(), firsts_.size());
}
