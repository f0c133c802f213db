#pragma once
#include "data/RLEShape.h"
#include "data/ShapeSet.h"
#include "display/IndexedSurface.h"

#include <cstddef>
#include <string>

class ShapeFont;

// Small drawing steps the cockpit's instruments and pages share.
namespace cockpitdraw {

// Shape `index` of a set: shape 0 stands in for a number past the set's end,
// and an empty set has none at all.
inline RLEShape* shapeOf(const ShapeSet& set, size_t index)
{
    return set.count() == 0 ? nullptr : set.getShape(index);
}

// A shape with its top-left corner at (x, y), cut to the surface.
inline void drawAt(IndexedSurface& surface, RLEShape* shape, int x, int y)
{
    if (!shape) return;
    shape->x = x;
    shape->y = y;
    surface.drawShape(shape);
}

// A shape with its top-left corner at (x, y), kept inside the rectangle.
inline void drawClippedAt(IndexedSurface& surface, RLEShape* shape, int x, int y, int x0, int x1, int y0, int y1)
{
    if (!shape) return;
    shape->x = x;
    shape->y = y;
    surface.drawShapeClipped(shape, x0, x1, y0, y1);
}

// Text at `at`, moved on to where it ends; nothing without a font.
inline void print(IndexedSurface& surface, const ShapeFont* font, TextPosition& at, const std::string& text,
                  uint8_t colour, int spacing = 2, int spaceWidth = 2)
{
    if (!font || text.empty()) return;
    surface.printText(font, at, text.c_str(), colour, 0, static_cast<int>(text.size()), spacing, spaceWidth);
}

inline void printAt(IndexedSurface& surface, const ShapeFont* font, int x, int y, const std::string& text,
                    uint8_t colour, int spacing = 2, int spaceWidth = 2)
{
    TextPosition at{x, y};
    print(surface, font, at, text, colour, spacing, spaceWidth);
}

} // namespace cockpitdraw
