#pragma once
#include "engine/PointInPolygon.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class PalettedDisplay;
class ShapeSet;
struct EFCT;

// What an animated sprite draws from; the gameflow scene that makes the
// sprite fills it.
struct SpriteAnimation {
    ShapeSet* shapes = nullptr;         // shape 0 is the still frame
    std::vector<uint8_t>* frames = nullptr;  // frame list (shape indices), or null
    uint8_t frameIndex = 0;             // the next frame to show
    uint8_t mode = 0;                   // 0 loops, 1 plays once when clicked
    std::vector<EFCT*>* effects = nullptr;
    std::vector<EFCT*>* requirements = nullptr;
    uint8_t spriteId = 0;
    uint8_t clickAnimationRunning = 0;
    // Where the sprite came from, kept for the screens that rebuild or
    // inspect it: its hit rectangle as given (x1, y1, x2, y2) and its hit
    // polygon (both null when it has none), the archive entry of its shapes
    // and the second byte of the gameflow sprite's INFO.
    std::array<uint16_t, 4>* rect = nullptr;
    std::vector<PolygonPoint*>* polygon = nullptr;
    uint8_t shapeIndex = 0;
    uint8_t secondInfoByte = 0;
};
// The front end's name for the same record.
using SpriteFrames = SpriteAnimation;

// A sprite of the 2D screens. It advances one frame after more than 12 ticks
// of 10 ms since its last step, may be hidden by requirements on the career
// flags, and runs its callback when clicked (after its click animation, when
// it has one). The screen that owns it hit-tests its rectangle or polygon.
class AnimatedSprite {
public:
    using Callback = std::function<void(std::vector<EFCT*>*, uint8_t)>;

    // One shape to draw: its index in the set, and whether it goes at the
    // still frame's anchor (otherwise at its own position).
    struct DrawStep {
        size_t shapeIndex = 0;
        bool atAnchor = true;
        bool operator==(const DrawStep&) const = default;
    };

    AnimatedSprite();

    void draw();
    bool checkRequirements(const std::unordered_map<uint8_t, bool>& flags);
    void click();

    // The frame logic of draw without the drawing: given whether this call
    // advances, the set's shape count and its source indices, moves the
    // record on, fires the callback, and returns the shapes to draw in order
    // (shape 0 first).
    std::vector<DrawStep> stepFrames(bool advance, size_t shapeCount, const std::vector<uint8_t>& sourceIndices);
    // Whether a draw at `nowTicks` (10 ms units) advances; restarts the count
    // when it does.
    bool takeAdvance(uint32_t nowTicks);

    uint32_t timeBase = 0;
    PalettedDisplay* display = nullptr;
    uint8_t id = 0;
    bool visible = true;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<PolygonPoint*>* polygon = nullptr;
    std::string* label = nullptr;
    Callback callback;
    SpriteAnimation* animation = nullptr;
};
