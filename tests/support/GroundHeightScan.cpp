/*
 * Reference answer for the area's ground height at (x, z). It picks one terminal block from the
 * shifted coordinates, finds the block vertex nearest in the x-z plane by scanning all of them,
 * and blends the heights of that vertex's grid cell bilinearly, adding a fixed 5. Any point that
 * cannot be placed yields 0.
 */
#include "support/GroundHeightScan.h"

#include "formats/HXArea.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vftest {

float scannedGroundHeight(const HXArea& area, float x, float z)
{
    const float fx = x + 180000.0f;
    const float fz = z + 180000.0f;
    if (!std::isfinite(fx) || !std::isfinite(fz) || std::fabs(fx) >= 2147483648.0f || std::fabs(fz) >= 2147483648.0f)
        return 0.0f;
    // With x = z = 0, fx = fz = 180000, which gives column 9 and row 9, so block = 9 + 18 * 9 =
    // 171.
    const int block = static_cast<int>(fx) / 20000 + 18 * (static_cast<int>(fz) / 20000);
    if (block < 0 || block > 323) return 0.0f;
    const TerrainBlock& b = area.blocks[0][block];
    const int s = b.side;
    float best = FLT_MAX;
    int found = -1;
    // A block with side 0 has no vertices, so found stays -1 and the result is 0.
    for (int i = 0; i < s * s; ++i) {
        const float dx = x - b.vertices[i].x;
        const float dz = z - b.vertices[i].z;
        const float d = dx * dx + dz * dz;
        if (d < best) {
            // The strict comparison keeps the first vertex found among equally near ones.
            best = d;
            found = i;
        }
    }
    if (found < 0) return 0.0f;
    const int r = found / s;
    const int c = found % s;
    const TerrainVertex& A = b.vertices[found];
    // A vertex in the grid's last row or column has no cell beyond it, so its own height is used
    // unblended.
    if (c >= s - 1 || r >= s - 1) return A.y + 5.0f;
    const TerrainVertex& B = b.vertices[found + 1];
    const TerrainVertex& C = b.vertices[found + s];
    const TerrainVertex& D = b.vertices[found + s + 1];
    float t = B.x - A.x > 0.0001f ? (x - A.x) / (B.x - A.x) : 0.0f;
    float u = C.z - A.z > 0.0001f ? (z - A.z) / (C.z - A.z) : 0.0f;
    // t runs toward the next vertex in the row and u toward the next row; both are clamped to [0,
    // 1].
    t = std::max(std::min(t, 1.0f), 0.0f);
    u = std::max(std::min(u, 1.0f), 0.0f);
    return ((1 - t) * A.y + t * B.y) * (1 - u) + (t * D.y + (1 - t) * C.y) * u + 5.0f;
}

} // namespace vftest
