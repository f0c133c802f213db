/*
 * Pins down the bytes produced by the IFF writer and the little/big-endian byte writer, and the
 * separation of stdout and stderr captures. It also checks which writes the sparse PAK writer
 * refuses, reading one built archive back through PakArchive.
 */
#include <gtest/gtest.h>

#include "support/ByteWriter.h"
#include "support/IffWriter.h"
#include "support/OutputCapture.h"
#include "support/SparsePakWriter.h"

#include "data/PakArchive.h"

#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <vector>

using namespace vftest;
using Bytes = std::vector<uint8_t>;

TEST(IffWriter, PaltFormOfEighteenBytes)
{
    IffWriter w;
    w.form("PALT", Bytes{1, 2, 3, 4, 5, 6});
    // The big-endian FORM size counts the 4-byte type plus the 6-byte body, giving 10; the whole
    // form is 8 + 10 = 18 bytes.
    const Bytes expected = {'F', 'O', 'R', 'M', 0, 0, 0, 10, 'P', 'A', 'L', 'T', 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(w.data(), expected);
}

TEST(IffWriter, OddChunkGetsPadByteUnlessOmitted)
{
    IffWriter padded;
    padded.chunk("INFO", Bytes{7, 8, 9});
    // The size field keeps the true length 3; the pad byte that makes the chunk even is not
    // counted.
    EXPECT_EQ(padded.data(), (Bytes{'I', 'N', 'F', 'O', 0, 0, 0, 3, 7, 8, 9, 0}));

    IffWriter bare;
    bare.chunk("INFO", Bytes{7, 8, 9}, IffWriter::Options::unpadded());
    EXPECT_EQ(bare.data(), (Bytes{'I', 'N', 'F', 'O', 0, 0, 0, 3, 7, 8, 9}));
}

TEST(IffWriter, SizeOverrideTruncateAndShortTags)
{
    IffWriter w;
    // sized(100) writes 100 whatever the body is, and truncate(10) then cuts the output to 10
    // bytes, ending inside the type tag.
    w.form("PALT", Bytes{1, 2}, IffWriter::Options::sized(100)).truncate(10);
    EXPECT_EQ(w.data(), (Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 100, 'P', 'A'}));

    IffWriter t;
    // A two-letter tag is filled to four with zero bytes; an empty body gives size 0 and no pad.
    t.chunk("AB", Bytes{});
    EXPECT_EQ(t.data(), (Bytes{'A', 'B', 0, 0, 0, 0, 0, 0}));
}

TEST(IffWriter, NestedFormCountsTypeAndBody)
{
    IffWriter inner;
    inner.chunk("DATA", Bytes{1});  // 8 + 1 + pad
    IffWriter outer;
    outer.form("OUTR", inner);
    ASSERT_EQ(outer.size(), 12u + 10u);
    // The inner chunk is 8 + 1 + 1 pad = 10 bytes, so the outer size is 4 + 10 = 14, its low byte
    // at index 7. The whole form is 12 + 10 = 22 bytes.
    EXPECT_EQ(outer.data()[7], 14);  // type (4) + chunk (10)
}

TEST(ByteWriter, EndiannessAndPatching)
{
    ByteWriter w;
    w.u16le(0x1234).u16be(0x1234).u24le(0xABCDEF).u24be(0xABCDEF).u32le(0x01020304).u32be(0x01020304);
    EXPECT_EQ(w.data(), (Bytes{0x34, 0x12, 0x12, 0x34, 0xEF, 0xCD, 0xAB, 0xAB, 0xCD, 0xEF, 4, 3, 2, 1, 1, 2, 3, 4}));
    // Patching overwrites four bytes in place and leaves the length unchanged.
    w.patchU32be(0, 0xDEADBEEF);
    EXPECT_EQ(w.data()[0], 0xDE);
    EXPECT_EQ(w.data()[3], 0xEF);
    ByteWriter f;
    // fixed cuts a longer string to its width and fills a shorter one with the given byte; align
    // then pads the 13 bytes to 16.
    f.fixed("ABCDEFGHIJ", 8).fixed("AB", 4, 0x20).u8(1).align(4, 0xFF);
    EXPECT_EQ(f.data(), (Bytes{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'A', 'B', 0x20, 0x20, 1, 0xFF, 0xFF, 0xFF}));
}

TEST(OutputCapture, SeesPrintfAndStreamsOnBothChannels)
{
    OutputCapture cap;
    std::printf("out %d\n", 1);
    std::fprintf(stderr, "err %d\n", 2);
    std::cout << "more";
    // printf and std::cout both land in out(), in the order written; stderr output goes only to
    // err().
    EXPECT_EQ(cap.out(), "out 1\nmore");
    EXPECT_EQ(cap.err(), "err 2\n");
}

// Two writers that fill one archive must not share an entry: the second
// write is refused, not left to hide the first picture.
TEST(SparsePakWriter, RefusesAnEntryWrittenTwiceOrPastTheEnd)
{
    vftest::SparsePakWriter pak;
    pak.entry(3, {1, 2, 3});
    EXPECT_THROW(pak.entry(3, {4}), std::logic_error);
    vftest::SparsePakWriter other;
    other.entry(5, {6}).entry(3, {7});
    EXPECT_THROW(pak.entries(other), std::logic_error);
    EXPECT_EQ(pak.written().at(3), (std::vector<uint8_t>{1, 2, 3})) << "the first picture stays";
    // Entries are indexed from 0, so a three-entry archive has no index 3.
    EXPECT_THROW(pak.build(3), std::logic_error) << "entry 3 of a three-entry archive";
    const std::vector<uint8_t> built = vftest::SparsePakWriter().entry(0, {9}).build(4);
    PakArchive read;
    read.parse("", built.data(), built.size());
    ASSERT_TRUE(read.isValid());
    // Only entry 0 was written, yet the archive still reports all four entries.
    ASSERT_EQ(read.getNumEntries(), 4u);
    ASSERT_NE(read.getEntry(0), nullptr);
    EXPECT_EQ(read.getEntry(0)->size, 1u);
    EXPECT_EQ(read.getEntry(0)->data[0], 9);
}
