#pragma once
#include <memory>

class ShapeSet;

// A shape set that its holder made and that nothing else draws. A set frees
// the shapes and palettes it read itself; the type stays for its holders.
struct ShapeSetRelease {
    void operator()(ShapeSet* set) const;
};
using OwnedShapeSet = std::unique_ptr<ShapeSet, ShapeSetRelease>;
