/*
 * Tests the DCL decoder in two forms: pkwareExplode, which pulls input and pushes output through
 * callbacks, and pkwareDecompress, which returns one block. Expected output comes from Model,
 * which replays literals and copies, and from the stormExplode and stormImplode reference. Streams
 * are built with DclWriter: a header of mode and dictionary bits, then coded literals, copies and
 * an end code. The tests cover header errors, every length and distance class, how the input and
 * output are cut into pieces, truncated input and damaged input.
 */
#include <gtest/gtest.h>

#include "data/PkwareExplode.h"
#include "support/DclWriter.h"
#include "support/SampleData.h"
#include "support/StormDcl.h"

#include <algorithm>
#include <memory>
#include <random>
#include <string>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace PkwareExplode_test {

using namespace vftest;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes bytesOf(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Runs pkwareExplode over `in`, handing it input in pieces of at most
// `pieceSize` bytes (the first piece as the decoder asks), and records the
// sizes of the output pieces.
struct Harness {
    Bytes in;
    size_t position = 0;
    size_t pieceSize = 2048;
    Bytes out;
    std::vector<size_t> pieces;

    // The work area is allocated fresh for each run and passed to the decoder with `this` as the
    // context of both callbacks.
    int run()
    {
        auto work = std::make_unique<PkwareWorkArea>();
        return pkwareExplode(
            [](uint8_t* buffer, size_t requested, void* context) {
                auto* h = static_cast<Harness*>(context);
                // Gives at most what is left, so a read at the end returns 0; position never
                // passes in.size().
                size_t n = std::min(requested, h->in.size() - h->position);
                // The first read gets all it requests; later reads are capped at pieceSize to test
                // decoding across many small inputs.
                if (h->position > 0) n = std::min(n, h->pieceSize);
                std::copy_n(h->in.begin() + static_cast<long>(h->position), n, buffer);
                h->position += n;
                return n;
            },
            [](const uint8_t* buffer, size_t count, void* context) {
                auto* h = static_cast<Harness*>(context);
                h->out.insert(h->out.end(), buffer, buffer + count);
                // Records each write's size so tests can check how the output was split.
                h->pieces.push_back(count);
            },
            work.get(), this);
    }
};

Bytes decompress(const Bytes& in, bool* ok = nullptr)
{
    // Preset to a nonzero value so the check below proves that a failed call sets size to 0.
    size_t size = 777;
    // The block is taken into unique_ptr<uint8_t[]>, so it is freed with delete[].
    std::unique_ptr<uint8_t[]> block(pkwareDecompress(in.data(), in.size(), size));
    if (ok) *ok = block != nullptr;
    if (!block) {
        EXPECT_EQ(size, 0u);
        return {};
    }
    return Bytes(block.get(), block.get() + size);
}

// What a stream of literals and copies stands for, with zeros before the start.
class Model {
public:
    Model& literal(uint8_t v)
    {
        out_.push_back(v);
        return *this;
    }
    Model& copy(size_t length, size_t distance)
    {
        // Copies byte by byte, so a distance shorter than the length repeats fresh output, and any
        // byte before the start is 0. For example, 'A' then copy(5, 3) gives A 0 0 A 0 0.
        for (size_t i = 0; i < length; ++i) out_.push_back(distance > out_.size() ? 0 : out_[out_.size() - distance]);
        return *this;
    }
    const Bytes& bytes() const { return out_; }

private:
    Bytes out_;
};

} // namespace

TEST(PkwareExplode, HeaderAndLengthResults)
{
    struct Row {
        const char* what;
        Bytes in;
        int result;
    };
    // Dictionary bytes 4 to 6 are valid and 3 and 7 are not, and mode byte 2 is rejected. With
    // both bytes wrong the dictionary error is reported, so it is checked first. A stream without
    // an end code aborts.
    const Row rows[] = {
        {"nothing", {}, kPkwareTooShort},
        {"four bytes", {0, 4, 0x01, 0xFF}, kPkwareTooShort},
        {"dictionary 7", {0, 7, 0, 0, 0, 0}, kPkwareBadDictionary},
        {"dictionary 3", {0, 3, 0, 0, 0, 0}, kPkwareBadDictionary},
        {"mode 2", {2, 6, 0, 0, 0, 0}, kPkwareBadMode},
        {"both wrong", {2, 7, 0, 0, 0, 0}, kPkwareBadDictionary},
        {"no end code", DclWriter(4).literals(bytesOf("ABC")).bytes(), kPkwareAborted},
        {"end code", DclWriter(4).literals(bytesOf("ABC")).end().bytes(), kPkwareOk},
    };
    for (const Row& row : rows) {
        Harness h;
        h.in = row.in;
        EXPECT_EQ(h.run(), row.result) << row.what;
        bool ok = true;
        decompress(row.in, &ok);
        // The block function must succeed exactly where the streaming one returns kPkwareOk.
        EXPECT_EQ(ok, row.result == kPkwareOk) << row.what;
    }
}

TEST(PkwareExplode, KnownAnswerAgreesWithStormLib)
{
    // A, B, a copy of 4 from 2 back, the end code.
    const Bytes stream = {0x00, 0x04, 0x82, 0x08, 0xCD, 0x11, 0xF0, 0x0F};
    EXPECT_EQ(decompress(stream), bytesOf("ABABAB"));
    Bytes storm;
    EXPECT_EQ(stormExplode(stream, storm), 0u);
    EXPECT_EQ(storm, bytesOf("ABABAB"));
    EXPECT_EQ(DclWriter(4).literal('A').literal('B').copy(4, 2).end().bytes(), stream);
}

TEST(PkwareExplode, OverlappingCopiesAndZeroHistory)
{
    struct Row {
        const char* what;
        DclWriter stream;
        Model expected;
    };
    const Row rows[] = {
        {"distance 1 repeats the last byte", DclWriter(6).literal('x').copy(10, 1),
         Model().literal('x').copy(10, 1)},
        {"before the start reads zeros", DclWriter(4).literal('A').copy(5, 3), Model().literal('A').copy(5, 3)},
        {"length 2 at its longest distance", DclWriter(6).literals(bytesOf("abcdef")).copy(2, 256),
         Model().literal('a').literal('b').literal('c').literal('d').literal('e').literal('f').copy(2, 256)},
    };
    for (const Row& row : rows) {
        // end() is called on a copy because the rows are const.
        DclWriter stream = row.stream;
        EXPECT_EQ(decompress(stream.end().bytes()), row.expected.bytes()) << row.what;
    }
}

TEST(PkwareExplode, EveryLengthAndDistanceClassAgreesWithStormLib)
{
    std::mt19937 rng(7);
    for (const unsigned dictionaryBits : {4u, 5u, 6u}) {
        // 64 << bits gives windows of 1024, 2048 and 4096 bytes, and the random history fills the
        // window so every distance reaches real bytes.
        const unsigned window = 64u << dictionaryBits;
        DclWriter stream(dictionaryBits);
        Model model;
        const Bytes history = sampleData(SampleKind::Random, window, dictionaryBits);
        for (const uint8_t b : history) {
            stream.literal(b);
            model.literal(b);
        }
        for (unsigned length = 2; length <= 518; ++length) {
            // Each distance high part, both low parts at their ends, spread over the lengths.
            const unsigned lowBits = length == 2 ? 2 : dictionaryBits;
            const unsigned high = length % 64;
            const unsigned low = rng() % (1u << lowBits);
            // The distance is one more than the high part shifted above the low bits. With 4 bits
            // and length 70, high is 70 % 64 = 6, and low 9 gives 6 * 16 + 9 + 1 = 106.
            const unsigned distance = (high << lowBits | low) + 1;
            stream.copy(length, distance);
            model.copy(length, distance);
        }
        // Each of the 64 high parts with low bits all zero and all ones, up to (63 << bits | max)
        // + 1, the window size.
        for (unsigned high = 0; high < 64; ++high)
            for (const unsigned low : {0u, (1u << dictionaryBits) - 1}) {
                const unsigned distance = (high << dictionaryBits | low) + 1;
                stream.copy(3 + high, distance);
                model.copy(3 + high, distance);
            }
        const Bytes compressed = stream.end().bytes();
        EXPECT_EQ(decompress(compressed), model.bytes()) << dictionaryBits;
        Bytes storm;
        EXPECT_EQ(stormExplode(compressed, storm), 0u);
        EXPECT_EQ(storm, model.bytes()) << dictionaryBits;
    }
}

TEST(PkwareExplode, RoundTripsStormLibImplode)
{
    const SampleKind kinds[] = {SampleKind::Text, SampleKind::Random, SampleKind::Runs, SampleKind::Mixed,
                                SampleKind::AllValues};
    const size_t sizes[] = {1, 2, 3, 100, 4095, 4096, 4097, 9000, 70000};
    for (const DclMode mode : {DclMode::Binary, DclMode::Ascii})
        for (const unsigned dictionary : {1024u, 2048u, 4096u})
            for (const SampleKind kind : kinds)
                for (const size_t size : sizes) {
                    // The seed depends on the size and the dictionary so each combination gets its
                    // own data.
                    const Bytes original = sampleData(kind, size, static_cast<uint32_t>(size + dictionary));
                    const Bytes imploded = stormImplode(original, mode, dictionary);
                    // A stream of four bytes or fewer is reported as too short before any
                    // decoding.
                    if (imploded.size() <= 4) continue;  // too short for any explode
                    bool ok = false;
                    const Bytes exploded = decompress(imploded, &ok);
                    ASSERT_TRUE(ok) << int(mode) << " " << dictionary << " " << sampleKindName(kind) << " " << size;
                    ASSERT_EQ(exploded, original)
                        << int(mode) << " " << dictionary << " " << sampleKindName(kind) << " " << size;
                }
}

TEST(PkwareExplode, OutputReachesTheWriterInPiecesOf4096)
{
    const Bytes original = sampleData(SampleKind::Random, 9000, 3);
    Harness h;
    h.in = DclWriter(6).literals(original).end().bytes();
    EXPECT_EQ(h.run(), kPkwareOk);
    // Output is written in full pieces of 4096 bytes with the rest last: 9000 = 4096 + 4096 + 808.
    EXPECT_EQ(h.pieces, (std::vector<size_t>{4096, 4096, 808}));
    EXPECT_EQ(h.out, original);
}

TEST(PkwareExplode, InputInSmallPiecesDecodesTheSame)
{
    const Bytes original = sampleData(SampleKind::Mixed, 30000, 11);
    const Bytes imploded = stormImplode(original, DclMode::Ascii, 4096);
    // After the first read, each later read gives at most this many bytes.
    for (const size_t piece : {size_t{1}, size_t{3}, size_t{7}, size_t{8}, size_t{9}, size_t{2048}}) {
        Harness h;
        h.in = imploded;
        h.pieceSize = piece;
        EXPECT_EQ(h.run(), kPkwareOk) << piece;
        EXPECT_EQ(h.out, original) << piece;
    }
}

TEST(PkwareExplode, LongestCopyJustBeforeTheFlushFitsTheWindow)
{
    // 4095 bytes of output put the position at 8191, one short of the flush;
    // a copy of 518 then runs to the window's last byte.
    const Bytes head = sampleData(SampleKind::Random, 4095, 5);
    DclWriter stream(6);
    Model model;
    for (const uint8_t b : head) {
        stream.literal(b);
        model.literal(b);
    }
    // Two copies of the longest length back to back; the second, at distance 600, reaches past the
    // first copy into the literals, and the final literal checks decoding after the flush.
    stream.copy(518, 1).copy(518, 600).literal('!');
    model.copy(518, 1).copy(518, 600).literal('!');
    EXPECT_EQ(decompress(stream.end().bytes()), model.bytes());
}

TEST(PkwareExplode, EndCodeCutShortCountsOnlyWhenItsBitsAreOnes)
{
    // 'A', a copy flag and the length code of base 262, then seven of the eight
    // extra bits before the input ends.
    const Bytes allOnes = DclWriter(4).literal('A').bits(1, 1).bits(0, 7).bits(0x7F, 7).bytes();
    const Bytes withZero = DclWriter(4).literal('A').bits(1, 1).bits(0, 7).bits(0x7E, 7).bytes();
    ASSERT_EQ(allOnes.size(), 5u);

    Harness ends;
    ends.in = allOnes;
    // A length code cut short with all its read bits set to ones counts as the end code, and
    // decoding succeeds.
    EXPECT_EQ(ends.run(), kPkwareOk);
    EXPECT_EQ(ends.out, bytesOf("A"));

    Harness copyCut;
    copyCut.in = withZero;
    // Any zero among those bits makes it a cut copy, and decoding aborts.
    EXPECT_EQ(copyCut.run(), kPkwareAborted);
    EXPECT_EQ(copyCut.out, bytesOf("A"));  // what was decoded still reaches the writer

    // The known answer without its last byte: the end code's remaining bits are ones.
    EXPECT_EQ(decompress({0x00, 0x04, 0x82, 0x08, 0xCD, 0x11, 0xF0}), bytesOf("ABABAB"));
}

TEST(PkwareExplode, EveryTruncationFailsOrIsWhole)
{
    const Bytes original = sampleData(SampleKind::Mixed, 6000, 13);
    for (const DclMode mode : {DclMode::Binary, DclMode::Ascii}) {
        const Bytes imploded = stormImplode(original, mode, 2048);
        // Every prefix shorter than the whole stream must either fail or decode to the whole
        // original.
        for (size_t length = 0; length < imploded.size(); ++length) {
            const Bytes cut(imploded.begin(), imploded.begin() + static_cast<long>(length));
            bool ok = false;
            const Bytes exploded = decompress(cut, &ok);
            if (ok) {
                ASSERT_EQ(exploded, original) << length;  // only the end code's last bits were cut
            }
        }
    }
}

TEST(PkwareExplode, DamagedStreamsTerminate)
{
    const Bytes original = sampleData(SampleKind::Mixed, 8000, 17);
    const Bytes streams[] = {stormImplode(original, DclMode::Binary, 4096), stormImplode(original, DclMode::Ascii, 1024)};
    std::mt19937 rng(99);
    for (const Bytes& stream : streams)
        for (int round = 0; round < 1500; ++round) {
            Bytes damaged = stream;
            // Each round flips one to four single bits in a fresh copy of the stream.
            for (int flips = 1 + static_cast<int>(rng() % 4); flips > 0; --flips)
                damaged[rng() % damaged.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
            bool ok = false;
            const Bytes exploded = decompress(damaged, &ok);
            // Decoding must stop whatever it reads and never produce more than kMaxExplodedSize
            // bytes.
            EXPECT_LE(exploded.size(), kMaxExplodedSize);
        }
}

}  // namespace PkwareExplode_test
