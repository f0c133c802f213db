#pragma once
#include "data/PakArchive.h"
#include "data/RLEShape.h"

#include <cstdint>
#include <memory>

class PalettedDisplay;

// The cursor of the 320x200 frame: its position (the hot spot), its shapes,
// and the per-frame edge state of its three buttons, which the engine's
// input pass writes and the activities read (and may consume).
class MouseCursor {
public:
    // Edge states of a button.
    static constexpr int32_t kNoEdge = 0;
    static constexpr int32_t kPressed = 1;
    static constexpr int32_t kReleased = 2;

    static constexpr int kShapeCount = 4;

    // The process-wide cursor, created on first use; never null.
    static MouseCursor* instance();
    static void destroyInstance();

    MouseCursor();
    ~MouseCursor();
    MouseCursor(const MouseCursor&) = delete;
    MouseCursor& operator=(const MouseCursor&) = delete;

    // Loads the four shapes from "MOUSE.SHP"; shapes the file lacks stay
    // missing, and without both drawn shapes (0 and 1) nothing is drawn.
    void init();
    // Draws the normal shape (state 0) or the over-a-zone shape (state 1)
    // with its hot spot at the position, into the display's surface.
    void draw();
    void clearFrameButtons();

    // The edge of a button from its state now and in the previous pass.
    static int32_t edge(bool downNow, bool downBefore);

    // A loaded shape, or null.
    RLEShape* shape(int i) const { return i >= 0 && i < kShapeCount ? shapes[i].get() : nullptr; }
    bool shapesLoaded() const { return shapes[0] && shapes[1]; }

    int32_t x = 0;
    int32_t y = 0;
    int32_t shapeState = 0;
    bool visible = false;
    PalettedDisplay* display = nullptr;
    int32_t firstButton = kNoEdge;
    int32_t secondButton = kNoEdge;
    int32_t thirdButton = kNoEdge;

private:
    PakArchive archive;
    std::unique_ptr<RLEShape> shapes[kShapeCount];
};
