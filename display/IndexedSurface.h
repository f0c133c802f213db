#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

class RLEShape;
class ShapeFont;

// Where text is set: x of the next glyph and y of the foot of the line (a
// glyph's bottom row sits on it).
struct TextPosition {
    int x = 0;
    int y = 0;
};

// An 8-bit palette-indexed drawing surface: every 2D screen is composed on one.
// A pixel is a palette index (255 is the conventional transparent index); the
// pixel (x, y) is byte y * width + x, origin top-left, y growing downwards.
// Everything drawn is clipped or bounds-checked, so no coordinate a caller
// passes (however far off) writes outside the pixels or takes long.
class IndexedSurface {
public:
    IndexedSurface(int width, int height);
    ~IndexedSurface();
    IndexedSurface(const IndexedSurface&) = delete;
    IndexedSurface& operator=(const IndexedSurface&) = delete;

    // The pixels, row after row; callers may read and write them directly.
    uint8_t* pixels() { return pixels_.get(); }
    const uint8_t* pixels() const { return pixels_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }

    void clear();                      // every pixel = 255
    void fill(uint8_t colour);
    void fillRow(int row, uint8_t colour);
    void setPixel(int x, int y, uint8_t colour);

    // Opaque copy of a w x h block (row stride w) to (x, y), clipped.
    void blit(const uint8_t* source, int x, int y, int w, int h);
    // As blit, bytes equal to `key` left unchanged.
    void blitTransparent(const uint8_t* source, int x, int y, int w, int h, uint8_t key);
    // Copies the w x h region at (sourceX, sourceY) of a larger image (stride x
    // sourceHeight bytes) to (x, y); bytes 255 left unchanged; clipped to the
    // image and to the surface.
    void blitRegionTransparent(const uint8_t* source, int sourceStride, int sourceHeight, int sourceX,
                               int sourceY, int x, int y, int w, int h);

    // The shape at its own position; false for a null shape, else the shape
    // routine's result (true when a pixel fell outside the pixels).
    bool drawShape(RLEShape* shape);
    // The shape kept inside the rectangle (inclusive bounds, in the shape's
    // origin frame).
    bool drawShapeClipped(RLEShape* shape, int x0, int x1, int y0, int y1);

    // Lines: the start point is never plotted, the end point always is (clip
    // permitting); a line of length 0 draws nothing.
    void drawLine(int x0, int y0, int x1, int y1, uint8_t colour);
    void drawLineClipped(int x0, int y0, int x1, int y1, uint8_t colour, int xMin, int xMax, int yMin,
                         int yMax);
    // Plots only the points whose step index is a multiple of `step`.
    void drawLineStepped(int x0, int y0, int x1, int y1, uint8_t colour, int xMin, int xMax, int yMin,
                         int yMax, int step);
    // A line painted with a square brush of side 2 * (thickness / 2) + 1.
    void drawThickLine(int x0, int y0, int x1, int y1, uint8_t colour, unsigned thickness);
    // Outline from four lines; the corner (x0, y0) stays unpainted.
    void drawRect(int x0, int y0, int x1, int y1, uint8_t colour);
    void drawCircle(int cx, int cy, int radius, uint8_t colour);

    // Text set in a shape font; see the source for the rules.
    int textWidth(const ShapeFont* font, const char* text) const;
    void drawText(const ShapeFont* font, TextPosition& position, const char* text, uint8_t colour,
                  int startOffset, int length, int spacing, int spaceWidth, bool descenders,
                  bool heightAdvance);
    void printText(const ShapeFont* font, TextPosition& position, const char* text, uint8_t colour,
                   int startOffset, int length, int spacing, int spaceWidth);
    void printString(const ShapeFont* font, TextPosition position, const char* text, uint8_t colour);
    void printStringHeightAdvance(const ShapeFont* font, TextPosition position, const char* text,
                                  uint8_t colour);

    // Radii above this draw nothing: the circle walk takes about 0.7 r steps
    // and its float arithmetic stops being meaningful long before.
    static constexpr int kMaxCircleRadius = 65535;
    // The brush of a thick line is at most this many pixels from its centre.
    static constexpr int64_t kMaxBrushHalf = 32767;

private:
    bool inside(int64_t x, int64_t y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }
    void paintSquare(int64_t cx, int64_t cy, int64_t half, uint8_t colour);

    std::unique_ptr<uint8_t[]> pixels_;
    int width_ = 0;
    int height_ = 0;
};
