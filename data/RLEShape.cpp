#include "data/RLEShape.h"

#include "data/ByteStream.h"
#include "data/LZBuffer.h"
#include "data/PakArchive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VF_RLE_SSE2 1
#endif

namespace {

// Header limits beyond which a shape is not expanded but decoded on each draw.
constexpr int MaxExtentX = 640;
constexpr int MaxExtentY = 400;
constexpr int MinExtentX = -320;
constexpr int MinExtentY = -200;

int16_t readHeaderWord(const uint8_t* p)
{
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

} // namespace

RLEShape::RLEShape(const RLEShape& other)
    : x(other.x), y(other.y), targetWidth(other.targetWidth), targetHeight(other.targetHeight),
      colorOffset(other.colorOffset), fillColor(0), left(other.left), top(other.top), right(other.right),
      bottom(other.bottom), dataSize(other.dataSize), lineData(other.lineData), source(other.source), bytesConsumed(other.bytesConsumed),
      expanded(other.expanded), pixelWidth(other.pixelWidth), pixelHeight(other.pixelHeight), spans(other.spans),
      rowSpans(other.rowSpans)
{
    if (other.pixels) {
        const size_t n = static_cast<size_t>(pixelWidth) * pixelHeight;
        pixels = std::make_unique<uint8_t[]>(n);
        std::memcpy(pixels.get(), other.pixels.get(), n);
    }
}

RLEShape& RLEShape::operator=(const RLEShape& other)
{
    if (this == &other) return *this;
    pixels.reset();
    x = other.x;
    y = other.y;
    targetWidth = other.targetWidth;
    targetHeight = other.targetHeight;
    colorOffset = other.colorOffset;
    left = other.left;
    top = other.top;
    right = other.right;
    bottom = other.bottom;
    dataSize = other.dataSize;
    lineData = other.lineData;
    source = other.source;
    bytesConsumed = other.bytesConsumed;
    expanded = other.expanded;
    pixelWidth = other.pixelWidth;
    pixelHeight = other.pixelHeight;
    spans = other.spans;
    rowSpans = other.rowSpans;
    if (other.pixels) {
        const size_t n = static_cast<size_t>(pixelWidth) * pixelHeight;
        pixels = std::make_unique<uint8_t[]>(n);
        std::memcpy(pixels.get(), other.pixels.get(), n);
    }
    return *this;
}

void RLEShape::release()
{
    pixels.reset();
    expanded = false;
    pixelWidth = 0;
    pixelHeight = 0;
    spans.clear();
    rowSpans.clear();
}

void RLEShape::init(const uint8_t* data, size_t size)
{
    release();
    bytesConsumed = 0;
    dataSize = 0;
    lineData = nullptr;
    source.reset();

    // "LZ" announces an LZW stream right after the two letters; a stream that
    // does not decode leaves no data.
    if (data != nullptr && size >= 2 && data[0] == 'L' && data[1] == 'Z') {
        size_t decodedSize = 0;
        data = LZBuffer::DecodeLZW(data + 2, size - 2, decodedSize);
        size = data ? decodedSize : 0;
    }
    // Data too short for its header is an empty shape, like no data at all.
    if (data == nullptr || size < 8) return;

    dataSize = size;
    left = readHeaderWord(data + 2);
    right = static_cast<int16_t>(readHeaderWord(data) + 1);
    top = readHeaderWord(data + 4);
    bottom = static_cast<int16_t>(readHeaderWord(data + 6) + 1);
    lineData = data + 8;
    targetWidth = 320;
    targetHeight = 200;

    // A shape of zero width but some height is one column wide.
    if (left + right == 0 && top + bottom > 0) left = 1;

    if (right > MaxExtentX || left > MaxExtentX || top > MaxExtentY || bottom > MaxExtentY || right < MinExtentX ||
        top < MinExtentY || left < MinExtentX || bottom < MinExtentY) {
        std::printf("Warning: RLE shape has invalid dimensions, skipping expansion\n");
        std::printf("Dimensions: left=%d, right=%d, top=%d, bot=%d\n", left, right, top, bottom);
        return;
    }
    if (width() < 1 || height() < 1) return;

    expand();
}

void RLEShape::initAt(const uint8_t* data, size_t size, int32_t atX, int32_t atY)
{
    init(data, size);
    x = atX;
    y = atY;
}

void RLEShape::initFromNestedPak(const PakEntry* entry, std::shared_ptr<const void> entryOwner)
{
    PakArchive pak;
    if (entry != nullptr) pak.parse("id", entry->data, entry->size, std::move(entryOwner));
    const PakEntry* first = pak.getEntry(0);
    if (first != nullptr) {
        init(first->data, first->size);
        keepSource(pak.keepEntries());
    } else {
        init(nullptr, 0);
    }
}

RLEShape* RLEShape::emptyShape()
{
    // An all-zero header (a 1x1 box) followed by the end marker.
    static const uint8_t blank[10] = {};
    auto* shape = new RLEShape();
    shape->init(blank, sizeof blank);
    return shape;
}

// Walks the line records from lineData and hands their pixels to the sink in
// pieces: sink(column, row, colours, colour, count) paints `count` pixels of
// row `row` from column `column` on (both relative to the origin; the column
// of the k-th pixel is column + k taken in 16 bits), with the colours colours[k]
// or, when colours is null, all in `colour`. The sink returns false to stop.
// Returns true when the records ended (end marker, missing head, or no bytes
// left for a record's pixels; `consumed` then gets the bytes read) and false
// when the sink stopped.
template <class Sink>
bool RLEShape::walkRecords(Sink&& sink, size_t& consumed) const
{
    ByteStream s(lineData, lineLimit());
    // A record cut short ends the shape: without this a truncated runs record
    // would read count-0 runs from the exhausted stream for ever.
    auto exhausted = [&] {
        if (s.getPosition() < s.getSize()) return false;
        s.readByte();  // reports the overrun once
        consumed = s.getPosition();
        return true;
    };
    enum { Went, Ended, Stopped };
    // `count` colour bytes from the stream, in one piece when they are all there.
    auto literal = [&](int column, int row, unsigned count) {
        if (s.getSize() - s.getPosition() >= count) {
            const uint8_t* colours = s.getCurrentPtr();
            s.skip(count);
            return sink(column, row, colours, uint8_t{0}, count) ? Went : Stopped;
        }
        for (unsigned k = 0; k < count; ++k) {
            if (exhausted()) return Ended;
            const uint8_t colour = s.readByte();
            if (!sink(column + static_cast<int>(k), row, nullptr, colour, 1u)) return Stopped;
        }
        return Went;
    };
    for (;;) {
        const uint16_t head = s.readUShort();
        if (head == 0) {
            consumed = s.getPosition();
            return true;
        }
        const int rx = s.readShort();
        const int ry = s.readShort();
        const unsigned n = head >> 1;
        if ((head & 1) == 0) {
            const auto how = literal(rx, ry, n);
            if (how != Went) return how == Ended;
            continue;
        }
        unsigned placed = 0;
        while (placed < n) {
            if (exhausted()) return true;
            const uint8_t run = s.readByte();
            const unsigned count = run >> 1;
            const int column = rx + static_cast<int>(placed);
            if (run & 1) {
                if (exhausted()) return true;
                const uint8_t colour = s.readByte();
                if (count != 0 && !sink(column, ry, nullptr, colour, count)) return false;
            } else {
                const auto how = literal(column, ry, count);
                if (how != Went) return how == Ended;
            }
            placed += count;
        }
    }
}

namespace {

// True when the columns column .. column + count - 1 need no 16-bit wrap.
bool noColumnWrap(int column, unsigned count)
{
    return column + static_cast<int64_t>(count) - 1 <= INT16_MAX;
}

void putPixels(uint8_t* out, const uint8_t* colours, uint8_t colour, unsigned count, uint8_t offset)
{
    if (colours == nullptr) {
        std::memset(out, static_cast<uint8_t>(colour + offset), count);
    } else if (offset == 0) {
        std::memcpy(out, colours, count);
    } else {
        for (unsigned k = 0; k < count; ++k) out[k] = static_cast<uint8_t>(colours[k] + offset);
    }
}

} // namespace

void RLEShape::expand()
{
    const int fullWidth = width();
    const int fullHeight = height();
    const bool clipped = fullWidth > MaxBufferWidth || fullHeight > MaxBufferHeight;
    if (clipped) {
        std::printf("Warning: RLE shape has dimensions larger than screen, clipping will occur\n");
        std::printf("Buffer dimensions: width=%d, height=%d\n", fullWidth, fullHeight);
        pixelWidth = MaxBufferWidth;
        pixelHeight = MaxBufferHeight;
    } else {
        pixelWidth = fullWidth;
        pixelHeight = fullHeight;
    }
    const int64_t w = pixelWidth;
    const int64_t area = w * pixelHeight;
    pixels = std::make_unique<uint8_t[]>(static_cast<size_t>(area));
    std::memset(pixels.get(), 255, static_cast<size_t>(area));

    uint8_t* const out = pixels.get();
    const uint8_t offset = colorOffset;
    const int boxLeft = left;
    const int boxTop = top;
    size_t consumed = 0;
    const bool ended = walkRecords(
        [&](int column, int row, const uint8_t* colours, uint8_t colour, unsigned count) {
            const int64_t r = boxTop + row;
            // Consecutive columns are consecutive places (running on into the
            // next row), so a piece that fits lands in one block.
            if (!clipped && noColumnWrap(column, count)) {
                const int64_t p0 = r * w + boxLeft + column;
                if (p0 >= 0 && p0 + count <= area) {
                    putPixels(out + p0, colours, colour, count, offset);
                    return true;
                }
            }
            for (unsigned k = 0; k < count; ++k) {
                const int64_t c = boxLeft + static_cast<int16_t>(column + static_cast<int>(k));
                if (clipped && (c >= MaxBufferWidth || r >= MaxBufferHeight)) continue;
                const int64_t place = r * w + c;
                if (place < 0 || place >= area) return false;
                out[place] = static_cast<uint8_t>((colours ? colours[k] : colour) + offset);
            }
            return true;
        },
        consumed);
    if (ended) bytesConsumed = consumed;

    targetWidth = 320;
    targetHeight = 200;
    expanded = true;
    buildSpans();
}

// Opaque stretches separated by only a few transparent pixels are merged into
// one span: drawing a span copies it word by word with a transparency mask,
// which costs less than starting a new copy for every short stretch.
void RLEShape::buildSpans()
{
    constexpr int mergeGap = 24;
    spans.clear();
    rowSpans.assign(static_cast<size_t>(pixelHeight) + 1, 0);
    for (int r = 0; r < pixelHeight; ++r) {
        rowSpans[r] = static_cast<uint32_t>(spans.size());
        const uint8_t* line = pixels.get() + static_cast<size_t>(r) * pixelWidth;
        int c = 0;
        bool open = false;
        while (c < pixelWidth) {
            const int gapStart = c;
            while (c < pixelWidth && line[c] == 255) ++c;
            if (c == pixelWidth) break;
            const int start = c;
            while (c < pixelWidth && line[c] != 255) ++c;
            if (open && start - gapStart < mergeGap) {
                spans.back().length = static_cast<uint16_t>(c - spans.back().start);
            } else {
                spans.push_back({static_cast<uint16_t>(start), static_cast<uint16_t>(c - start)});
                open = true;
            }
        }
    }
    rowSpans[pixelHeight] = static_cast<uint32_t>(spans.size());
}

namespace {

constexpr uint64_t Ones = 0x0101010101010101ull;
constexpr uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t High = 0x8080808080808080ull;

uint64_t load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// 0xFF in every byte of v that is not 255, 0x00 in the others.
uint64_t opaqueMask(uint64_t v)
{
    const uint64_t inv = ~v;
    const uint64_t nonZero = (((inv & Low7) + Low7) | inv) & High;
    return (nonZero >> 7) * 0xFF;
}

// Byte-wise a + b without carries between bytes.
uint64_t addBytes(uint64_t a, uint64_t b)
{
    return ((a & Low7) + (b & Low7)) ^ ((a ^ b) & High);
}

enum class Paint { Copy, Offset, Fill };

// Writes the non-255 bytes of src[0..n) to dst: as they are, plus an offset,
// or as one fill colour. Branch-free, 16 or 8 bytes at a time: runs of a few
// pixels alternate too irregularly for a per-pixel branch to be predicted.
template <Paint paint>
void drawRun(uint8_t* dst, const uint8_t* src, size_t n, uint8_t offset, uint8_t fill)
{
    const uint64_t fillWord = Ones * fill;
    const uint64_t offsetWord = Ones * offset;
    auto paintWord = [&](uint64_t s) {
        if constexpr (paint == Paint::Fill) return fillWord;
        else if constexpr (paint == Paint::Offset) return addBytes(s, offsetWord);
        else return s;
    };
    size_t i = 0;
#ifdef VF_RLE_SSE2
    const __m128i transparent = _mm_set1_epi8(-1);
    const __m128i fill16 = _mm_set1_epi8(static_cast<char>(fill));
    const __m128i offset16 = _mm_set1_epi8(static_cast<char>(offset));
    for (; i + 16 <= n; i += 16) {
        const __m128i s16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i keep = _mm_cmpeq_epi8(s16, transparent);
        __m128i value = s16;
        if constexpr (paint == Paint::Fill) value = fill16;
        else if constexpr (paint == Paint::Offset) value = _mm_add_epi8(s16, offset16);
        const __m128i d16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_or_si128(_mm_and_si128(keep, d16), _mm_andnot_si128(keep, value)));
    }
#endif
    for (; i + 8 <= n; i += 8) {
        const uint64_t s = load64(src + i);
        const uint64_t m = opaqueMask(s);
        const uint64_t d = (paintWord(s) & m) | (load64(dst + i) & ~m);
        std::memcpy(dst + i, &d, 8);
    }
    for (; i < n; ++i) {
        if (src[i] == 255) continue;
        if constexpr (paint == Paint::Fill) dst[i] = fill;
        else dst[i] = static_cast<uint8_t>(src[i] + offset);
    }
}

} // namespace

// Draws box columns [c0, c1) of rows [r0, r1); the caller has clipped both
// ranges to the buffer and the target.
void RLEShape::drawSpans(uint8_t* target, int64_t c0, int64_t c1, int64_t r0, int64_t r1, bool ownColours) const
{
    if (c0 >= c1 || r0 >= r1) return;
    const int64_t tw = targetWidth;
    const uint8_t fill = ownColours ? 0 : fillColor;
    const uint8_t offset = ownColours ? 0 : colorOffset;
    const auto paintRun = fill ? &drawRun<Paint::Fill> : offset ? &drawRun<Paint::Offset> : &drawRun<Paint::Copy>;
    for (int64_t r = r0; r < r1; ++r) {
        const uint8_t* src = pixels.get() + r * pixelWidth;
        // Index of box column 0 of this row in the target (negative when x is).
        const int64_t rowBase = (y + r) * tw + x;
        for (uint32_t i = rowSpans[r], e = rowSpans[r + 1]; i < e; ++i) {
            const int64_t s = std::max<int64_t>(spans[i].start, c0);
            const int64_t t = std::min<int64_t>(spans[i].start + spans[i].length, c1);
            if (s < t) paintRun(target + (rowBase + s), src + s, static_cast<size_t>(t - s), offset, fill);
        }
    }
}

bool RLEShape::drawUnexpanded(uint8_t* target, size_t* consumed, bool clip, int64_t x0, int64_t x1, int64_t y0,
                              int64_t y1)
{
    if (dataSize == 0) {
        if (consumed) *consumed = 0;
        return false;
    }
    const int64_t tw = targetWidth;
    const int64_t area = tw * targetHeight;
    const int64_t originX = static_cast<int64_t>(x) + left;
    const int64_t originY = static_cast<int64_t>(y) + top;
    const uint8_t offset = colorOffset;
    size_t read = 0;
    const bool ended = walkRecords(
        [&](int column, int row, const uint8_t* colours, uint8_t colour, unsigned count) {
            const int64_t rowBase = (originY + row) * tw + originX;
            if (!clip && noColumnWrap(column, count)) {
                const int64_t p0 = rowBase + column;
                if (p0 >= 0 && p0 + count <= area) {
                    putPixels(target + p0, colours, colour, count, offset);
                    return true;
                }
            }
            for (unsigned k = 0; k < count; ++k) {
                const int c = static_cast<int16_t>(column + static_cast<int>(k));
                if (clip) {
                    // The rectangle is tested in the origin frame.
                    const int64_t fx = static_cast<int64_t>(x) + c;
                    const int64_t fy = static_cast<int64_t>(y) + row;
                    if (fx < x0 || fx > x1 || fy < y0 || fy > y1) continue;
                }
                const int64_t place = rowBase + c;
                if (place < 0 || place >= area) return false;
                target[place] = static_cast<uint8_t>((colours ? colours[k] : colour) + offset);
            }
            return true;
        },
        read);
    if (!ended) return true;
    if (consumed) *consumed = read;
    return false;
}

bool RLEShape::Expand(uint8_t* target, size_t* consumed)
{
    if (!expanded) return drawUnexpanded(target, consumed, false, 0, 0, 0, 0);
    const int64_t c0 = std::max<int64_t>(0, -static_cast<int64_t>(x));
    const int64_t c1 = std::min<int64_t>(static_cast<int64_t>(targetWidth) - x, pixelWidth);
    const int64_t r0 = std::max<int64_t>(0, -static_cast<int64_t>(y));
    const int64_t r1 = std::min<int64_t>(static_cast<int64_t>(targetHeight) - y, pixelHeight);
    drawSpans(target, c0, c1, r0, r1, false);
    if (consumed) *consumed = bytesConsumed;
    return false;
}

bool RLEShape::expandClipped(uint8_t* target, size_t* consumed, int x0, int x1, int y0, int y1)
{
    if (!expanded) return drawUnexpanded(target, consumed, true, x0, x1, y0, y1);
    const int64_t px = x;
    const int64_t py = y;
    const int64_t c0 = std::max({int64_t{0}, -px, int64_t{x0} + left - px});
    const int64_t c1 = std::min({int64_t{pixelWidth}, int64_t{targetWidth} - px, int64_t{x1} + 1 + left - px});
    const int64_t r0 = std::max({int64_t{0}, -py, int64_t{y0} + top - py});
    const int64_t r1 = std::min({int64_t{pixelHeight}, int64_t{targetHeight} - py, int64_t{y1} + 1 + top - py});
    drawSpans(target, c0, c1, r0, r1, true);
    if (consumed) *consumed = bytesConsumed;
    return false;
}
