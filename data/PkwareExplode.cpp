/*
 * Decompresses the PKWare implode format. run reads a two-byte header (mode and dictionary bits),
 * then a bit stream of flag-prefixed literals and length/distance copies. Each code is decoded
 * through lookup tables built at compile time from the fixed code lists. Output collects in a
 * window whose first piece is history for back-references; once two pieces are full, the newer one
 * goes to the write callback and the window slides down. pkwareDecompress drives all this over a
 * memory buffer, appending the output to a vector capped at kMaxExplodedSize.
 */
#include "data/PkwareExplode.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// ---- The format's fixed code tables ----------------------------------------
// Codes are given as the value of their bits read least-significant first.

// Copy lengths: 16 codes; length = base + extra bits + 2.
constexpr uint8_t kLengthBits[16] = {3, 2, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7, 7};
constexpr uint8_t kLengthCode[16] = {0x05, 0x03, 0x01, 0x06, 0x0A, 0x02, 0x0C, 0x14,
                                     0x04, 0x18, 0x08, 0x30, 0x10, 0x20, 0x40, 0x00};
constexpr uint8_t kLengthExtraBits[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
// Symbol 9 has base 10 and 2 extra bits, giving lengths 10 + (0..3) + 2 = 12..15. Symbol 15 with
// all 8 extra bits set reaches 262 + 255, the end code.
constexpr uint16_t kLengthBase[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 14, 22, 38, 70, 134, 262};
// The last length code with all its extra bits set ends the stream.
constexpr unsigned kEndLengthIndex = 262 + 255;

// High part of the copy distance: 64 codes.
constexpr uint8_t kDistanceBits[64] = {2, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
                                       7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
                                       7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
constexpr uint8_t kDistanceCode[64] = {
    0x03, 0x0D, 0x05, 0x19, 0x09, 0x11, 0x01, 0x3E, 0x1E, 0x2E, 0x0E, 0x36, 0x16, 0x26, 0x06, 0x3A,
    0x1A, 0x2A, 0x0A, 0x32, 0x12, 0x22, 0x42, 0x02, 0x7C, 0x3C, 0x5C, 0x1C, 0x6C, 0x2C, 0x4C, 0x0C,
    0x74, 0x34, 0x54, 0x14, 0x64, 0x24, 0x44, 0x04, 0x78, 0x38, 0x58, 0x18, 0x68, 0x28, 0x48, 0x08,
    0xF0, 0x70, 0xB0, 0x30, 0xD0, 0x50, 0x90, 0x10, 0xE0, 0x60, 0xA0, 0x20, 0xC0, 0x40, 0x80, 0x00};

// ASCII-mode literal code lengths, run-length packed: each byte stands for
// (byte >> 4) + 1 consecutive literals whose code has (byte & 15) bits.
constexpr uint8_t kAsciiLengthRuns[] = {
    11,  124, 8,   7,   28,  7,   188, 13,  76,  4,   10,  8,   12,  10,  12,  10,  8,   23,  8,   9,
    7,   6,   7,   8,   7,   6,   55,  8,   23,  24,  12,  11,  7,   9,   11,  12,  6,   7,   22,  5,
    7,   24,  6,   11,  9,   6,   7,   22,  7,   11,  38,  7,   9,   8,   25,  11,  8,   11,  9,   12,
    8,   12,  5,   38,  5,   38,  5,   11,  7,   5,   6,   21,  6,   10,  53,  8,   7,   24,  10,  27,
    44,  253, 253, 253, 252, 252, 252, 13,  12,  45,  12,  45,  12,  61,  12,  45,  44,  173};

struct AsciiCodes {
    uint8_t bits[256] = {};
    uint16_t code[256] = {};
};

// The literal codes are canonical codes taken in order of (length, literal),
// complemented, and sent most-significant bit first.
constexpr AsciiCodes makeAsciiCodes()
{
    AsciiCodes table;
    unsigned symbol = 0;
    // Expands the runs into one code length per literal; a byte 0x25 would give 3 literals of
    // length 5. The count stops at 256.
    for (const uint8_t run : kAsciiLengthRuns)
        for (unsigned k = 0; k <= unsigned{run} >> 4 && symbol < 256; ++k) table.bits[symbol++] = run & 15;
    unsigned canonical = 0;
    unsigned previousLength = 0;
    for (unsigned length = 1; length <= 16; ++length) {
        for (unsigned s = 0; s < 256; ++s) {
            if (table.bits[s] != length) continue;
            // The first code is 0. Within one length, each next code adds 1; moving to a longer
            // length adds 1 and then shifts left by the bits gained, which keeps the codes
            // prefix-free.
            if (previousLength != 0) canonical = (canonical + 1) << (length - previousLength);
            previousLength = length;
            // Complementing and then reversing lets the stream, read low bit first, yield the code
            // in the order peek() returns it: a 4-bit canonical 0011 becomes 1100, then 0011.
            const unsigned sent = ~canonical & ((1u << length) - 1);
            unsigned reversed = 0;
            for (unsigned b = 0; b < length; ++b) reversed |= ((sent >> (length - 1 - b)) & 1) << b;
            table.code[s] = static_cast<uint16_t>(reversed);
        }
    }
    return table;
}
constexpr AsciiCodes kAsciiCodes = makeAsciiCodes();

// ---- Lookup tables: the next `Bits` stream bits to (symbol, code length) ---

template <unsigned Bits>
struct DecodeTable {
    uint8_t symbol[1u << Bits] = {};
    uint8_t length[1u << Bits] = {};
};

template <unsigned Bits, unsigned Symbols, typename Code>
constexpr DecodeTable<Bits> makeDecodeTable(const uint8_t (&bits)[Symbols], const Code (&code)[Symbols])
{
    DecodeTable<Bits> table;
    // A code of n bits fills every index whose low n bits equal it, 2^(Bits - n) entries in all,
    // so peek(Bits) finds the symbol whatever bits follow. For example, length code 5 of 3 bits
    // fills indexes 5, 13, 21 and so on up to 125. Codes must be prefix-free and no longer than
    // Bits.
    for (unsigned s = 0; s < Symbols; ++s)
        for (unsigned high = 0; high < (1u << (Bits - bits[s])); ++high) {
            const unsigned index = code[s] | high << bits[s];
            table.symbol[index] = static_cast<uint8_t>(s);
            table.length[index] = bits[s];
        }
    return table;
}

constexpr auto kLengthTable = makeDecodeTable<7>(kLengthBits, kLengthCode);
constexpr auto kDistanceTable = makeDecodeTable<8>(kDistanceBits, kDistanceCode);
constexpr auto kAsciiTable = makeDecodeTable<13>(kAsciiCodes.bits, kAsciiCodes.code);

// ---- The decoder ------------------------------------------------------------

constexpr size_t kHistory = PkwareWorkArea::kPieceSize;
constexpr size_t kFlushAt = 2 * PkwareWorkArea::kPieceSize;

class Exploder {
public:
    explicit Exploder(PkwareWorkArea& work) : w_(work) {}

    int run();

private:
    // Tops the bit buffer up to at least 57 bits while input lasts, asking for
    // more input when the buffered bytes are used up.
    void refill()
    {
        // Near the end of the buffered input, bytes are taken one at a time. The fast path loads
        // eight bytes but counts only the whole bytes that fit below bit 64: with 10 bits held it
        // counts (63 - 10) >> 3 = 6 bytes, leaving 58. One step of run reads at most 30 bits (1
        // flag, 7 length, 8 extra, 8 distance, 6 low), so one refill per step suffices until the
        // input ends.
        while (w_.bitCount <= 56) {
            if (w_.inputPosition == w_.inputFill && !fetchInput()) return;
            if (w_.inputFill - w_.inputPosition >= 8) {
                uint64_t word;
                std::memcpy(&word, w_.input + w_.inputPosition, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
                word = __builtin_bswap64(word);
#endif
                // Bits above the counted bytes are the real bytes that follow,
                // so later refills OR the same values over them.
                w_.bitBuffer |= word << w_.bitCount;
                const uint32_t taken = (63 - w_.bitCount) >> 3;
                w_.inputPosition += taken;
                w_.bitCount += 8 * taken;
                return;
            }
            w_.bitBuffer |= uint64_t{w_.input[w_.inputPosition++]} << w_.bitCount;
            w_.bitCount += 8;
        }
    }

    bool fetchInput()
    {
        if (w_.inputEnded) return false;
        size_t got = w_.read(w_.input, PkwareWorkArea::kInputSize, w_.context);
        if (got > PkwareWorkArea::kInputSize) got = PkwareWorkArea::kInputSize;
        w_.inputPosition = 0;
        w_.inputFill = static_cast<uint32_t>(got);
        // An empty read marks the end, so read is not called again.
        if (got == 0) w_.inputEnded = true;
        return got != 0;
    }

    // Bits above bitCount are zero or bytes that follow, so each caller checks a code's length
    // against bitCount before trusting it.
    unsigned peek(unsigned count) const { return static_cast<unsigned>(w_.bitBuffer & ((uint64_t{1} << count) - 1)); }
    void drop(unsigned count)
    {
        w_.bitBuffer >>= count;
        w_.bitCount -= count;
    }

    void flushPiece()
    {
        // With outputPosition = 2 * piece + 10, this writes window[piece, 2 * piece), moves piece
        // + 10 bytes to the front and leaves outputPosition at piece + 10, so the newest piece
        // becomes the history.
        w_.write(w_.window + kHistory, PkwareWorkArea::kPieceSize, w_.context);
        std::memmove(w_.window, w_.window + PkwareWorkArea::kPieceSize, w_.outputPosition - PkwareWorkArea::kPieceSize);
        w_.outputPosition -= PkwareWorkArea::kPieceSize;
    }

    void copy(size_t distance, size_t length)
    {
        uint8_t* dst = w_.window + w_.outputPosition;
        const uint8_t* src = dst - distance;
        w_.outputPosition += length;
        // When the distance is at least 8, each 8-byte read ends before the 8 bytes it writes, so
        // repeated patterns come out right. The last chunk may write up to 7 bytes past the copy;
        // later output overwrites them, because outputPosition moved only by length. Shorter
        // distances go byte by byte: distance 1 and length 5 after 'a' give 'aaaaa'.
        if (distance >= 8) {
            // Each word read lies wholly before the bytes written so far.
            for (size_t i = 0; i < length; i += 8) {
                uint64_t word;
                std::memcpy(&word, src + i, 8);
                std::memcpy(dst + i, &word, 8);
            }
        } else {
            for (size_t i = 0; i < length; ++i) dst[i] = src[i];
        }
    }

    PkwareWorkArea& w_;
};

int Exploder::run()
{
    // Decoding needs the header and at least some bits behind it.
    w_.inputFill = static_cast<uint32_t>(std::min(w_.read(w_.input, PkwareWorkArea::kInputSize, w_.context),
                                                  PkwareWorkArea::kInputSize));
    // Byte 0 is the mode and byte 1 the dictionary bits; byte 2 starts the bit stream and is
    // preloaded as 8 bits.
    if (w_.inputFill <= 4) return kPkwareTooShort;
    w_.mode = w_.input[0];
    w_.dictionaryBits = w_.input[1];
    w_.bitBuffer = w_.input[2];
    w_.bitCount = 8;
    w_.inputPosition = 3;
    if (w_.dictionaryBits < 4 || w_.dictionaryBits > 6) return kPkwareBadDictionary;
    if (w_.mode > 1) return kPkwareBadMode;
    w_.dictionaryMask = (1u << w_.dictionaryBits) - 1;

    // Copies that reach before the start of the output read zeros.
    std::memset(w_.window, 0, kHistory);
    w_.outputPosition = kHistory;
    const bool ascii = w_.mode == 1;

    // The result stays aborted on every exit where the input runs out mid-symbol; only the end
    // code sets kPkwareOk.
    int result = kPkwareAborted;
    for (;;) {
        refill();
        if (w_.bitCount < 1) break;
        const bool isCopy = peek(1);
        drop(1);

        if (!isCopy) {
            unsigned literal;
            if (ascii) {
                const unsigned index = peek(13);
                if (kAsciiTable.length[index] > w_.bitCount) break;
                literal = kAsciiTable.symbol[index];
                drop(kAsciiTable.length[index]);
            } else {
                if (w_.bitCount < 8) break;
                literal = peek(8);
                drop(8);
            }
            w_.window[w_.outputPosition++] = static_cast<uint8_t>(literal);
        } else {
            const unsigned lengthIndex = peek(7);
            const unsigned lengthCodeBits = kLengthTable.length[lengthIndex];
            if (lengthCodeBits > w_.bitCount) break;
            const unsigned lengthSymbol = kLengthTable.symbol[lengthIndex];
            drop(lengthCodeBits);
            const unsigned extraBits = kLengthExtraBits[lengthSymbol];
            if (extraBits > w_.bitCount) {
                // The input ends inside the extra bits: that is the end code
                // only if every bit that is there is a one.
                const unsigned have = w_.bitCount;
                // Only the last length symbol reaches the end value with all its extra bits set.
                // So a stream cut inside those bits counts as ended if the bits that are present
                // are all ones.
                if (kLengthBase[lengthSymbol] + ((1u << extraBits) - 1) == kEndLengthIndex &&
                    peek(have) == (1u << have) - 1)
                    result = kPkwareOk;
                break;
            }
            const unsigned lengthValue = kLengthBase[lengthSymbol] + peek(extraBits);
            drop(extraBits);
            if (lengthValue == kEndLengthIndex) {
                result = kPkwareOk;
                break;
            }
            const size_t length = lengthValue + 2;

            const unsigned distanceIndex = peek(8);
            const unsigned distanceCodeBits = kDistanceTable.length[distanceIndex];
            if (distanceCodeBits > w_.bitCount) break;
            drop(distanceCodeBits);
            // Copies of length 2 take 2 low distance bits; longer copies take dictionaryBits. With
            // 6 dictionary bits, high symbol 3 and low bits 5, distance = (3 << 6 | 5) + 1 = 198.
            // A length-2 copy with symbol 3 and low bits 1 gives (12 | 1) + 1 = 14.
            const unsigned lowBits = length == 2 ? 2 : w_.dictionaryBits;
            if (lowBits > w_.bitCount) break;
            const size_t distance = (size_t{kDistanceTable.symbol[distanceIndex]} << lowBits | peek(lowBits)) + 1;
            drop(lowBits);
            copy(distance, length);
        }
        if (w_.outputPosition >= kFlushAt) flushPiece();
    }

    // This runs on every exit, so write also receives output decoded before a failure;
    // pkwareDecompress then discards it based on the result.
    if (w_.outputPosition > kHistory)
        w_.write(w_.window + kHistory, w_.outputPosition - kHistory, w_.context);
    return result;
}

struct MemoryJob {
    const uint8_t* input;
    size_t size;
    size_t position;
    std::vector<uint8_t> output;
    bool tooLarge;
};

// Hands out the rest of the input in chunks of the requested size and returns 0 at the end, which
// the exploder treats as end of input.
size_t readFromMemory(uint8_t* buffer, size_t requested, void* context)
{
    auto* job = static_cast<MemoryJob*>(context);
    if (job->tooLarge) return 0;  // ends the decode early
    const size_t count = std::min(requested, job->size - job->position);
    std::memcpy(buffer, job->input + job->position, count);
    job->position += count;
    return count;
}

void writeToMemory(const uint8_t* buffer, size_t count, void* context)
{
    auto* job = static_cast<MemoryJob*>(context);
    // The comparison is written as a subtraction so size plus count cannot wrap. Once the limit is
    // passed, tooLarge stays set and the output never grows beyond kMaxExplodedSize.
    if (job->tooLarge || count > kMaxExplodedSize - job->output.size()) {
        job->tooLarge = true;
        return;
    }
    job->output.insert(job->output.end(), buffer, buffer + count);
}

} // namespace

int pkwareExplode(PkwareReadCallback read, PkwareWriteCallback write, PkwareWorkArea* work, void* context)
{
    // Resets the bit and input state, so one work area can serve successive decodes; run sets up
    // the header fields and the window.
    work->read = read;
    work->write = write;
    work->context = context;
    work->bitBuffer = 0;
    work->bitCount = 0;
    work->inputFill = 0;
    work->inputPosition = 0;
    work->inputEnded = false;
    return Exploder(*work).run();
}

uint8_t* pkwareDecompress(const uint8_t* data, size_t size, size_t& outSize)
{
    outSize = 0;
    if (!data || size == 0) return nullptr;

    MemoryJob job{data, size, 0, {}, false};
    job.output.reserve(std::min(size * 3, kMaxExplodedSize));
    PkwareWorkArea work{};
    const int result = pkwareExplode(readFromMemory, writeToMemory, &work, &job);
    // An empty output counts as a failure, so a non-null result always holds at least one byte,
    // and outSize stays 0 on every failure.
    if (result != kPkwareOk || job.tooLarge || job.output.empty()) return nullptr;

    // The result is copied into a new[] block that the caller owns and frees with delete[];
    // PakArchive keeps it in a unique_ptr<uint8_t[]>.
    auto* block = new uint8_t[job.output.size()];
    std::memcpy(block, job.output.data(), job.output.size());
    outSize = job.output.size();
    return block;
}
