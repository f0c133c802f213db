/*
 * gtest predicates that check a parsed RLEShape's size and pixels, or check that it is empty, and
 * say what differs.
 */
#include "support/ShapeCheck.h"

#include "data/RLEShape.h"

namespace vftest {

testing::AssertionResult shapeShows(const RLEShape* shape, int width, int height, uint8_t colour)
{
    if (!shape) return testing::AssertionFailure() << "no shape";
    // Pixels are read only from an expanded shape, so this check comes before getPixels().
    if (!shape->isExpanded()) return testing::AssertionFailure() << "shape not expanded";
    if (shape->width() != width || shape->height() != height)
        return testing::AssertionFailure() << "shape is " << shape->width() << "x" << shape->height() << ", not "
                                           << width << "x" << height;
    const uint8_t* pixels = shape->getPixels();
    // The loop spans the buffer's own dimensions, which can differ from width and height. Every
    // buffer pixel must match, so a transparent margin fails.
    const int count = shape->bufferWidth() * shape->bufferHeight();
    for (int i = 0; i < count; ++i)
        if (pixels[i] != colour)
            return testing::AssertionFailure() << "pixel " << i << " is " << int(pixels[i]) << ", not " << int(colour);
    return testing::AssertionSuccess();
}

testing::AssertionResult shapeIsEmpty(const RLEShape* shape)
{
    if (!shape) return testing::AssertionFailure() << "no shape";
    if (shape->hasData()) return testing::AssertionFailure() << "shape has " << shape->getDataSize() << " bytes";
    return testing::AssertionSuccess();
}

} // namespace vftest
