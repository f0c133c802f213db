#pragma once
#include "formats/AnimationMotion.h"
#include "formats/OwnedShapeSet.h"

#include <cstdint>
#include <memory>

class HXPalette;
class PakArchive;

// A background or foreground layer of a cut-scene shot: one shape of a shape
// set, moving from its start towards its end position by a step per tick.
// The layer owns the archives and the shape set it was read with.
struct AnimationLayer : AnimationMotion {
    std::unique_ptr<PakArchive> shapesArchive;   // null when the path was not found
    OwnedShapeSet shapeSet;                      // null when no set was built
    std::unique_ptr<PakArchive> paletteArchive;  // null when absent or not found
    uint8_t paletteEntry = 0;
    HXPalette* palette = nullptr;  // the set's first palette, or null
    int32_t frame = 0;
    int32_t shapesEntry = 0;
    bool keepPalette = false;

    AnimationLayer();
    ~AnimationLayer();
};
