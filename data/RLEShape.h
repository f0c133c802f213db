#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct PakEntry;

// The game's sprite: a run-length encoded 8-bit image with an origin. It is
// decoded once, at initialisation, into its own pixel buffer (colour 255 is
// transparent) and then drawn into a target byte buffer any number of times.
// A shape whose dimensions are refused keeps no buffer and is drawn by
// decoding its line records straight into the target on every draw.
//
// The shape does not own its source bytes: it points into the buffer it was
// initialised from, which must outlive it while it may be drawn unexpanded.
// A shape read from archive entries keeps them alive through keepSource.
class RLEShape {
public:
    RLEShape() = default;
    // Copies share the source bytes and deep-copy the pixel buffer; a copy
    // starts with fill colour 0, an assignment keeps the destination's.
    RLEShape(const RLEShape& other);
    RLEShape& operator=(const RLEShape& other);
    ~RLEShape() = default;

    // Shape data, optionally "LZ" followed by its LZW-packed form.
    void init(const uint8_t* data, size_t size);
    void initAt(const uint8_t* data, size_t size, int32_t atX, int32_t atY);
    // The entry's bytes are a PAK whose first entry is the shape; a null entry
    // or a PAK without entries leaves the shape empty.
    // `entryOwner` keeps the entry's bytes (its archive's keepEntries()).
    void initFromNestedPak(const PakEntry* entry, std::shared_ptr<const void> entryOwner = {});
    // Keeps the holder (of the bytes the shape points into) as long as the
    // shape or a copy of it lives.
    void keepSource(std::shared_ptr<const void> holder) { source = std::move(holder); }
    // A new 1x1 transparent shape, the placeholder for missing shapes.
    static RLEShape* emptyShape();

    // Draws the shape into `target` (targetWidth x targetHeight bytes) with its
    // box's top-left corner at (x, y). Returns true only when an unexpanded
    // shape stopped because a pixel fell outside the target. `consumed`, when
    // given, receives the number of line-record bytes read.
    bool Expand(uint8_t* target, size_t* consumed = nullptr);
    // The same, restricted to the inclusive rectangle [x0, x1] x [y0, y1]
    // measured in the shape's origin frame; the shape's own colours are drawn.
    bool expandClipped(uint8_t* target, size_t* consumed, int x0, int x1, int y0, int y1);

    bool hasData() const { return dataSize != 0; }
    bool isExpanded() const { return expanded; }
    size_t getDataSize() const { return dataSize; }
    size_t getBytesConsumed() const { return bytesConsumed; }
    const uint8_t* getLineData() const { return lineData; }
    // The expanded image (null when not expanded): bufferWidth() x bufferHeight()
    // bytes, row-major, 255 transparent. The buffer is the shape's box, cut to
    // 322 x 204 for shapes larger than that.
    const uint8_t* getPixels() const { return pixels.get(); }
    int bufferWidth() const { return pixelWidth; }
    int bufferHeight() const { return pixelHeight; }

    int width() const { return left + right; }
    int height() const { return top + bottom; }

    // Drawing state, free to change between draws.
    int32_t x = 0;
    int32_t y = 0;
    int32_t targetWidth = 320;
    int32_t targetHeight = 200;
    uint8_t colorOffset = 0;  // added (mod 256) to every pixel drawn
    uint8_t fillColor = 0;    // non-zero: every opaque pixel drawn in this colour (expanded drawing)

    // Extents from the header: left = L, top = T, right = R + 1, bottom = B + 1.
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;

    // Shapes larger than this are clipped to it when expanded.
    static constexpr int MaxBufferWidth = 322;
    static constexpr int MaxBufferHeight = 204;

private:
    // A horizontal stretch of the expanded image that holds all its row's
    // opaque pixels between its ends (and perhaps a few transparent ones).
    struct Span {
        uint16_t start;
        uint16_t length;
    };

    void release();
    void expand();
    void buildSpans();
    size_t lineLimit() const { return dataSize > 8 ? dataSize - 8 : 0; }
    template <class Sink> bool walkRecords(Sink&& sink, size_t& consumed) const;
    bool drawUnexpanded(uint8_t* target, size_t* consumed, bool clip, int64_t x0, int64_t x1, int64_t y0, int64_t y1);
    void drawSpans(uint8_t* target, int64_t c0, int64_t c1, int64_t r0, int64_t r1, bool ownColours) const;

    size_t dataSize = 0;
    const uint8_t* lineData = nullptr;
    std::shared_ptr<const void> source;  // keeps lineData's bytes, when set
    size_t bytesConsumed = 0;
    bool expanded = false;
    std::unique_ptr<uint8_t[]> pixels;
    int pixelWidth = 0;
    int pixelHeight = 0;
    // The stretches of each row: rowSpans[r] .. rowSpans[r + 1] index spans.
    std::vector<Span> spans;
    std::vector<uint32_t> rowSpans;
};
