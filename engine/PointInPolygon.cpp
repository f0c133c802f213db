/*
 * Runs the even-odd ray test over a copy of the polygon's non-null vertices, closing the ring by
 * pairing the last vertex with the first.
 */
#include "engine/PointInPolygon.h"

#include <cstddef>

bool pointInPolygon(const PolygonPoint& point, const std::vector<PolygonPoint*>& polygon)
{
    std::vector<const PolygonPoint*> vertices;
    vertices.reserve(polygon.size());
    for (const PolygonPoint* vertex : polygon)
        if (vertex) vertices.push_back(vertex);
    const size_t n = vertices.size();
    if (n == 0) return false;

    bool inside = false;
    for (size_t i = 0; i < n; ++i) {
        const PolygonPoint& a = *vertices[i];
        const PolygonPoint& b = *vertices[(i + 1) % n];
        // Only an edge that straddles the point's height can be crossed, so
        // y2 - y1 is never 0 below.
        if ((point.y < a.y) != (point.y < b.y)) {
            // The differences are taken in 64 bits, so int32 extremes do not overflow. For the
            // edge (0,0)-(10,10) and the point (3,5): 10 * 5 / 10 + 0 = 5, which is greater than
            // 3, so the edge toggles.
            const double crossX = double(int64_t{b.x} - a.x) * double(int64_t{point.y} - a.y) /
                                      double(int64_t{b.y} - a.y) +
                                  a.x;
            // The comparison is strict, so a crossing exactly at the point's x does not toggle.
            if (crossX > point.x) inside = !inside;
        }
    }
    return inside;
}
