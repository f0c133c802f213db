/*
 * Checks ByteStream, a cursor over a byte buffer, for the value, the position change and the
 * stdout message of each kind of read. A table of fixed-width reads drives two tests: one reads
 * each value from a buffer framed by one byte before and one after, the other cuts the buffer one
 * byte short and expects an overrun message, a zero result and an unmoved position. The remaining
 * tests pin down the edge rules of skip, moveBack, the peeks, readBytes, readInto, the two string
 * reads, copying and setBuffer. Messages are compared character for character against the text
 * overrun builds.
 */
#include <gtest/gtest.h>

#include "data/ByteStream.h"
#include "support/OutputCapture.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using vftest::OutputCapture;
using Bytes = std::vector<uint8_t>;

namespace {

// Builds the exact overrun message: a is the index the read would have to reach, b the buffer
// size; readInt32 at position 1 of a 4-byte buffer gives "(4 >= 4)".
std::string overrun(const std::string& what, size_t a, size_t b)
{
    return "ByteStream: Attempt to " + what + " past end of stream (" + std::to_string(a) + " >= " +
           std::to_string(b) + ")\n";
}

// One row per fixed-width read, carrying both its success case and the wording and reach its
// failure message uses.
struct FixedRead {
    const char* name;
    // Returns double so every integer and fixed-point result fits one column; each expected value
    // in the table is exact in a double.
    std::function<double(ByteStream&)> read;
    Bytes bytes;       // a buffer holding exactly the bytes the read needs
    double expected;
    size_t advance;    // bytes consumed on success
    const char* what;  // the message's wording on a short buffer
    // Reach is the width minus one, so position plus reach is the index of the last byte the read
    // needs; readInt32 at position 1 has reach 3 and reports 4.
    size_t reach;      // the message's first number is position + reach
};

const std::vector<FixedRead>& fixedReads()
{
    // Worked values: readShort on FE FF is 0xFFFE, or -2 signed; readInt24 on 00 00 80 is
    // 0x800000, or -8388608; readInt24Padded uses only 01 02 83, 0x830201 = 8585729, minus 2^24
    // gives -8191487, yet consumes the fourth byte too. The fixed-point rows expect a whole part
    // plus the low byte over 255: 0x0180 is 1 + 128/255, 0x00FF is 0 + 255/255 = 1, and int32 -1
    // is -1 + 255/255 = 0.
    static const std::vector<FixedRead> table = {
        {"readByte", [](ByteStream& s) { return s.readByte(); }, {0xFE}, 254, 1, "read", 0},
        {"readShort", [](ByteStream& s) { return s.readShort(); }, {0xFE, 0xFF}, -2, 2, "read short", 1},
        {"readUShort", [](ByteStream& s) { return s.readUShort(); }, {0xFE, 0xFF}, 65534, 2, "read ushort", 1},
        {"readUShortBE", [](ByteStream& s) { return s.readUShortBE(); }, {0x12, 0x34}, 0x1234, 2, "read ushort BE", 1},
        {"readInt24 max", [](ByteStream& s) { return s.readInt24(); }, {0xFF, 0xFF, 0x7F}, 8388607, 3, "read int24", 2},
        {"readInt24 min", [](ByteStream& s) { return s.readInt24(); }, {0x00, 0x00, 0x80}, -8388608, 3, "read int24", 2},
        {"readInt24 order", [](ByteStream& s) { return s.readInt24(); }, {0x01, 0x02, 0x03}, 0x030201, 3, "read int24", 2},
        {"readInt24Padded", [](ByteStream& s) { return s.readInt24Padded(); }, {0x01, 0x02, 0x83, 0x55}, -8191487, 4, "read int24", 2},
        {"readInt32", [](ByteStream& s) { return s.readInt32(); }, {0x04, 0x03, 0x02, 0x81}, -2130574588, 4, "read int32", 3},
        {"readUInt32", [](ByteStream& s) { return s.readUInt32(); }, {0x04, 0x03, 0x02, 0x81}, 0x81020304u, 4, "read uint32", 3},
        {"readUInt32BE", [](ByteStream& s) { return s.readUInt32BE(); }, {0x81, 0x02, 0x03, 0x04}, 0x81020304u, 4, "read uint32 BE", 3},
        {"readFixed8_8 fraction", [](ByteStream& s) { return s.readFixed8_8(); }, {0x80, 0x01}, 1.0f + 128.0f / 255.0f, 2, "read ushort", 1},
        {"readFixed8_8 whole", [](ByteStream& s) { return s.readFixed8_8(); }, {0xFF, 0x00}, 1.0, 2, "read ushort", 1},
        {"readFixed24_8 minus one plus one", [](ByteStream& s) { return s.readFixed24_8(); }, {0xFF, 0xFF, 0xFF, 0xFF}, 0.0, 4, "read int32", 3},
        {"readFixed24_8 minus one", [](ByteStream& s) { return s.readFixed24_8(); }, {0x00, 0xFF, 0xFF, 0xFF}, -1.0, 4, "read int32", 3},
        {"readFixed24_8 positive", [](ByteStream& s) { return s.readFixed24_8(); }, {0x33, 0x02, 0x00, 0x00}, 2.0f + 51.0f / 255.0f, 4, "read int32", 3},
    };
    // Built once as a function-local static and shared by both table-driven tests.
    return table;
}

} // namespace

TEST(ByteStream, FixedWidthReadsGiveTheirValueAndAdvance)
{
    for (const FixedRead& r : fixedReads()) {
        SCOPED_TRACE(r.name);
        // A byte in front, so the read starts at position 1, and one behind, so it is not at the end.
        Bytes buf = {0xAA};
        buf.insert(buf.end(), r.bytes.begin(), r.bytes.end());
        buf.push_back(0x5A);
        ByteStream s(buf.data(), buf.size());
        // Consumes the leading byte so the read under test starts at position 1, where a wrong
        // position in a message would show.
        s.readByte();
        OutputCapture cap;
        const double v = r.read(s);
        EXPECT_EQ(cap.out(), "");
        EXPECT_FLOAT_EQ(static_cast<float>(v), static_cast<float>(r.expected));
        EXPECT_EQ(v, r.expected);
        // Together with the next check, shows the read consumed exactly its width and left the
        // trailing 0x5A for the next read.
        EXPECT_EQ(s.getPosition(), 1 + r.advance);
        EXPECT_EQ(s.readByte(), 0x5A);
    }
}

TEST(ByteStream, FixedWidthReadsOnAShortBufferReportAndKeepThePosition)
{
    for (const FixedRead& r : fixedReads()) {
        SCOPED_TRACE(r.name);
        // The padded 24-bit read needs only three bytes; every other read needs its whole width.
        const size_t needed = std::string(r.name) == "readInt24Padded" ? 3 : r.bytes.size();
        Bytes buf = {0xAA};
        // Copies one byte fewer than needed: for readInt32 the buffer is 1 + 3 = 4 bytes, and the
        // read at position 1 reports "(4 >= 4)".
        buf.insert(buf.end(), r.bytes.begin(), r.bytes.begin() + static_cast<long>(needed) - 1);
        ByteStream s(buf.data(), buf.size());
        s.readByte();
        OutputCapture cap;
        const double v = r.read(s);
        // A failed read prints once, returns zero and leaves the position where it was, so a
        // caller can retry or read something else.
        EXPECT_EQ(cap.out(), overrun(r.what, 1 + r.reach, buf.size()));
        EXPECT_EQ(v, 0.0);
        EXPECT_EQ(s.getPosition(), 1u);
    }
}

// Worked examples: readInt32 over 1 2 3 4 is little-endian 0x04030201; over only three bytes it
// reports "(3 >= 3)", returns 0 and stays at 0; after the last byte, every further readByte prints
// its own message.
TEST(ByteStream, ThePartExamplesOfFixedWidthReads)
{
    const Bytes four = {1, 2, 3, 4};
    ByteStream ok(four.data(), 4);
    EXPECT_EQ(ok.readInt32(), 0x04030201);

    ByteStream shortOne(four.data(), 3);
    OutputCapture cap;
    EXPECT_EQ(shortOne.readInt32(), 0);
    EXPECT_EQ(cap.out(), overrun("read int32", 3, 3));
    EXPECT_EQ(shortOne.getPosition(), 0u);

    const Bytes two = {7, 9};
    ByteStream s(two.data(), 2);
    s.readByte();
    OutputCapture cap2;
    EXPECT_EQ(s.readByte(), 9);
    EXPECT_EQ(s.readByte(), 0);
    EXPECT_EQ(s.readByte(), 0);  // one message per failed read
    EXPECT_EQ(cap2.out(), overrun("read", 2, 2) + overrun("read", 2, 2));
}

// A default stream has size 0: byte reads report position 0, readUInt32BE reports its reach 3,
// while peekByte at the end and readString stay silent; only the reads that report are in the
// expected output.
TEST(ByteStream, DefaultStreamFailsEveryRead)
{
    ByteStream s;
    OutputCapture cap;
    EXPECT_EQ(s.readByte(), 0);
    EXPECT_EQ(s.readUInt32BE(), 0u);
    EXPECT_EQ(s.peekByte(), 0);
    EXPECT_TRUE(s.readBytes(3).empty());
    EXPECT_EQ(s.readString(3), "");
    EXPECT_EQ(cap.out(), overrun("read", 0, 0) + overrun("read uint32 BE", 3, 0) + overrun("read bytes", 0, 0));
    EXPECT_EQ(s.getPosition(), 0u);
}

// readInt24Padded at position 1 of 4 reads bytes 1 to 3 and moves four, to position 5, beyond the
// size; the current pointer is held at the end, and every later peek or read reports position 5
// against size 4.
TEST(ByteStream, Int24PaddedOnTheLastThreeBytesStepsPastTheEnd)
{
    const Bytes buf = {0x10, 0x01, 0x02, 0x03};
    ByteStream s(buf.data(), buf.size());
    s.readByte();
    {
        OutputCapture cap;
        EXPECT_EQ(s.readInt24Padded(), 0x030201);
        EXPECT_EQ(cap.out(), "");
    }
    EXPECT_EQ(s.getPosition(), buf.size() + 1);
    EXPECT_EQ(s.getCurrentPtr(), buf.data() + buf.size());  // never beyond the end
    OutputCapture cap;
    EXPECT_EQ(s.peekByte(), 0);
    EXPECT_EQ(s.peekNextByte(), 0);
    EXPECT_EQ(s.readByte(), 0);
    s.skip(1);  // silent, since nothing is left
    EXPECT_EQ(cap.out(), overrun("peek", 5, 4) + overrun("peek", 5, 4) + overrun("read", 5, 4));
    EXPECT_EQ(s.getPosition(), 5u);
}

// skip never reports: asking for more than is left stops it on the last byte, and only a request
// for exactly the rest reaches the end.
TEST(ByteStream, SkipStopsOnTheLastByteWhenAskedForTooMuch)
{
    const Bytes buf = {0, 1, 2, 3, 4, 5};
    struct Case { size_t start, n, expected; };
    const Case cases[] = {
        {2, 10, 5},  // 4 left, 10 asked: stops on the last byte
        {2, 4, 6},   // exactly the rest: at the end
        {2, 1, 3},
        {0, 0, 0},
        {6, 3, 6},   // at the end nothing happens
        {5, 2, 5},   // one byte left, more asked: stays on it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " skip " << c.n);
        ByteStream s(buf.data(), buf.size());
        s.skip(c.start);
        OutputCapture cap;
        s.skip(c.n);
        EXPECT_EQ(s.getPosition(), c.expected);
        EXPECT_EQ(cap.out(), "");
    }
}

// moveBack stops at position 0 however far it is asked to go, and a negative count leaves the
// position unchanged; the pointer and peekByte confirm the position.
TEST(ByteStream, MoveBackNeverGoesBeforeTheStart)
{
    const Bytes buf = {0, 1, 2, 3, 4, 5};
    struct Case { size_t start; int32_t n; size_t expected; };
    const Case cases[] = {{4, 10, 0}, {4, 4, 0}, {4, 3, 1}, {0, 5, 0}, {3, 0, 3}, {3, -2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " back " << c.n);
        ByteStream s(buf.data(), buf.size());
        s.skip(c.start);
        s.moveBack(c.n);
        EXPECT_EQ(s.getPosition(), c.expected);
        EXPECT_EQ(s.getCurrentPtr(), buf.data() + c.expected);
        EXPECT_EQ(s.peekByte(), buf[c.expected]);
    }
}

// The peeks never move the position; looking exactly at the end returns 0 silently, and only a
// look beyond it prints a message.
TEST(ByteStream, PeeksAtAndNearTheEnd)
{
    const Bytes buf = {0x11, 0x22, 0x33};
    ByteStream s(buf.data(), buf.size());
    {
        OutputCapture cap;
        EXPECT_EQ(s.peekByte(), 0x11);
        EXPECT_EQ(s.peekNextByte(), 0x22);
        EXPECT_EQ(s.getPosition(), 0u);
        s.skip(2);
        EXPECT_EQ(s.peekByte(), 0x33);
        EXPECT_EQ(s.peekNextByte(), 0);  // position + 1 = size: silent
        s.skip(1);
        EXPECT_EQ(s.peekByte(), 0);      // position = size: silent
        EXPECT_EQ(cap.out(), "");
    }
    OutputCapture cap;
    EXPECT_EQ(s.peekNextByte(), 0);  // position + 1 > size: reports the position itself
    EXPECT_EQ(cap.out(), overrun("peek", 3, 3));
}

// readBytes returns at most what is left without a message and a zero count never reports; only a
// non-zero request with nothing left reports, as position >= size.
TEST(ByteStream, ReadBytesCutsSilentlyAndReportsOnlyAtTheEnd)
{
    const Bytes buf = {1, 2, 3, 4, 5};
    ByteStream s(buf.data(), buf.size());
    s.skip(2);
    {
        OutputCapture cap;
        EXPECT_EQ(s.readBytes(0), Bytes{});
        EXPECT_EQ(s.readBytes(8), (Bytes{3, 4, 5}));
        EXPECT_EQ(s.getPosition(), 5u);
        EXPECT_EQ(s.readBytes(0), Bytes{});  // nothing asked: no message even at the end
        EXPECT_EQ(cap.out(), "");
    }
    OutputCapture cap;
    EXPECT_EQ(s.readBytes(2), Bytes{});
    EXPECT_EQ(cap.out(), overrun("read bytes", 5, 5));
}

// readInto on a short buffer copies the three bytes left, leaves the rest of dest untouched,
// reports position plus count minus one (2 + 7 = 9) against 5, and ends at the end.
TEST(ByteStream, ReadIntoCopiesWhatIsLeftAndReportsTheShortfall)
{
    const Bytes buf = {1, 2, 3, 4, 5};
    ByteStream s(buf.data(), buf.size());
    s.skip(2);
    uint8_t dest[8];
    std::memset(dest, 0xEE, sizeof dest);
    OutputCapture cap;
    s.readInto(dest, 8);
    EXPECT_EQ(cap.out(), overrun("read bytes", 2 + 7, 5));
    EXPECT_EQ(Bytes(dest, dest + 8), (Bytes{3, 4, 5, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(s.getPosition(), 5u);

    // Copying zero bytes and then exactly the whole buffer stays silent.
    ByteStream whole(buf.data(), buf.size());
    OutputCapture cap2;
    whole.readInto(dest, 0);
    whole.readInto(dest, 5);
    EXPECT_EQ(cap2.out(), "");
    EXPECT_EQ(Bytes(dest, dest + 5), buf);
    EXPECT_EQ(whole.getPosition(), 5u);
}

// Starting beyond the end, readInto copies nothing, reports position 4 against size 3 and leaves
// the position there.
TEST(ByteStream, ReadIntoPastTheEndCopiesNothing)
{
    const Bytes buf = {1, 2, 3};
    ByteStream s(buf.data(), buf.size());
    s.readInt24Padded();  // position 4 of 3
    uint8_t dest[2] = {9, 9};
    OutputCapture cap;
    s.readInto(dest, 2);
    EXPECT_EQ(cap.out(), overrun("read bytes", 4, 3));
    EXPECT_EQ(dest[0], 9);
    EXPECT_EQ(s.getPosition(), 4u);
}

// readString takes up to n bytes, cut to what is left, drops every NUL wherever it sits and never
// reports; "AB\0CD" with n 4 reads A, B, NUL and C, giving "ABC" and position 4.
TEST(ByteStream, ReadStringDropsNulsAndConsumesTheWholeField)
{
    struct Case { Bytes buf; size_t n; std::string text; size_t consumed; };
    const Case cases[] = {
        {{'A', 'B', 0, 'C', 'D'}, 4, "ABC", 4},
        {{'A', 'B'}, 8, "AB", 2},            // cut to what is left
        {{0, 0, 0}, 3, "", 3},
        {{'A', 'B'}, 0, "", 0},
        {{}, 4, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ByteStream s(c.buf.data(), c.buf.size());
        OutputCapture cap;
        EXPECT_EQ(s.readString(c.n), c.text);
        EXPECT_EQ(s.getPosition(), c.consumed);
        EXPECT_EQ(cap.out(), "");
    }
}

// readStringZ stops at a NUL or after n characters and then consumes one more byte as the
// terminator whatever its value; running out before a terminator prints one read message at the
// size, while a zero limit or an empty buffer stays silent.
TEST(ByteStream, ReadStringZConsumesTheTerminator)
{
    struct Case { Bytes buf; size_t n; std::string text; size_t consumed; std::string message; };
    const Case cases[] = {
        {{'A', 'B', 'C', 'D', 'E'}, 4, "ABCD", 5, ""},   // the E stands for the terminator
        {{'A', 'B', 0, 'C'}, 8, "AB", 3, ""},
        {{0, 'A'}, 4, "", 1, ""},
        {{'A', 'B', 'C', 0}, 3, "ABC", 4, ""},           // limit reached, then the NUL
        {{'A', 'B', 'C'}, 8, "ABC", 3, overrun("read", 3, 3)},  // no terminator before the end
        {{'A', 'B'}, 2, "AB", 2, overrun("read", 2, 2)},
        {{'A'}, 0, "", 0, ""},
        {{}, 4, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ByteStream s(c.buf.data(), c.buf.size());
        OutputCapture cap;
        EXPECT_EQ(s.readStringZ(c.n), c.text);
        EXPECT_EQ(s.getPosition(), c.consumed);
        EXPECT_EQ(cap.out(), c.message);
    }
}

// A copy carries its own position: reading two bytes from it (0x0302 from position 1) does not
// move the original; setBuffer points the stream at new bytes and rewinds to 0.
TEST(ByteStream, CopiesAdvanceIndependentlyAndSetBufferRewinds)
{
    const Bytes a = {1, 2, 3, 4};
    const Bytes b = {9, 8};
    ByteStream s(a.data(), a.size());
    s.readByte();
    ByteStream peek = s;
    EXPECT_EQ(peek.readUShort(), 0x0302);
    EXPECT_EQ(s.readByte(), 2);
    ByteStream assigned;
    assigned = peek;
    EXPECT_EQ(assigned.readByte(), 4);
    EXPECT_EQ(s.getPosition(), 2u);

    s.setBuffer(b.data(), b.size());
    EXPECT_EQ(s.getPosition(), 0u);
    EXPECT_EQ(s.getSize(), 2u);
    EXPECT_EQ(s.getCurrentPtr(), b.data());
    EXPECT_EQ(s.readUShortBE(), 0x0908);
}
