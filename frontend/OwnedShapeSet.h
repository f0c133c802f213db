#pragma once
#include <memory>

class ShapeSet;

// A shape set that its holder made and that nothing else draws: releasing it
// releases its shapes and palettes too (a plain ShapeSet leaves them alive).
struct ShapeSetRelease {
    void operator()(ShapeSet* set) const;
};
using OwnedShapeSet = std::unique_ptr<ShapeSet, ShapeSetRelease>;
