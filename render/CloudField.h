#pragma once
#include <cstddef>
#include <vector>

#include "data/Vector3.h"
#include "formats/AreaCloud.h"

class CloudMesh;
class GeometryEmitter;

// The area's clouds as soft white ellipsoids: each puff opaque at its top and
// fading to nothing at its bottom, clouds blended far over near. Drawn right
// after the sky with neither depth test nor depth writes, so that everything
// drawn later covers them.
struct CloudField {
    // Latitude bands and columns of one puff.
    static constexpr int kBands = 6;
    static constexpr int kColumns = 12;

    // The clouds to draw, as indexes into `clouds`: those whose centre lies in
    // the square of half-side `distance` around the eye (a square, not a
    // circle), farthest first by horizontal distance. The list is cleared
    // first; its capacity is kept from frame to frame.
    static void candidates(const std::vector<AreaCloud>& clouds, const Vector3& eye, float distance,
                           std::vector<size_t>& out);

    // Draws the listed clouds, in the list's order, with blending and without
    // depth; leaves depth test and writes on, culling on, blending off.
    static void draw(GeometryEmitter& gl, const std::vector<AreaCloud>& clouds, const std::vector<size_t>& order);
    // The same picture from the puffs worked out once (the mesh must hold
    // the clouds the list indexes).
    static void draw(GeometryEmitter& gl, CloudMesh& mesh, const std::vector<size_t>& order);

    // One puff: kBands strips of kColumns + 1 columns, each column the point
    // at the band's lower latitude then at its upper one.
    static void drawPuff(GeometryEmitter& gl, const Vector3& centre, const CloudPuff& puff, float opacity);
};
