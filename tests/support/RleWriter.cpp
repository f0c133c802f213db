/*
 * Builds RLE shape data for tests, either record by record with RleWriter's chained calls or from
 * a whole picture with encodeRleShape. Every word is written 16-bit little-endian by u16.
 * encodeRleShape writes the header from the picture's box and splits each row into opaque spans at
 * transparent 255 pixels. It writes each span as a literal record or as a runs record, whose bytes
 * runBytesFor builds from repeat and copy runs. lzPackShape can then wrap the result behind "LZ"
 * using LzwWriter.
 */
#include "support/RleWriter.h"

#include "support/LzwWriter.h"

#include <algorithm>
#include <stdexcept>

namespace vftest {

RleImage RleImage::filled(int width, int height, uint8_t colour, int originX, int originY)
{
    RleImage image;
    image.width = width;
    image.height = height;
    image.originX = originX;
    image.originY = originY;
    // The size_t cast keeps width * height from overflowing int.
    image.pixels.assign(static_cast<size_t>(width) * height, colour);
    return image;
}

RleWriter& RleWriter::u16(unsigned v)
{
    // Low byte first, so 0x1234 is written as 0x34, 0x12.
    data_.push_back(static_cast<uint8_t>(v));
    data_.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
}

RleWriter& RleWriter::header(int r, int l, int t, int b)
{
    return u16(static_cast<unsigned>(r)).u16(static_cast<unsigned>(l)).u16(static_cast<unsigned>(t)).u16(static_cast<unsigned>(b));
}

RleWriter& RleWriter::box(int width, int height, int originX, int originY)
{
    // R and B count the pixels right of and below the origin. A 20 x 10 box with origin (10, 5)
    // gives R = 9, L = 10, T = 5, B = 4, and a 320 x 200 box at (0, 0) gives 319, 0, 0, 199.
    return header(width - 1 - originX, originX, originY, height - 1 - originY);
}

RleWriter& RleWriter::literal(int x, int y, const std::vector<uint8_t>& colours)
{
    // A low bit of 0 marks a literal record. The count is shifted up one bit, so it must stay
    // below 32768 to fit the word.
    u16(static_cast<unsigned>(colours.size()) << 1).u16(static_cast<unsigned>(x)).u16(static_cast<unsigned>(y));
    data_.insert(data_.end(), colours.begin(), colours.end());
    return *this;
}

RleWriter& RleWriter::runs(int x, int y, unsigned n, const std::vector<uint8_t>& runBytes)
{
    // A low bit of 1 marks a runs record. n is the pixel count the run bytes decode to, not their
    // byte length, and it is not checked against them.
    u16(n << 1 | 1).u16(static_cast<unsigned>(x)).u16(static_cast<unsigned>(y));
    data_.insert(data_.end(), runBytes.begin(), runBytes.end());
    return *this;
}

RleWriter& RleWriter::end()
{
    return u16(0);
}

RleWriter& RleWriter::raw(const std::vector<uint8_t>& bytes)
{
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return *this;
}

std::vector<uint8_t> RleWriter::repeatRun(unsigned count, uint8_t colour)
{
    // A count above 127 would not fit beside the flag bit in one byte (127 << 1 | 1 = 255).
    if (count > 127) throw std::invalid_argument("a run holds at most 127 pixels");
    return {static_cast<uint8_t>(count << 1 | 1), colour};
}

std::vector<uint8_t> RleWriter::copyRun(const std::vector<uint8_t>& colours)
{
    if (colours.size() > 127) throw std::invalid_argument("a run holds at most 127 pixels");
    std::vector<uint8_t> out{static_cast<uint8_t>(colours.size() << 1)};
    out.insert(out.end(), colours.begin(), colours.end());
    return out;
}

namespace {

// Length of the stretch of equal colours starting at `from`.
size_t sameRun(const uint8_t* span, size_t from, size_t length)
{
    // The result is always at least 1, since the pixel at from matches itself; for example,
    // 5,5,5,7 from 0 gives 3.
    size_t k = from + 1;
    while (k < length && span[k] == span[from]) ++k;
    return k - from;
}

// Stretches of 3 or more equal pixels become repeat runs of at most 127 each, after pending pixels
// are flushed so order is kept. Shorter stretches collect in pending and leave as copy runs of at
// most 127. For example, 5,5,5,5,7,8 gives 9,5 then 4,7,8.
std::vector<uint8_t> runBytesFor(const uint8_t* span, size_t length)
{
    std::vector<uint8_t> out;
    std::vector<uint8_t> pending;
    auto flush = [&] {
        for (size_t at = 0; at < pending.size(); at += 127) {
            const size_t take = std::min<size_t>(127, pending.size() - at);
            const auto run = RleWriter::copyRun({pending.begin() + at, pending.begin() + at + take});
            out.insert(out.end(), run.begin(), run.end());
        }
        pending.clear();
    };
    size_t i = 0;
    while (i < length) {
        const size_t same = sameRun(span, i, length);
        if (same >= 3) {
            flush();
            for (size_t left = same; left > 0;) {
                const size_t take = std::min<size_t>(127, left);
                const auto run = RleWriter::repeatRun(static_cast<unsigned>(take), span[i]);
                out.insert(out.end(), run.begin(), run.end());
                left -= take;
            }
        } else {
            pending.insert(pending.end(), span + i, span + i + same);
        }
        i += same;
    }
    flush();
    return out;
}

// Auto takes runs only for a stretch of at least 4 equal pixels. So 1,1,1,2 stays literal, even
// though runBytesFor would make a repeat of its three 1s.
bool worthRuns(const uint8_t* span, size_t length)
{
    for (size_t i = 0; i < length;) {
        const size_t same = sameRun(span, i, length);
        if (same >= 4) return true;
        i += same;
    }
    return false;
}

} // namespace

std::vector<uint8_t> encodeRleShape(const RleImage& image, RleEncoding encoding)
{
    RleWriter w;
    w.box(image.width, image.height, image.originX, image.originY);
    constexpr size_t maxRecord = 32767;
    for (int row = 0; row < image.height; ++row) {
        const uint8_t* line = image.pixels.data() + static_cast<size_t>(row) * image.width;
        int column = 0;
        while (column < image.width) {
            // A 255 pixel writes nothing; it only ends the current span.
            if (line[column] == 255) {
                ++column;
                continue;
            }
            int stop = column;
            while (stop < image.width && line[stop] != 255 && static_cast<size_t>(stop - column) < maxRecord) ++stop;
            const uint8_t* span = line + column;
            const size_t length = static_cast<size_t>(stop - column);
            // Record coordinates are relative to the origin; with origin (10, 5), the pixel at
            // column 0, row 0 gets x = -10, y = -5.
            const int x = column - image.originX;
            const int y = row - image.originY;
            const bool asRuns = encoding == RleEncoding::Runs || (encoding == RleEncoding::Auto && worthRuns(span, length));
            if (asRuns) {
                w.runs(x, y, static_cast<unsigned>(length), runBytesFor(span, length));
            } else {
                w.literal(x, y, {span, span + length});
            }
            column = stop;
        }
    }
    w.end();
    return w.take();
}

std::vector<uint8_t> lzPackShape(const std::vector<uint8_t>& shapeData)
{
    std::vector<uint8_t> out{'L', 'Z'};
    const std::vector<uint8_t> stream = LzwWriter::encode(shapeData);
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

} // namespace vftest
