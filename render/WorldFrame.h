#pragma once
#include <array>
#include <vector>

#include "data/Vector3.h"
#include "formats/HXArea.h"
#include "render/Frustum.h"

// The choices a world frame makes before it draws anything, as plain
// functions of the camera and the view distance, so that they are checked
// without a GL context: which terrain blocks are drawn, which blocks make the
// surroundings of the target picture, and the fog and sky distances.
//
// The terrain is the area's grid of blocks: block b lies in column b mod 18
// and row b div 18, rows towards +z.
struct WorldFrame {
    static constexpr int kBlocksPerSide = HXArea::kBlocksPerSide;
    static constexpr int kBlockCount = HXArea::kBlockCount;
    static constexpr float kBlockSize = HXArea::kBlockSize;
    static constexpr float kHalfExtent = HXArea::kHalfExtent;

    // Fog and the sky dome scale with the view distance D.
    static constexpr float kFogStartFactor = 0.4f;
    static constexpr float kFogEndFactor = 0.93f;
    static constexpr float kSkyRadiusFactor = 0.98f;
    static constexpr float kFogColor[4] = {0.89f, 0.89f, 0.98f, 1.0f};

    // Centre of a block (y 0).
    static Vector3 blockCentre(int block);
    // True when the block's centre lies within the view distance of the
    // camera, measured horizontally (the squares compared in single
    // precision, the distance itself counting as within).
    static bool withinViewDistance(int block, const Vector3& camera, int maxViewDistance);

    // Appends to `out`, in block order, every block within the view distance
    // whose bounds pass the frustum. boundsOf(block, min, max) fills the
    // block's bounds and returns false for a block that has none (never read,
    // or too small to draw), which is then not drawn.
    template <class BoundsOf>
    static void visibleBlocks(const Frustum& frustum, const Vector3& camera, int maxViewDistance, BoundsOf&& boundsOf,
                              std::vector<int>& out)
    {
        for (int block = 0; block < kBlockCount; ++block) {
            if (!withinViewDistance(block, camera, maxViewDistance)) continue;
            Vector3 min, max;
            if (boundsOf(block, min, max) && frustum.boxVisible(min, max)) out.push_back(block);
        }
    }

    // The block the camera is over, counted as the target picture counts it:
    // coordinates shifted by 180 km, truncated towards zero, so a camera just
    // outside the west or south edge still counts as over the first column
    // or row. Far outside (or not a number) it is an index no neighbour of
    // which lies on the terrain.
    static int cameraBlock(const Vector3& camera);

    // The surroundings the target picture draws: the camera's block and its
    // eight neighbours in the order c, c + 1, c - 1, c + 18, c - 18, c + 19,
    // c - 17, c + 17, c - 19, without those outside 0 to 323. Only the index
    // range is tested: c + 1 of a block in the last column is the first block
    // of the next row.
    struct BlockList {
        std::array<int, 9> blocks{};
        int count = 0;
        const int* begin() const { return blocks.data(); }
        const int* end() const { return blocks.data() + count; }
    };
    static BlockList localBlocks(const Vector3& camera);

    static float fogStart(int maxViewDistance) { return kFogStartFactor * static_cast<float>(maxViewDistance); }
    static float fogEnd(int maxViewDistance) { return kFogEndFactor * static_cast<float>(maxViewDistance); }
    static float skyRadius(int maxViewDistance) { return kSkyRadiusFactor * static_cast<float>(maxViewDistance); }
};
