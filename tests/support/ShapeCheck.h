#pragma once
#include <gtest/gtest.h>

#include <cstdint>

class RLEShape;

namespace vftest {

// Passes when the shape was read from a one-colour picture of width x height
// (as shapechunk::picture makes): its box has that size and every pixel of
// its expanded image is the colour.
testing::AssertionResult shapeShows(const RLEShape* shape, int width, int height, uint8_t colour);

// Passes when the shape holds no data (it draws nothing).
testing::AssertionResult shapeIsEmpty(const RLEShape* shape);

} // namespace vftest
