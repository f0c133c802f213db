/*
 * Places the area's blocks in world space and, from the camera alone, picks the block under it,
 * its neighbouring blocks, and whether a block is within the view distance. Block indices go in;
 * centres, a block index or a list of up to nine indices come out.
 */
#include "render/WorldFrame.h"

#include <cmath>

Vector3 WorldFrame::blockCentre(int block)
{
    // The grid is centred on the origin. With 18 blocks a side, side is 9, so block 0 (column 0,
    // row 0) has its centre at -9 blocks plus half a block on both x and z, and block 19 (column
    // 1, row 1) has it at -8 blocks plus half a block.
    const float half = kBlockSize / 2.0f;
    const int side = kBlocksPerSide / 2;
    return Vector3(static_cast<float>(block % kBlocksPerSide - side) * kBlockSize + half, 0.0f,
                   static_cast<float>(block / kBlocksPerSide - side) * kBlockSize + half);
}

bool WorldFrame::withinViewDistance(int block, const Vector3& camera, int maxViewDistance)
{
    const Vector3 centre = blockCentre(block);
    const float dx = centre.x - camera.x;
    const float dz = centre.z - camera.z;
    const float distance = static_cast<float>(maxViewDistance);
    return dx * dx + dz * dz <= distance * distance;
}

int WorldFrame::cameraBlock(const Vector3& camera)
{
    // Beyond this the camera is far off the terrain, and converting the
    // coordinate to an integer could overflow.
    constexpr float kFar = 1.0e8f;
    // Each neighbour offset in localBlocks is at most 19, so every index built from -10 times the
    // block count stays negative. A far or NaN camera therefore gets an empty list.
    if (!(std::fabs(camera.x) < kFar) || !(std::fabs(camera.z) < kFar)) return -10 * kBlockCount;
    // Both the float-to-int cast and the integer division truncate towards zero. A shifted
    // coordinate anywhere between minus one block and one block therefore gives column 0. A camera
    // east of the last column gets a column of 18 or more, which adds into the row part of the
    // index.
    const int column = static_cast<int>(camera.x + kHalfExtent) / static_cast<int>(kBlockSize);
    const int row = static_cast<int>(camera.z + kHalfExtent) / static_cast<int>(kBlockSize);
    return column + kBlocksPerSide * row;
}

WorldFrame::BlockList WorldFrame::localBlocks(const Vector3& camera)
{
    const int c = cameraBlock(camera);
    const int n = kBlocksPerSide;
    BlockList list;
    // The order is fixed and matches the target picture; entries are kept only by the index range
    // test.
    for (int block : {c, c + 1, c - 1, c + n, c - n, c + n + 1, c - n + 1, c + n - 1, c - n - 1})
        if (block >= 0 && block < kBlockCount) list.blocks[list.count++] = block;
    return list;
}
