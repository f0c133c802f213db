#include "display/IndexedSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "data/RLEShape.h"
#include "data/ShapeFont.h"

namespace {

int64_t sign(int64_t v) { return (v > 0) - (v < 0); }

// The columns and rows of a w x h block drawn at (x, y) that fall on a
// width x height surface, counted in the block; empty when begin >= end.
struct BlockClip {
    int64_t colBegin;
    int64_t colEnd;
    int64_t rowBegin;
    int64_t rowEnd;
};

BlockClip clipBlock(int x, int y, int w, int h, int width, int height)
{
    return {std::max<int64_t>(0, -int64_t(x)), std::min<int64_t>(int64_t(width) - x, w),
            std::max<int64_t>(0, -int64_t(y)), std::min<int64_t>(int64_t(height) - y, h)};
}

// floor(a / b) for b > 0.
int64_t floorDiv(__int128 a, int64_t b)
{
    __int128 q = a / b;
    if ((a % b) != 0 && a < 0) --q;
    return static_cast<int64_t>(q);
}

} // namespace

IndexedSurface::IndexedSurface(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0))
{
    const size_t count = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    pixels_ = std::make_unique<uint8_t[]>(count);  // value-initialised: all 0
}

IndexedSurface::~IndexedSurface()
{
    pixels_.reset();
    width_ = 0;
    height_ = 0;
}

void IndexedSurface::clear() { fill(255); }

void IndexedSurface::fill(uint8_t colour)
{
    std::memset(pixels_.get(), colour, static_cast<size_t>(width_) * static_cast<size_t>(height_));
}

void IndexedSurface::fillRow(int row, uint8_t colour)
{
    // Rows outside the surface are ignored rather than written past the end.
    if (row < 0 || row >= height_) return;
    std::memset(pixels_.get() + static_cast<size_t>(row) * width_, colour, static_cast<size_t>(width_));
}

void IndexedSurface::setPixel(int x, int y, uint8_t colour)
{
    if (inside(x, y)) pixels_[static_cast<size_t>(y) * width_ + x] = colour;
}

void IndexedSurface::blit(const uint8_t* source, int x, int y, int w, int h)
{
    if (!source) return;
    const auto [colBegin, colEnd, rowBegin, rowEnd] = clipBlock(x, y, w, h, width_, height_);
    if (colBegin >= colEnd) return;
    const size_t runLength = static_cast<size_t>(colEnd - colBegin);
    for (int64_t row = rowBegin; row < rowEnd; ++row) {
        std::memcpy(pixels_.get() + (y + row) * width_ + x + colBegin, source + row * w + colBegin, runLength);
    }
}

void IndexedSurface::blitTransparent(const uint8_t* source, int x, int y, int w, int h, uint8_t key)
{
    if (!source) return;
    const auto [colBegin, colEnd, rowBegin, rowEnd] = clipBlock(x, y, w, h, width_, height_);
    if (colBegin >= colEnd) return;
    for (int64_t row = rowBegin; row < rowEnd; ++row) {
        const uint8_t* src = source + row * w;
        uint8_t* dst = pixels_.get() + (y + row) * width_ + x;
        int64_t col = colBegin;
        while (col < colEnd) {
            while (col < colEnd && src[col] == key) ++col;
            const int64_t runStart = col;
            while (col < colEnd && src[col] != key) ++col;
            if (col > runStart) std::memcpy(dst + runStart, src + runStart, static_cast<size_t>(col - runStart));
        }
    }
}

void IndexedSurface::blitRegionTransparent(const uint8_t* source, int sourceStride, int sourceHeight,
                                           int sourceX, int sourceY, int x, int y, int w, int h)
{
    if (!source) return;
    const int64_t colBegin = std::max({int64_t(0), -int64_t(sourceX), -int64_t(x)});
    const int64_t colEnd =
        std::min({int64_t(w), int64_t(sourceStride) - sourceX, int64_t(width_) - x});
    const int64_t rowBegin = std::max({int64_t(0), -int64_t(sourceY), -int64_t(y)});
    const int64_t rowEnd =
        std::min({int64_t(h), int64_t(sourceHeight) - sourceY, int64_t(height_) - y});
    if (colBegin >= colEnd || rowBegin >= rowEnd) return;
    for (int64_t row = rowBegin; row < rowEnd; ++row) {
        const uint8_t* src = source + (sourceY + row) * sourceStride + sourceX;
        uint8_t* dst = pixels_.get() + (y + row) * width_ + x;
        for (int64_t col = colBegin; col < colEnd; ++col) {
            if (src[col] != 255) dst[col] = src[col];
        }
    }
}

void IndexedSurface::drawLine(int x0, int y0, int x1, int y1, uint8_t colour)
{
    drawLineStepped(x0, y0, x1, y1, colour, 0, width_, 0, height_, 1);
}

void IndexedSurface::drawLineClipped(int x0, int y0, int x1, int y1, uint8_t colour, int xMin, int xMax,
                                     int yMin, int yMax)
{
    drawLineStepped(x0, y0, x1, y1, colour, xMin, xMax, yMin, yMax, 1);
}

// The walk steps the major axis once per step and the minor axis whenever the
// error term overflows. Rather than walking from a start point that may lie
// billions of pixels away, the state at the first step that can land inside the
// clip is computed directly (the error after k steps is (e0 + k * minor) mod
// major), so the pixels are exactly those of the full walk while the loop only
// covers the steps inside the clip.
void IndexedSurface::drawLineStepped(int x0, int y0, int x1, int y1, uint8_t colour, int xMin, int xMax,
                                     int yMin, int yMax, int step)
{
    if (x0 > width_ || x1 > width_ || y0 > height_ || y1 > height_) return;
    if (step < 1) step = 1;  // a step of 0 or less would have no multiples to plot on

    const int64_t dx = int64_t(x1) - x0;
    const int64_t dy = int64_t(y1) - y0;
    const int64_t adx = std::abs(dx);
    const int64_t ady = std::abs(dy);
    const bool xMajor = adx >= ady;
    const int64_t major = xMajor ? adx : ady;
    const int64_t minor = xMajor ? ady : adx;
    if (major == 0) return;

    // The clip intersected with the surface, on each axis.
    const int64_t loX = std::max<int64_t>(xMin, 0), hiX = std::min<int64_t>(xMax, int64_t(width_) - 1);
    const int64_t loY = std::max<int64_t>(yMin, 0), hiY = std::min<int64_t>(yMax, int64_t(height_) - 1);
    if (loX > hiX || loY > hiY) return;

    const int64_t m0 = xMajor ? x0 : y0;
    const int64_t n0 = xMajor ? y0 : x0;
    const int64_t sm = sign(xMajor ? dx : dy);
    const int64_t sn = sign(xMajor ? dy : dx);
    const int64_t loM = xMajor ? loX : loY, hiM = xMajor ? hiX : hiY;
    const int64_t loN = xMajor ? loY : loX, hiN = xMajor ? hiY : hiX;

    // Step i lands on major coordinate m0 + sm * (i + 1).
    int64_t first, last;
    if (sm > 0) {
        first = loM - m0 - 1;
        last = hiM - m0 - 1;
    } else {
        first = m0 - hiM - 1;
        last = m0 - loM - 1;
    }
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, major - 1);
    if (first > last) return;

    // State after `first` steps.
    const int64_t e0 = major >> 1;
    const __int128 acc = static_cast<__int128>(e0) + static_cast<__int128>(first) * minor;
    int64_t e = static_cast<int64_t>(acc % major);
    int64_t n = n0 + sn * static_cast<int64_t>(acc / major);
    int64_t m = m0 + sm * first;

    for (int64_t i = first; i <= last; ++i) {
        e += minor;
        if (e >= major) {
            n += sn;
            e -= major;
        }
        m += sm;
        if ((step == 1 || i % step == 0) && n >= loN && n <= hiN) {
            const int64_t px = xMajor ? m : n;
            const int64_t py = xMajor ? n : m;
            pixels_[static_cast<size_t>(py * width_ + px)] = colour;
        }
    }
}

void IndexedSurface::paintSquare(int64_t cx, int64_t cy, int64_t half, uint8_t colour)
{
    const int64_t left = std::max<int64_t>(cx - half, 0);
    const int64_t right = std::min<int64_t>(cx + half, int64_t(width_) - 1);
    const int64_t top = std::max<int64_t>(cy - half, 0);
    const int64_t bottom = std::min<int64_t>(cy + half, int64_t(height_) - 1);
    if (left > right || top > bottom) return;
    for (int64_t row = top; row <= bottom; ++row) {
        std::memset(pixels_.get() + row * width_ + left, colour, static_cast<size_t>(right - left + 1));
    }
}

// The all-octant integer line (error e = dx + dy) steps the major axis on every
// point and the minor axis by rounding: after k points the minor offset is
// floor((2 * minor * k + major) / (2 * major)). That closed form lets the walk
// start at the first point whose brush can reach the surface.
void IndexedSurface::drawThickLine(int x0, int y0, int x1, int y1, uint8_t colour, unsigned thickness)
{
    if (thickness <= 1) {
        drawLine(x0, y0, x1, y1, colour);
        return;
    }
    if (width_ == 0 || height_ == 0) return;
    const int64_t half = std::min<int64_t>(thickness / 2, kMaxBrushHalf);

    const int64_t adx = std::abs(int64_t(x1) - x0);
    const int64_t ady = std::abs(int64_t(y1) - y0);
    const int64_t sx = x0 < x1 ? 1 : -1;
    const int64_t sy = y0 < y1 ? 1 : -1;
    const bool xMajor = adx >= ady;
    const int64_t major = xMajor ? adx : ady;
    const int64_t minor = xMajor ? ady : adx;
    const int64_t m0 = xMajor ? x0 : y0;
    const int64_t n0 = xMajor ? y0 : x0;
    const int64_t sm = xMajor ? sx : sy;
    const int64_t sn = xMajor ? sy : sx;
    const int64_t extentM = xMajor ? width_ : height_;
    const int64_t extentN = xMajor ? height_ : width_;

    // Points k = 0..major; the brush of point k reaches the surface on the major
    // axis when its coordinate lies in [-half, extent - 1 + half].
    int64_t first, last;
    if (sm > 0) {
        first = -half - m0;
        last = extentM - 1 + half - m0;
    } else {
        first = m0 - (extentM - 1 + half);
        last = m0 + half;
    }
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, major);

    for (int64_t k = first; k <= last; ++k) {
        const int64_t m = m0 + sm * k;
        const int64_t n =
            major == 0 ? n0 : n0 + sn * floorDiv(static_cast<__int128>(2) * minor * k + major, 2 * major);
        if (n < -half || n > extentN - 1 + half) continue;
        const int64_t px = xMajor ? m : n;
        const int64_t py = xMajor ? n : m;
        if (px - half <= 0 && px + half >= width_ - 1 && py - half <= 0 && py + half >= height_ - 1) {
            fill(colour);  // this brush covers everything; nothing else can add to it
            return;
        }
        paintSquare(px, py, half, colour);
    }
}

void IndexedSurface::drawRect(int x0, int y0, int x1, int y1, uint8_t colour)
{
    drawLine(x0, y0, x1, y0, colour);
    drawLine(x0, y0, x0, y1, colour);
    drawLine(x1, y0, x1, y1, colour);
    drawLine(x0, y1, x1, y1, colour);
}

// The circle works on linear pixel indices kept in 16 bits, as the game's own
// 320x200 screens need: a point beyond the left or right edge lands on the
// neighbouring row, and a step is drawn only when all eight of its points fall
// inside the pixel array.
void IndexedSurface::drawCircle(int cx, int cy, int radius, uint8_t colour)
{
    if (radius < 1 || radius > kMaxCircleRadius) return;
    const int64_t total = int64_t(width_) * height_;
    const auto wrap16 = [](int64_t v) { return static_cast<int64_t>(static_cast<uint16_t>(static_cast<uint64_t>(v))); };
    const int64_t c = wrap16(int64_t(cy) * width_ + cx);
    const float stepT = 1.0f / static_cast<float>(radius);
    float t = 0.0f;
    int64_t x = 0;
    int64_t y = radius - 1;
    while (x <= y) {
        const int64_t xw = wrap16(x * width_);
        const int64_t yw = wrap16(y * width_);
        const int64_t points[8] = {c + y + xw, c + y - xw, c - y + xw, c - y - xw,
                                   c + x + yw, c + x - yw, c - x + yw, c - x - yw};
        bool allInside = true;
        for (int64_t p : points) allInside = allInside && p >= 0 && p < total;
        if (allInside) {
            for (int64_t p : points) pixels_[static_cast<size_t>(p)] = colour;
        }
        t += stepT;
        ++x;
        if (!(t <= 1.0f)) break;
        y = static_cast<int64_t>(static_cast<float>(radius) * std::sin(std::acos(t)));
    }
}

bool IndexedSurface::drawShape(RLEShape* shape)
{
    if (!shape) return false;
    shape->targetWidth = width_;
    shape->targetHeight = height_;
    return shape->Expand(pixels_.get());
}

bool IndexedSurface::drawShapeClipped(RLEShape* shape, int x0, int x1, int y0, int y1)
{
    if (!shape) return false;
    shape->targetWidth = width_;
    shape->targetHeight = height_;
    return shape->expandClipped(pixels_.get(), nullptr, x0, x1, y0, y1);
}

namespace {

// Characters are taken as unsigned bytes: codes of 0x80 and above (the bytes
// of UTF-8 text typed by the player, for one) have no glyph.
RLEShape* glyphOf(const ShapeFont* font, char c)
{
    return font->getGlyph(static_cast<unsigned char>(c));
}

// The width of "A": the glyph for 'A', else the one for '0', else nothing.
int widthOfA(const ShapeFont* font)
{
    const RLEShape* g = font->getGlyph('A');
    if (!g) g = font->getGlyph('0');
    return g ? g->width() : 0;
}

// The line height taken from 'A'; a font without it falls back on '0'.
int heightOfA(const ShapeFont* font)
{
    const RLEShape* g = font->getGlyph('A');
    if (!g) g = font->getGlyph('0');
    return g ? g->height() : 0;
}

bool hangsBelowTheLine(char c)
{
    return c == 'g' || c == 'j' || c == 'p' || c == 'q' || c == 'y';
}

struct TextRules {
    int spacing;
    int spaceWidth;
    bool heightAdvance;
};

int advanceOf(const RLEShape* glyph, const TextRules& rules)
{
    return rules.heightAdvance ? glyph->height() : glyph->width() + rules.spacing - 1;
}

// Width of the line that starts at `from` (up to the next line break or the
// end of the characters).
int lineWidth(const ShapeFont* font, const char* chars, size_t count, size_t from, const TextRules& rules)
{
    int width = 0;
    for (size_t i = from; i < count && chars[i] != '\n'; ++i) {
        if (chars[i] == ' ') {
            width += rules.spaceWidth;
        } else if (const RLEShape* g = glyphOf(font, chars[i])) {
            width += advanceOf(g, rules);
        }
    }
    return width;
}

} // namespace

int IndexedSurface::textWidth(const ShapeFont* font, const char* text) const
{
    if (!font || !text) return 0;
    int width = 0;
    const int space = widthOfA(font) - 2;
    for (const char* p = text; *p; ++p) {
        if (*p == ' ') {
            width += space;
        } else if (const RLEShape* g = glyphOf(font, *p)) {
            width += g->width() + 1;
        }
    }
    return width;
}

void IndexedSurface::drawText(const ShapeFont* font, TextPosition& position, const char* text, uint8_t colour,
                              int startOffset, int length, int spacing, int spaceWidth, bool descenders,
                              bool heightAdvance)
{
    if (!font || !text || length <= 0 || startOffset < 0) return;
    if (position.y < 0 || position.y > height_ || position.x < 0 || position.x > width_) return;
    // The range asked for ends where the text does: a length read from data
    // never takes us past the terminator.
    size_t end = 0;
    const size_t wanted = static_cast<size_t>(startOffset) + static_cast<size_t>(length);
    while (end < wanted && text[end] != '\0') ++end;
    if (end <= static_cast<size_t>(startOffset)) return;
    const char* chars = text + startOffset;
    const size_t count = end - static_cast<size_t>(startOffset);

    const TextRules rules{spacing, spaceWidth, heightAdvance};
    int blockWidth = 0;
    for (size_t i = 0; i < count; ++i) {
        if (i == 0 || chars[i - 1] == '\n') blockWidth = std::max(blockWidth, lineWidth(font, chars, count, i, rules));
    }
    const int lineStep = heightOfA(font) + 2;
    const int hangTop = [&] {
        const RLEShape* a = font->getGlyph('a');
        return a ? a->height() : -1;
    }();

    const int startX = position.x;
    int x = startX + (blockWidth - lineWidth(font, chars, count, 0, rules)) / 2;
    int y = position.y;
    for (size_t i = 0; i < count; ++i) {
        const char c = chars[i];
        if (c == ' ') {
            x += spaceWidth;
            continue;
        }
        if (c == '\n') {
            y += lineStep;
            x = startX + (blockWidth - lineWidth(font, chars, count, i + 1, rules)) / 2;
            continue;
        }
        RLEShape* glyph = glyphOf(font, c);
        if (!glyph) continue;
        glyph->colorOffset = colour;
        int top = y - glyph->height();
        // Without an 'a' to measure by, a descender sits on the line.
        if (descenders && hangsBelowTheLine(c) && hangTop >= 0) top = y - hangTop;
        if (top < 0 || top > height_ || x < 0) continue;
        if (x + spaceWidth > width_) {
            x = startX;
            top += lineStep;
            y += lineStep;
        }
        glyph->x = x;
        glyph->y = top;
        drawShape(glyph);
        x += advanceOf(glyph, rules);
    }
    position.x = x;
    position.y = y;
}

void IndexedSurface::printText(const ShapeFont* font, TextPosition& position, const char* text, uint8_t colour,
                               int startOffset, int length, int spacing, int spaceWidth)
{
    drawText(font, position, text, colour, startOffset, length, spacing, spaceWidth, true, false);
}

void IndexedSurface::printString(const ShapeFont* font, TextPosition position, const char* text, uint8_t colour)
{
    if (!font || !text) return;
    const size_t length = std::strlen(text);
    drawText(font, position, text, colour, 0, static_cast<int>(std::min<size_t>(length, INT32_MAX)), 2,
             widthOfA(font) - 2, true, false);
}

void IndexedSurface::printStringHeightAdvance(const ShapeFont* font, TextPosition position, const char* text,
                                              uint8_t colour)
{
    if (!font || !text) return;
    const size_t length = std::strlen(text);
    drawText(font, position, text, colour, 0, static_cast<int>(std::min<size_t>(length, INT32_MAX)), 2,
             widthOfA(font), true, true);
}
