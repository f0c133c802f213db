/*
 * Checks pointInPolygon, which takes a point and a vector of PolygonPoint pointers, against tables
 * of points for a square, a concave U, a slanted quadrilateral, degenerate and full-range
 * polygons, and vertex lists holding nulls. The Polygon helper owns the vertices and builds the
 * pointer list that the function takes.
 */
#include "engine/PointInPolygon.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Polygon {
    explicit Polygon(std::vector<PolygonPoint> points) : points(std::move(points))
    {
        // The pointers address this object's own points vector, so they stay valid only while that
        // vector is not resized and the Polygon is not copied. The tests build each Polygon in
        // place and never add points afterwards.
        for (PolygonPoint& p : this->points) pointers.push_back(&p);
    }
    std::vector<PolygonPoint> points;
    std::vector<PolygonPoint*> pointers;
};

TEST(PointInPolygon, SquareTable)
{
    const Polygon square({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    struct Case {
        int32_t x, y;
        bool inside;
    } cases[] = {
        {5, 5, true}, {15, 5, false}, {0, 5, true}, {10, 5, false}, {-1, 5, false},
        {5, 0, true}, {5, 10, false}, {5, -1, false}, {5, 11, false},
    };
    // The expected values make the edges half-open. Points on the left (x 0) and bottom (y 0)
    // edges count as inside, and points on the right (x 10) and top (y 10) edges count as outside.
    for (const Case& c : cases)
        EXPECT_EQ(pointInPolygon({c.x, c.y}, square.pointers), c.inside) << c.x << "," << c.y;
}

TEST(PointInPolygon, ConcaveAndDiagonalShapes)
{
    // A "U": the notch between the arms is outside.
    const Polygon u({{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}});
    EXPECT_TRUE(pointInPolygon({5, 20}, u.pointers));
    EXPECT_TRUE(pointInPolygon({25, 20}, u.pointers));
    EXPECT_FALSE(pointInPolygon({15, 20}, u.pointers));
    EXPECT_TRUE(pointInPolygon({15, 5}, u.pointers));

    const Polygon quad({{100, 50}, {150, 60}, {140, 120}, {90, 100}});
    EXPECT_TRUE(pointInPolygon({120, 80}, quad.pointers));
    // The edge from (90,100) to (100,50) crosses y 55 at x 99, so (95,55) lies to its left,
    // outside the shape.
    EXPECT_FALSE(pointInPolygon({95, 55}, quad.pointers));
}

TEST(PointInPolygon, DegeneratePolygons)
{
    EXPECT_FALSE(pointInPolygon({0, 0}, {}));
    const Polygon single({{5, 5}});
    EXPECT_FALSE(pointInPolygon({5, 5}, single.pointers));
    const Polygon flat({{0, 5}, {10, 5}});
    EXPECT_FALSE(pointInPolygon({5, 5}, flat.pointers));
    // The square spans the whole int32 range, so its edges are 2^32 - 1 units long. The origin is
    // still expected to count as inside.
    const Polygon huge({{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}});
    EXPECT_TRUE(pointInPolygon({0, 0}, huge.pointers));
}

TEST(PointInPolygon, NullVerticesAreSkipped)
{
    Polygon square({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // The null sits between (10,0) and (10,10). With it in the list, (5,5) is still expected to
    // count as inside.
    square.pointers.insert(square.pointers.begin() + 2, nullptr);
    EXPECT_TRUE(pointInPolygon({5, 5}, square.pointers));
    std::vector<PolygonPoint*> onlyNull = {nullptr, nullptr};
    EXPECT_FALSE(pointInPolygon({5, 5}, onlyNull));
}

} // namespace
