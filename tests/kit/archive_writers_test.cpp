/*
 * Checks the bytes built by the TRE archive writer and the raw CD image writer against hand-placed
 * offsets. Multi-byte fields are read back as little-endian words through le32.
 */
#include <gtest/gtest.h>

#include "support/ByteWriter.h"
#include "support/DiscImageWriter.h"
#include "support/TreWriter.h"

using namespace vftest;
using Bytes = std::vector<uint8_t>;

namespace {

uint32_t le32(const Bytes& b, size_t at)
{
    // The top byte is widened to uint32_t before the 24-bit shift, since an int holding 0x80 or
    // more shifted by 24 would overflow.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

} // namespace

TEST(TreWriter, OneFileDirectlyAfterTheDirectory)
{
    const Bytes got = TreWriter().file("A\\B.IFF", Bytes{1, 2, 3, 4}, 9).build();
    ByteWriter want;
    // One directory entry is 74 bytes (flag byte, 65-byte name, offset, size) after an 8-byte
    // header, so the data starts at 8 + 74 = 82.
    want.u32le(1).u32le(0).u8(9).fixed("A\\B.IFF", 65).u32le(82).u32le(4).bytes(Bytes{1, 2, 3, 4});
    EXPECT_EQ(got, want.data());
}

TEST(TreWriter, RawEntriesAndCountOverride)
{
    TreWriter w;
    // A raw entry stores the given offset and size but adds no data, so C follows A's single byte
    // at 8 + 3 * 74 + 1. count(1000) changes only the header word.
    w.file("A", Bytes{7}).rawEntry("B", 0xFFFFFFF0u, 99).file("C", Bytes{8, 9}).count(1000);
    EXPECT_EQ(w.offsetOf(0), 8u + 3 * 74);
    EXPECT_EQ(w.offsetOf(1), 0xFFFFFFF0u);
    EXPECT_EQ(w.offsetOf(2), 8u + 3 * 74 + 1);
    const Bytes b = w.build();
    EXPECT_EQ(le32(b, 0), 1000u);
    EXPECT_EQ(le32(b, 8 + 74 + 66), 0xFFFFFFF0u);
    EXPECT_EQ(le32(b, 8 + 74 + 70), 99u);
    EXPECT_EQ(b.size(), 8u + 3 * 74 + 3);
}

TEST(DiscImageWriter, RawSectorsDescriptorAndRootLayout)
{
    const Bytes file(3000, 0xAB);
    const Bytes img = DiscImageWriter().file("DATA.BIN", file).build();
    ASSERT_EQ(img.size() % 2352, 0u);

    // Each raw sector is 2352 bytes, with a 16-byte header before its 2048 user bytes: 16 * 2352 +
    // 16.
    const size_t pvd = DiscImageWriter::userData(16);
    EXPECT_EQ(pvd, 37632u + 16);
    EXPECT_EQ(img[pvd], 1);
    EXPECT_EQ(std::string(img.begin() + pvd + 1, img.begin() + pvd + 6), "CD001");
    EXPECT_EQ(img[pvd + 156], 34);                       // root record length
    EXPECT_EQ(le32(img, pvd + 156 + 2), 18u);            // root extent
    EXPECT_EQ(le32(img, pvd + 156 + 10), 2048u);         // root size
    EXPECT_EQ(img[16 * 2352 + 15], 1);                   // mode 1 header

    // ".", "..", then the file's record with its extent and size.
    const size_t root = DiscImageWriter::userData(18);
    EXPECT_EQ(img[root + 32], 1);
    EXPECT_EQ(img[root + 33], 0);
    const size_t rec = root + 34 + 34;
    // 33 fixed bytes plus the 8-character name give 41, padded to an even 42.
    EXPECT_EQ(img[rec], 33 + 8 + 1);
    EXPECT_EQ(std::string(img.begin() + rec + 33, img.begin() + rec + 41), "DATA.BIN");
    const uint32_t extent = le32(img, rec + 2);
    EXPECT_EQ(le32(img, rec + 10), 3000u);
    EXPECT_EQ(img[DiscImageWriter::userData(extent)], 0xAB);
    // The 3000 bytes fill 2048 in the first sector and 952 in the second, so index 951 is the last
    // file byte and 952 is zero fill.
    EXPECT_EQ(img[DiscImageWriter::userData(extent + 1) + 951], 0xAB);  // the 3000th byte
    EXPECT_EQ(img[DiscImageWriter::userData(extent + 1) + 952], 0);
    EXPECT_EQ(img.size(), (extent + 2) * 2352u);

    const Bytes user = DiscImageWriter::userDataOf(img, 16);
    EXPECT_EQ(user.size(), (img.size() / 2352 - 16) * 2048);
    EXPECT_EQ(user[1], 'C');
}

TEST(DiscImageWriter, RecordsNeverCrossASectorBoundary)
{
    DiscImageWriter w;
    for (int i = 0; i < 60; ++i) w.file("NAME" + std::to_string(1000 + i) + ".EXT", "x");
    const Bytes img = w.build();
    const size_t pvd = DiscImageWriter::userData(16);
    const uint32_t rootSize = le32(img, pvd + 156 + 10);
    // Sixty records of at least 33 + 12 bytes each exceed one 2048-byte sector, so the root
    // directory must span two.
    ASSERT_EQ(rootSize, 2 * 2048u);
    // Walk the records sector by sector: each one ends inside its sector.
    int records = 0;
    for (uint32_t s = 0; s < 2; ++s) {
        const size_t base = DiscImageWriter::userData(18 + s);
        // Records are walked by their own length byte; a zero byte marks a sector's unused tail
        // and ends that sector's walk.
        for (size_t c = 0; c < 2048 && img[base + c] != 0; c += img[base + c]) {
            EXPECT_LE(c + img[base + c], 2048u);
            ++records;
        }
    }
    // Sixty file records plus the "." and ".." records.
    EXPECT_EQ(records, 62);
}
