#pragma once
#include <cstdint>
#include <vector>

// A vertex of a clickable polygon in the 320x200 frame.
struct PolygonPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// Even-odd crossing test: a ray from the point towards +x crosses the
// polygon's edges an odd number of times when the point is inside. Points on
// a left or top edge count as inside, on a right or bottom edge as outside.
// A polygon without points contains nothing; null vertices are skipped.
bool pointInPolygon(const PolygonPoint& point, const std::vector<PolygonPoint*>& polygon);
