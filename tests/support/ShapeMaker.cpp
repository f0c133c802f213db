/*
 * Encodes test pictures into RLEShape objects while keeping the encoded bytes alive in the maker.
 */
#include "support/ShapeMaker.h"

namespace vftest {

std::unique_ptr<RLEShape> ShapeMaker::makeOwned(const RleImage& image)
{
    // Each buffer sits behind its own unique_ptr, so growing bytes_ never moves the data that
    // earlier shapes were initialised with.
    bytes_.push_back(std::make_unique<std::vector<uint8_t>>(encodeRleShape(image)));
    auto shape = std::make_unique<RLEShape>();
    shape->init(bytes_.back()->data(), bytes_.back()->size());
    return shape;
}

RLEShape* ShapeMaker::make(const RleImage& image)
{
    shapes_.push_back(makeOwned(image));
    return shapes_.back().get();
}

} // namespace vftest
