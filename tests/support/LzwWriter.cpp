/*
 * Packs LZW codes LSB-first into a byte buffer. encode walks the input building a string table
 * like a compressor. Each code goes through CodeSink, which tracks the next free code and the code
 * width as the decoder will. Options can force literal-only output, resets, end-of-block codes or
 * a reset when the table fills.
 */
#include "support/LzwWriter.h"

#include <unordered_map>

namespace vftest {

LzwWriter& LzwWriter::code(unsigned value, unsigned width)
{
    // Bits go in from the low end: code 0x101 at width 9 with bits_ = 0 gives bytes 0x01 and 0x01.
    for (unsigned b = 0; b < width; ++b, ++bits_) {
        if (bits_ % 8 == 0) bytes_.push_back(0);
        if (value >> b & 1) bytes_.back() |= static_cast<uint8_t>(1u << (bits_ % 8));
    }
    return *this;
}

LzwWriter& LzwWriter::alignAfterEndOfBlock()
{
    // Pads to the next byte boundary, then 41 more zero bits: with bits_ = 10 the target is 16 +
    // 41 = 57.
    const size_t target = (bits_ + 7) / 8 * 8 + 41;
    while (bits_ < target) code(0, 1);
    return *this;
}

namespace {

// The decoder's view: the next free code and the width of the next code.
class CodeSink {
public:
    explicit CodeSink(LzwWriter& out) : out_(out) {}

    void emit(unsigned code)
    {
        out_.code(code, width_);
        ++codes_;
        // The first code after a reset defines no table entry, so it neither takes a free code nor
        // can widen the codes.
        if (!firstOfRun_ && nextFree_ < 4096) {
            ++nextFree_;
            // Width grows as the next free code reaches 1 << width: at 512 it goes from 9 to 10
            // bits, and it never passes 12.
            if (nextFree_ == (1u << width_) && width_ < 12) ++width_;
        }
        firstOfRun_ = false;
    }

    void reset(bool endOfBlock)
    {
        // 256 is written as a reset and 257 as an end of block, at the width current before the
        // reset.
        out_.code(endOfBlock ? 257 : 256, width_);
        if (endOfBlock) out_.alignAfterEndOfBlock();
        nextFree_ = 258;
        width_ = 9;
        firstOfRun_ = true;
    }

    size_t codes() const { return codes_; }

private:
    LzwWriter& out_;
    unsigned nextFree_ = 258;
    unsigned width_ = 9;
    bool firstOfRun_ = true;
    size_t codes_ = 0;
};

} // namespace

std::vector<uint8_t> LzwWriter::encode(const std::vector<uint8_t>& data, const Options& options)
{
    LzwWriter writer;
    // Empty input gives no bytes at all, not even a reset code.
    if (data.empty()) return {};
    CodeSink sink(writer);
    if (options.leadingReset) sink.reset(false);

    std::unordered_map<uint32_t, unsigned> strings;  // (prefix code << 8 | byte) -> code
    unsigned nextCode = 258;
    auto restartIfDue = [&] {
        const size_t n = sink.codes();
        // Runs after each emit, so the counts are codes written so far; a zero interval turns that
        // kind of restart off.
        const bool end = options.endBlockEvery && n % options.endBlockEvery == 0;
        const bool reset = (options.resetEvery && n % options.resetEvery == 0) ||
                           (options.resetWhenFull && nextCode == 4096);
        if (!end && !reset) return false;
        sink.reset(end);
        strings.clear();
        nextCode = 258;
        return true;
    };

    unsigned current = data[0];
    for (size_t i = 1; i < data.size(); ++i) {
        const uint8_t next = data[i];
        // The key packs the prefix code, below 4096, with the next byte.
        const uint32_t key = current << 8 | next;
        if (!options.literalOnly) {
            const auto found = strings.find(key);
            if (found != strings.end()) {
                current = found->second;
                continue;
            }
        }
        sink.emit(current);
        // The decoder defines (current, next) on reading the next code, unless
        // a restart comes first.
        if (!restartIfDue() && nextCode < 4096) {
            if (!options.literalOnly) strings.emplace(key, nextCode);
            ++nextCode;
        }
        current = next;
    }
    // The last pending string is always flushed; no end code follows it.
    sink.emit(current);
    return writer.bytes();
}

} // namespace vftest
