#pragma once
#include <cstdint>
#include <unordered_map>

#include "formats/EntityRecords.h"

class HXArea;
struct TerrainBlock;

// Bounds of terrain blocks for the view test, computed once per area, detail
// level and block. Areas are told apart by address: the bounds of an area
// that has been freed stay until clear, so whoever loads a new area clears
// first.
class BlockBoundsCache {
public:
    // Extra room around a block's vertices: the view test must not drop a
    // block whose edge cells (which reach into the next block) or whose
    // outermost vertices lie just outside the view.
    static constexpr float kHeightMargin = 200.0f;
    static constexpr float kMinSideMargin = 100.0f;

    // The block's bounds, computed and kept on the first request. A block
    // index outside 0 to 323, a level outside 0 to 2, a null area and a block
    // without a grid of vertices give (and keep) the box of six zeros.
    const BoundingBox& blockBounds(const HXArea* area, int level, int block);
    // Fills the cache for every block of each level from min(levelA, levelB)
    // to max(levelA, levelB); levels beyond those the area has would only
    // hold zero boxes and are left out. Nothing for a null area.
    void precompute(const HXArea* area, int levelA, int levelB);
    // Forgets every area's bounds.
    void clear() { areas_.clear(); }

    // Number of boxes held for the area (0 for one never asked about).
    size_t size(const HXArea* area) const;

    // The bounds of one block's vertices with the margins above; zeros for a
    // block without a grid of at least 2 x 2 vertices.
    static BoundingBox compute(const TerrainBlock& block);

private:
    std::unordered_map<const HXArea*, std::unordered_map<uint64_t, BoundingBox>> areas_;
};
