/*
 * Computes an axis-aligned box around a terrain block's vertex grid, widened by fixed margins, and
 * caches it by area address, level and block index. blockBounds computes on a miss and keeps the
 * result, even the zero box from a bad index; precompute only requests every block of a clamped
 * level range.
 */
#include "render/BlockBoundsCache.h"

#include <algorithm>
#include <cmath>

#include "formats/HXArea.h"
#include "render/TerrainPass.h"

BoundingBox BlockBoundsCache::compute(const TerrainBlock& block)
{
    BoundingBox box;
    if (!TerrainPass::usable(block)) return box;
    const int d = block.side;
    float minX = INFINITY, minY = INFINITY, minZ = INFINITY;
    float maxX = -INFINITY, maxY = -INFINITY, maxZ = -INFINITY;
    for (int i = 0; i < d * d; ++i) {
        const TerrainVertex& v = block.vertices[i];
        minX = std::min(minX, v.x);
        minY = std::min(minY, v.y);
        minZ = std::min(minZ, v.z);
        maxX = std::max(maxX, v.x);
        maxY = std::max(maxY, v.y);
        maxZ = std::max(maxZ, v.z);
    }
    // One cell's spacing in x and z; twice that (at least 100 m) covers the
    // seam cells that join the block to its neighbours.
    const float cellX = std::fabs(block.vertices[1].x - block.vertices[0].x);
    // vertices[d] is the first vertex of the next row, so this is the row spacing; for example 30
    // m cells give a 60 m margin, which is raised to the 100 m minimum.
    const float cellZ = std::fabs(block.vertices[d].z - block.vertices[0].z);
    const float marginX = std::max(2.0f * cellX, kMinSideMargin);
    const float marginZ = std::max(2.0f * cellZ, kMinSideMargin);
    box.minX = minX - marginX;
    box.maxX = maxX + marginX;
    box.minY = minY - kHeightMargin;
    box.maxY = maxY + kHeightMargin;
    box.minZ = minZ - marginZ;
    box.maxZ = maxZ + marginZ;
    return box;
}

const BoundingBox& BlockBoundsCache::blockBounds(const HXArea* area, int level, int block)
{
    // The level goes in the high 32 bits and the block in the low 32: level 1, block 5 gives
    // 0x100000005. Negative values cast to large unsigned ones, so they never collide with valid
    // keys.
    const uint64_t key = (uint64_t{static_cast<uint32_t>(level)} << 32) | static_cast<uint32_t>(block);
    auto& boxes = areas_[area];
    const auto found = boxes.find(key);
    if (found != boxes.end()) return found->second;

    BoundingBox box;
    if (area && static_cast<unsigned>(level) < HXArea::kLevelCount &&
        static_cast<unsigned>(block) < HXArea::kBlockCount)
        box = compute(area->blocks[level][block]);
    // References to unordered_map values stay valid across later inserts, so the returned box
    // survives further requests until clear.
    return boxes.emplace(key, box).first->second;
}

void BlockBoundsCache::precompute(const HXArea* area, int levelA, int levelB)
{
    if (!area) return;
    const int first = std::max(std::min(levelA, levelB), 0);
    const int last = std::min(std::max(levelA, levelB), HXArea::kLevelCount - 1);
    for (int level = first; level <= last; ++level)
        for (int block = 0; block < HXArea::kBlockCount; ++block) blockBounds(area, level, block);
}

size_t BlockBoundsCache::size(const HXArea* area) const
{
    const auto found = areas_.find(area);
    return found == areas_.end() ? 0 : found->second.size();
}
