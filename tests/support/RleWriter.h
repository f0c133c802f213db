#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vftest {

// An 8-bit test picture: width x height colour indices, row-major, with 255 as
// the transparent colour, and the origin the shape's coordinates count from.
struct RleImage {
    int width = 0;
    int height = 0;
    int originX = 0;
    int originY = 0;
    std::vector<uint8_t> pixels;

    // A picture of one colour (255 gives a fully transparent one).
    static RleImage filled(int width, int height, uint8_t colour, int originX = 0, int originY = 0);
    uint8_t at(int column, int row) const { return pixels[static_cast<size_t>(row) * width + column]; }
    void set(int column, int row, uint8_t colour) { pixels[static_cast<size_t>(row) * width + column] = colour; }
};

// How the encoder writes each span of opaque pixels.
enum class RleEncoding {
    Literal,  // one literal record per span
    Runs,     // one runs record per span: repeat runs for 3 or more equal pixels, copy runs between
    Auto,     // runs where a span holds a repeat worth taking, literal elsewhere
};

// Writes shape data record by record, exactly as asked, for hand-made and
// damaged layouts: header words, literal and runs records, the end marker.
class RleWriter {
public:
    // The four header words as stored: R, L, T, B.
    RleWriter& header(int r, int l, int t, int b);
    // The header of a w x h box whose origin is at (originX, originY).
    RleWriter& box(int width, int height, int originX = 0, int originY = 0);
    // A literal record: head (n << 1), x, y, then the colours.
    RleWriter& literal(int x, int y, const std::vector<uint8_t>& colours);
    // A runs record of n pixels: head (n << 1 | 1), x, y, then the run bytes as given.
    RleWriter& runs(int x, int y, unsigned n, const std::vector<uint8_t>& runBytes);
    // The end marker (a head of 0).
    RleWriter& end();
    RleWriter& raw(const std::vector<uint8_t>& bytes);

    // Run bytes: a repeat run of `count` pixels of one colour, and a copy run of the colours given.
    static std::vector<uint8_t> repeatRun(unsigned count, uint8_t colour);
    static std::vector<uint8_t> copyRun(const std::vector<uint8_t>& colours);

    const std::vector<uint8_t>& data() const { return data_; }
    std::vector<uint8_t> take() { return std::move(data_); }

private:
    RleWriter& u16(unsigned v);
    std::vector<uint8_t> data_;
};

// Encodes a picture as shape data: its box and origin in the header, one record
// per horizontal span of opaque pixels (split at 32767 pixels), the end marker.
std::vector<uint8_t> encodeRleShape(const RleImage& image, RleEncoding encoding = RleEncoding::Auto);

// Shape data packed as the game stores it behind "LZ": the two letters, then
// the LZW stream of the data.
std::vector<uint8_t> lzPackShape(const std::vector<uint8_t>& shapeData);

} // namespace vftest
