#pragma once
#include "formats/AnimationMotion.h"
#include "formats/OwnedShapeSet.h"

#include <cstdint>
#include <memory>

class HXPalette;
class PakArchive;

// An animated sprite of a cut-scene shot: it moves like a layer and steps
// through the shapes of its set once per tick, looping or holding the last.
struct AnimationSprite : AnimationMotion {
    std::unique_ptr<PakArchive> shapesArchive;
    int32_t shapesEntry = 0;
    OwnedShapeSet shapeSet;
    HXPalette* palette = nullptr;
    std::unique_ptr<PakArchive> paletteArchive;
    uint8_t paletteEntry = 0;
    int16_t firstFrame = 0;
    int16_t unreadShort = 0;  // kept from the file, not used
    int32_t unreadWord = 0;   // kept from the file, not used
    uint8_t baseFrame = 0;    // nonzero: shape 1 is drawn beneath the frame
    bool keepPalette = false;
    int32_t currentFrame = 1;
    bool loop = false;

    AnimationSprite();
    ~AnimationSprite();
};
