/*
 * Checks TreArchive::parse against the TRE layout. The layout is an 8-byte header holding the
 * entry count and an unused word, then a directory of 74-byte entries, then the files' bytes. Each
 * entry holds a flag byte, 65 path bytes, and a 32-bit little-endian offset and size. parse keeps
 * the name and the caller's data pointer and size. It fills entries whose data pointers point into
 * those same bytes, so the caller's buffer must outlive the archive. Damaged counts, offsets and
 * sizes, truncations and random byte changes must all leave every entry inside the buffer.
 */
#include <gtest/gtest.h>

#include "data/TreArchive.h"
#include "support/ByteWriter.h"
#include "support/OutputCapture.h"
#include "support/TreWriter.h"

#include <cstring>
#include <random>
#include <string>

using namespace vftest;
using Bytes = std::vector<uint8_t>;

namespace {

std::string contents(const TreEntry& e)
{
    // Reads exactly size bytes, so embedded zero bytes are kept.
    return std::string(reinterpret_cast<const char*>(e.data), e.size);
}

// No entry may reach outside the archive's bytes.
void expectInside(const TreArchive& tre, const Bytes& bytes)
{
    for (const TreEntry& e : tre.entries) {
        ASSERT_GE(e.data, bytes.data());
        ASSERT_LE(e.data + e.size, bytes.data() + bytes.size());
        // The path field has room for a 66th byte, which must be the terminator even when all 65
        // path bytes are used.
        ASSERT_EQ(e.path[65], '\0');
    }
}

int countLines(const std::string& text, const std::string& line)
{
    int n = 0;
    // Steps one character past each hit, so overlapping hits count too.
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

} // namespace

TEST(TreArchive, ALiteralArchivePinsTheLayout)
{
    // Written out byte by byte, without our writer: count and unused word,
    // then per entry the flag, 65 path bytes, offset and size (little-endian),
    // then the files' bytes.
    auto path65 = [](const char* text) {
        Bytes field(65, 0);
        std::memcpy(field.data(), text, std::strlen(text));
        return field;
    };
    // Count 2 in little-endian order.
    Bytes tre = {0x02, 0x00, 0x00, 0x00, /* unused */ 0xEE, 0xEE, 0xEE, 0xEE};
    tre.push_back(0x01);  // entry 0 at byte 8: flag
    const Bytes first = path65("..\\..\\DATA\\A.BIN");
    tre.insert(tre.end(), first.begin(), first.end());
    // 156 is the 8 header bytes plus 2 entries of 74.
    tre.insert(tre.end(), {0x9C, 0x00, 0x00, 0x00, /* size */ 0x03, 0x00, 0x00, 0x00});  // offset 156
    tre.push_back(0x00);  // entry 1 at byte 82
    const Bytes second = path65("B");
    tre.insert(tre.end(), second.begin(), second.end());
    // 159 is 156 plus the first file's 3 bytes.
    tre.insert(tre.end(), {0x9F, 0x00, 0x00, 0x00, /* size */ 0x02, 0x00, 0x00, 0x00});  // offset 159
    tre.insert(tre.end(), {'x', 'y', 'z', 0xAA, 0xBB});  // the files, from byte 156
    // 156 + 3 + 2 = 161.
    ASSERT_EQ(tre.size(), 161u);

    TreArchive archive;
    OutputCapture quiet;
    archive.parse("LITERAL.TRE", tre.data(), tre.size());
    EXPECT_EQ(quiet.out(), "");
    ASSERT_EQ(archive.entries.size(), 2u);
    const TreEntry& a = archive.entries[0];
    EXPECT_EQ(a.flag, 1);
    EXPECT_STREQ(a.path, "..\\..\\DATA\\A.BIN");
    EXPECT_EQ(a.data, tre.data() + 156);
    EXPECT_EQ(a.size, 3u);
    const TreEntry& b = archive.entries[1];
    EXPECT_EQ(b.flag, 0);
    EXPECT_STREQ(b.path, "B");
    EXPECT_EQ(b.data, tre.data() + 159);
    EXPECT_EQ(b.size, 2u);
    EXPECT_EQ(Bytes(b.data, b.data + b.size), (Bytes{0xAA, 0xBB}));
}

TEST(TreArchive, EntriesInDirectoryOrderPointIntoTheArchive)
{
    TreWriter w;
    w.file("..\\..\\DATA\\GAMEFLOW\\MAINMENU.PAK", "menu bytes", 1)
        .file("..\\..\\DATA\\FONTS\\HUDFONT.SHP", "font", 0)
        .file("..\\..\\DATA\\EMPTY.IFF", "", 7);
    const Bytes bytes = w.build();

    TreArchive tre;
    OutputCapture cap;
    tre.parse("BIGTRE.TRE", bytes.data(), bytes.size());
    cap.stop();
    EXPECT_EQ(cap.out(), "");

    EXPECT_EQ(tre.name, "BIGTRE.TRE");
    EXPECT_EQ(tre.data, bytes.data());
    EXPECT_EQ(tre.size, bytes.size());
    ASSERT_EQ(tre.entries.size(), 3u);
    EXPECT_STREQ(tre.entries[0].path, "..\\..\\DATA\\GAMEFLOW\\MAINMENU.PAK");
    EXPECT_EQ(tre.entries[0].flag, 1);
    // The first file starts right after the header and three entries: 8 + 3 * 74 = 230.
    EXPECT_EQ(tre.entries[0].data, bytes.data() + 8 + 3 * 74);
    EXPECT_EQ(contents(tre.entries[0]), "menu bytes");
    EXPECT_STREQ(tre.entries[1].path, "..\\..\\DATA\\FONTS\\HUDFONT.SHP");
    EXPECT_EQ(contents(tre.entries[1]), "font");
    EXPECT_EQ(tre.entries[2].flag, 7);
    EXPECT_EQ(tre.entries[2].size, 0u);
}

TEST(TreArchive, CountZeroHasNoEntries)
{
    const Bytes bytes = TreWriter().build();
    TreArchive tre;
    tre.parse("EMPTY.TRE", bytes.data(), bytes.size());
    EXPECT_TRUE(tre.entries.empty());
}

TEST(TreArchive, DuplicatePathsSharedOffsetsAndSizesAsStored)
{
    TreWriter w;
    w.file("A.IFF", "0123456789").file("A.IFF", "second");
    // Same bytes as the first file (after three directory entries), with a
    // size that is not the distance to the next entry.
    w.rawEntry("B.IFF", 8 + 3 * 74, 3);
    const Bytes bytes = w.build();

    TreArchive tre;
    tre.parse("T.TRE", bytes.data(), bytes.size());
    ASSERT_EQ(tre.entries.size(), 3u);
    EXPECT_STREQ(tre.entries[0].path, "A.IFF");
    EXPECT_STREQ(tre.entries[1].path, "A.IFF");
    EXPECT_EQ(contents(tre.entries[1]), "second");
    EXPECT_EQ(tre.entries[2].data, tre.entries[0].data);
    // The stored size 3 is used as it stands, giving the first three bytes of the first file.
    EXPECT_EQ(contents(tre.entries[2]), "012");
}

TEST(TreArchive, PathFillingAllSixtyFiveBytesStaysTerminated)
{
    const std::string longPath(65, 'X');
    TreWriter w;
    w.file(longPath, "x");
    const Bytes bytes = w.build();
    TreArchive tre;
    tre.parse("T.TRE", bytes.data(), bytes.size());
    ASSERT_EQ(tre.entries.size(), 1u);
    // All 65 bytes are kept, and the string still ends after them.
    EXPECT_EQ(std::string(tre.entries[0].path), longPath);
}

TEST(TreArchive, TruncatedDirectoryGivesMessagesAndZeroFields)
{
    TreWriter w;
    w.file("FIRST.IFF", "abcd").file("SECOND.IFF", "efgh");
    Bytes bytes = w.build();
    bytes.resize(8 + 74 + 20);  // the second entry stops after 19 path bytes

    TreArchive tre;
    OutputCapture cap;
    tre.parse("CUT.TRE", bytes.data(), bytes.size());
    cap.stop();

    ASSERT_EQ(tre.entries.size(), 2u);
    EXPECT_STREQ(tre.entries[1].path, "SECOND.IFF");
    EXPECT_EQ(tre.entries[1].size, 0u);
    // Failed reads leave the offset and size at zero, so data points at the archive's first byte.
    EXPECT_EQ(tre.entries[1].data, bytes.data());
    // The first entry's bytes were cut away with the rest of the file.
    EXPECT_EQ(tre.entries[0].size, 0u);
    expectInside(tre, bytes);
    // The 46 failed byte reads are the path bytes the cut left out: 65 - 19.
    EXPECT_EQ(countLines(cap.out(), "ByteStream: Attempt to read past end of stream (102 >= 102)\n"), 46);
    EXPECT_EQ(countLines(cap.out(), "ByteStream: Attempt to read uint32 past end of stream (105 >= 102)\n"), 2);
}

TEST(TreArchive, CorruptDirectoriesStayInsideTheArchive)
{
    struct Row {
        const char* what;
        Bytes bytes;
        size_t entries;
        size_t firstSize;
    };
    const auto base = [] {
        TreWriter w;
        w.file("A.IFF", "abcdefgh");
        return w;
    };
    std::vector<Row> rows;
    // The directory's bytes bound the entries: 90 bytes give (90 - 8 + 73) / 74 = 2, the real
    // entry plus one starting in the file's bytes.
    rows.push_back({"count far beyond the directory", base().count(0xFFFFFFFFu).build(), 2, 8});
    rows.push_back({"offset past the end", TreWriter().rawEntry("A.IFF", 5000, 10).build(), 1, 0});
    // A one-entry archive is 8 + 74 = 82 bytes, so offset 82 is its end and the size comes out 0.
    rows.push_back({"offset at the end", TreWriter().rawEntry("A.IFF", 82, 10).build(), 1, 0});
    // A size running past the end is clipped to the 2 bytes from offset 80 to the end.
    rows.push_back({"size past the end", TreWriter().rawEntry("A.IFF", 80, 0xFFFFFFFFu).build(), 1, 2});
    // An offset plus size that wraps 32 bits gives size 0, not a span that wraps around.
    rows.push_back({"offset and size wrap 32 bits", TreWriter().rawEntry("A.IFF", 0xFFFFFFF0u, 0x20).build(), 1, 0});
    // Three entries are announced but there are no directory bytes, so none are made.
    rows.push_back({"header only, count 3", ByteWriter().u32le(3).u32le(0).take(), 0, 0});
    rows.push_back({"shorter than the header", Bytes{5, 0, 0}, 0, 0});
    rows.push_back({"no bytes at all", Bytes{}, 0, 0});

    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TreArchive tre;
        OutputCapture cap;
        tre.parse("BAD.TRE", row.bytes.data(), row.bytes.size());
        cap.stop();
        ASSERT_EQ(tre.entries.size(), row.entries);
        if (!tre.entries.empty()) {
            EXPECT_EQ(tre.entries[0].size, row.firstSize);
        }
        expectInside(tre, row.bytes);
    }
}

TEST(TreArchive, EveryTruncationAndRandomDamageStaysInBounds)
{
    TreWriter w;
    w.file("..\\..\\DATA\\ONE.IFF", "first file").file("..\\..\\DATA\\TWO.IFF", "2").file("THREE", "333");
    const Bytes good = w.build();

    OutputCapture cap;  // the byte stream's messages are expected here
    // Every prefix length, from empty to the whole archive.
    for (size_t n = 0; n <= good.size(); ++n) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        TreArchive tre;
        tre.parse("CUT.TRE", cut.data(), cut.size());
        expectInside(tre, cut);
    }
    std::mt19937 rng(4);
    for (int round = 0; round < 2000; ++round) {
        Bytes bad = good;
        // Four random bytes are changed per round; seed 4 makes the rounds repeatable.
        for (int k = 0; k < 4; ++k) bad[rng() % bad.size()] = static_cast<uint8_t>(rng());
        TreArchive tre;
        tre.parse("BAD.TRE", bad.data(), bad.size());
        // At most one entry per started 74-byte slot after the header: (size - 8 + 73) / 74 rounds
        // up.
        ASSERT_LE(tre.entries.size(), (bad.size() - 8 + 73) / 74);
        expectInside(tre, bad);
    }
}
