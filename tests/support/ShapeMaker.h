#pragma once
#include "data/RLEShape.h"
#include "support/RleWriter.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vftest {

// Shapes made from test pictures for code that takes shapes by pointer; the
// maker keeps the bytes each shape points into (and the shapes it owns) for
// as long as it lives.
class ShapeMaker {
public:
    // A shape the maker owns.
    RLEShape* make(const RleImage& image);
    // A shape the caller owns; its bytes stay with the maker.
    std::unique_ptr<RLEShape> makeOwned(const RleImage& image);

private:
    std::vector<std::unique_ptr<std::vector<uint8_t>>> bytes_;
    std::vector<std::unique_ptr<RLEShape>> shapes_;
};

} // namespace vftest
