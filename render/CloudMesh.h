#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/AreaCloud.h"
#include "render/GeometryEmitter.h"

// The puffs of an area's clouds worked out once: their vertices and colours
// do not change from frame to frame, only which clouds are drawn and in what
// order. Built from the clouds on first use and again whenever they differ
// from the clouds it was built from (compared by value: the list of another
// area may sit where a freed one was); every frame then hands the chosen
// clouds' strips to the emitter in one call. The vertices are exactly those
// of CloudField::drawPuff.
class CloudMesh {
public:
    // Makes sure the mesh holds `clouds`.
    void update(const std::vector<AreaCloud>& clouds);
    // The strips of the listed clouds (indexes into the clouds of the last
    // update), in the list's order; indexes the mesh does not hold are passed
    // over.
    void draw(GeometryEmitter& gl, const std::vector<size_t>& order);

    // Appends the strips of one puff to `out` (kBands strips of
    // 2 x (kColumns + 1) vertices each).
    static void appendPuff(std::vector<ColouredVertex>& out, float x, float y, float z, const CloudPuff& puff,
                           float opacity);

    size_t vertexCount() const { return vertices_.size(); }
    // How many times the mesh has been built.
    size_t builds() const { return builds_; }

private:
    bool holds(const std::vector<AreaCloud>& clouds) const;

    // A copy of the clouds the mesh was built from.
    std::vector<AreaCloud> built_;
    std::vector<ColouredVertex> vertices_;
    // Strip k of cloud c is vertices_[firstStrip_[c] + k ...]: every strip
    // has the same length.
    std::vector<int32_t> firstVertex_;
    std::vector<int32_t> stripCount_;
    std::vector<int32_t> firsts_;
    std::vector<int32_t> counts_;
    size_t builds_ = 0;
};
