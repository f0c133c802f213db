/*
 * Tests PakArchive: parsing of the size word and the directory, decoding of LZW (type 0x20) and
 * imploded (type 0x60) entries, archives packed whole behind an "LZ" header, clamping of bad
 * directories, the listing, and who owns entry memory. Archives are built with PakWriter,
 * ByteWriter and DclWriter, and parsing runs under OutputCapture so each test can compare the
 * exact warnings printed. A stored entry points into the caller's buffer, so each buffer here
 * lives as long as the archive that reads it.
 */
#include <gtest/gtest.h>

#include "data/PakArchive.h"
#include "support/ByteWriter.h"
#include "support/DclWriter.h"
#include "support/OutputCapture.h"
#include "support/PakWriter.h"
#include "support/SampleData.h"

#include <memory>
#include <random>
#include <string>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace PakArchive_test {

using namespace vftest;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes bytesOf(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

Bytes entryBytes(const PakEntry* entry)
{
    // A null entry or an entry with null data reads as no bytes, so failed entries compare equal
    // to an empty vector.
    return entry && entry->data ? Bytes(entry->data, entry->data + entry->size) : Bytes{};
}

// Parses while capturing standard output; returns what was printed.
std::string parseQuietly(PakArchive& pak, const char* name, const Bytes& bytes)
{
    OutputCapture capture;
    // Capture is stopped before reading it back, so a failing parse still restores standard
    // output.
    pak.parse(name, bytes.data(), bytes.size());
    capture.stop();
    return capture.out();
}

std::string listing(const PakArchive& pak)
{
    OutputCapture capture;
    pak.list(stdout);
    capture.stop();
    return capture.out();
}

} // namespace

TEST(PakArchive, SingleEntryOfTheSmallestPak)
{
    // The first word, 12, must equal the buffer length. The second is the first entry's offset, 8,
    // so the directory holds (8 - 4) / 4 = 1 word, and the entry runs from 8 to the end: 4 bytes.
    const Bytes bytes = {0x0C, 0, 0, 0, 0x08, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD};
    PakArchive pak;
    EXPECT_EQ(parseQuietly(pak, "one", bytes), "");
    EXPECT_TRUE(pak.isValid());
    ASSERT_EQ(pak.getNumEntries(), 1u);
    const PakEntry* entry = pak.getEntry(0);
    // A stored entry is not copied; its data points into the caller's buffer.
    EXPECT_EQ(entry->data, bytes.data() + 8);
    EXPECT_EQ(entry->size, 4u);
    EXPECT_EQ(entry->type, 0);
    // An index past the last entry gives null rather than failing.
    EXPECT_EQ(pak.getEntry(1), nullptr);
    EXPECT_STREQ(pak.getName(), "one");
}

TEST(PakArchive, NotAPak)
{
    struct Row {
        const char* what;
        Bytes bytes;
    };
    // The first row fails because 13 differs from the 12 bytes given. Rows starting with "LZ" take
    // the packed path and must fail there too, whether the stream is short or cannot be decoded.
    const Row rows[] = {
        {"size word differs", {0x0D, 0, 0, 0, 0x08, 0, 0, 0, 1, 2, 3, 4}},
        {"empty", {}},
        {"one byte", {'L'}},
        {"two bytes", {'L', 'Z'}},
        {"three bytes", {3, 0, 0}},
        {"LZ and too short for a stream", {'L', 'Z', 0, 0}},
        {"LZ with a stream that fails", {'L', 'Z', 0, 0, 0, 0, 0x01, 0x01}},  // first code 257
    };
    for (const Row& row : rows) {
        PakArchive pak;
        // Each rejection prints exactly this line, leaves the archive invalid and exposes no
        // entries.
        EXPECT_EQ(parseQuietly(pak, "BAD.PAK", row.bytes), "'BAD.PAK' is not a PAK archive !.\n") << row.what;
        EXPECT_FALSE(pak.isValid()) << row.what;
        EXPECT_EQ(pak.getNumEntries(), 0u) << row.what;
        EXPECT_EQ(pak.getEntry(0), nullptr) << row.what;
    }
}

TEST(PakArchive, EntriesAndListing)
{
    // Three plain entries, the second one a duplicate of the third's offset.
    ByteWriter w;
    // Total 22 bytes. The first offset is 0x10 = 16, so there are (16 - 4) / 4 = 3 directory
    // words. The top byte of each word is the type and the low bits are the offset: entry 0 is
    // 16..19, entry 1 (type 7) is 19..19, and entry 2 (type 9) is 19..22.
    w.u32le(4 + 12 + 6).u32le(0x00000010).u32le(0x07000013).u32le(0x09000013);
    w.bytes({1, 2, 3, 4, 5, 6});
    PakArchive pak;
    EXPECT_EQ(parseQuietly(pak, "THREE.PAK", w.data()), "");
    ASSERT_EQ(pak.getNumEntries(), 3u);
    EXPECT_EQ(entryBytes(pak.getEntry(0)), (Bytes{1, 2, 3}));
    EXPECT_EQ(pak.getEntry(1)->size, 0u);
    EXPECT_EQ(pak.getEntry(1)->type, 7);
    EXPECT_EQ(entryBytes(pak.getEntry(2)), (Bytes{4, 5, 6}));
    EXPECT_EQ(pak.getEntry(2)->type, 9);
    // The listing prints the offsets 0x10 and 0x13 as 16 and 19, and flags an empty entry whose
    // offset equals the next one's.
    EXPECT_EQ(listing(pak),
              "Listing content of PAK archives 'THREE.PAK'\n"
              "    Entry [  0] offset[0x      16] size: 3 bytes, type: 0.\n"
              "    Entry [  1] offset[0x      19] size: 0 bytes, type: 7 (DUPLICATE).\n"
              "    Entry [  2] offset[0x      19] size: 3 bytes, type: 9.\n");
}

TEST(PakArchive, LzwEntriesDecodeOnceThroughTheCache)
{
    const Bytes text = sampleData(SampleKind::Text, 3000);
    // One plain entry of two bytes, then two LZW entries, so the compressed data starts at offset
    // 4 + 3 * 4 + 2 = 18.
    const Bytes pakBytes = PakWriter().plain({9, 9}).lzw(text).lzw(bytesOf("Z")).build();
    PakArchive first;
    EXPECT_EQ(parseQuietly(first, "LZW.PAK", pakBytes), "");
    ASSERT_EQ(first.getNumEntries(), 3u);
    EXPECT_EQ(entryBytes(first.getEntry(1)), text);
    // After decoding, the type reads 0 instead of the LZW type.
    EXPECT_EQ(first.getEntry(1)->type, 0);
    EXPECT_EQ(entryBytes(first.getEntry(2)), bytesOf("Z"));

    const Bytes copy = pakBytes;
    PakArchive second;
    parseQuietly(second, "LZW.PAK", copy);
    // The copy lies at another address yet yields the same decoded block, so the cache lookup does
    // not depend on where the input buffer lies.
    EXPECT_EQ(second.getEntry(1)->data, first.getEntry(1)->data);

    // The listing keeps the offsets of the directory for decompressed entries.
    const std::string list = listing(first);
    // The size is the decoded 3000 bytes, while the offset, 18, is the directory's.
    EXPECT_NE(list.find("Entry [  1] offset[0x      18] size: 3000 bytes, type: 0."), std::string::npos) << list;
}

TEST(PakArchive, ShortAndFailedCompressedEntries)
{
    // Each case ends differently. The four-byte LZW entry is kept as stored with its type. The
    // four-byte imploded entry is emptied and typed 0xFF. The failing LZW entry and the imploded
    // entry with dictionary byte 7 both end empty with type 0.
    const Bytes pakBytes = PakWriter()
                               .raw(0x20, {1, 2, 3, 4})                // LZW of 4 bytes: left as stored
                               .raw(0x60, {5, 6, 7, 8})                // imploded of 4 bytes: emptied
                               .raw(0x20, {0, 0, 0, 0, 0x01, 0x01})    // LZW whose first code is 257
                               .raw(0x60, {3, 0, 0, 0, 0, 7, 0, 0, 0}) // imploded with a bad header
                               .build();
    PakArchive pak;
    EXPECT_EQ(parseQuietly(pak, "SHORT.PAK", pakBytes),
              "Warning: PKWare decompression size mismatch: expected 3, got 0\n");
    ASSERT_EQ(pak.getNumEntries(), 4u);
    EXPECT_EQ(entryBytes(pak.getEntry(0)), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(pak.getEntry(0)->type, 0x20);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(pak.getEntry(i)->data, nullptr) << i;
        EXPECT_EQ(pak.getEntry(i)->size, 0u) << i;
    }
    EXPECT_EQ(pak.getEntry(1)->type, 0xFF);
    EXPECT_EQ(pak.getEntry(2)->type, 0);
    EXPECT_EQ(pak.getEntry(3)->type, 0);
}

TEST(PakArchive, ImplodedEntriesAndTheSizeMismatchWarning)
{
    // The second argument of imploded() is the size the directory states. The second entry states
    // 1000 but decodes to 998, which prints the warning while still keeping the 998 bytes.
    const Bytes exact = sampleData(SampleKind::Runs, 1500, 4);
    const Bytes short998 = sampleData(SampleKind::Text, 998, 5);
    const Bytes pakBytes = PakWriter()
                               .imploded(DclWriter::compress(exact, 5), 1500)
                               .imploded(DclWriter::compress(short998, 6), 1000)
                               .build();
    PakArchive pak;
    EXPECT_EQ(parseQuietly(pak, "DCL.PAK", pakBytes),
              "Warning: PKWare decompression size mismatch: expected 1000, got 998\n");
    ASSERT_EQ(pak.getNumEntries(), 2u);
    EXPECT_EQ(entryBytes(pak.getEntry(0)), exact);
    EXPECT_EQ(pak.getEntry(0)->type, 0);
    EXPECT_EQ(entryBytes(pak.getEntry(1)), short998);
    EXPECT_EQ(pak.getEntry(1)->type, 0);
}

TEST(PakArchive, LzPackedPakCountsOffsetsInTheDecodedBlock)
{
    const Bytes inner = PakWriter()
                            .plain(bytesOf("plain entry"))
                            .lzw(sampleData(SampleKind::Runs, 700))
                            .imploded(DclWriter(4).literals(bytesOf("DCL")).end().bytes(), 3)
                            .build();
    // The whole inner archive is packed as one stream; entry offsets are counted within the
    // decoded block, not within the packed bytes.
    const Bytes packed = PakWriter::packLz(inner);
    PakArchive pak;
    EXPECT_EQ(parseQuietly(pak, "PACKED.PAK", packed), "");
    EXPECT_TRUE(pak.isValid());
    ASSERT_EQ(pak.getNumEntries(), 3u);
    EXPECT_EQ(entryBytes(pak.getEntry(0)), bytesOf("plain entry"));
    EXPECT_EQ(entryBytes(pak.getEntry(1)), sampleData(SampleKind::Runs, 700));
    EXPECT_EQ(entryBytes(pak.getEntry(2)), bytesOf("DCL"));
}

TEST(PakArchive, HostileDirectories)
{
    struct Row {
        const char* what;
        Bytes bytes;
        std::vector<size_t> sizes;  // entry sizes expected
    };
    // Each row is a buffer whose size word is right but whose directory is not; the archive must
    // stay valid and every entry must lie within the buffer.
    const Row rows[] = {
        // Valid but too short for one directory word: no entries, no underflowed count.
        {"four bytes", {4, 0, 0, 0}, {}},
        {"seven bytes", {7, 0, 0, 0, 1, 2, 3}, {}},
        {"first offset below 4", {12, 0, 0, 0, 2, 0, 0, 0, 1, 2, 3, 4}, {}},
        {"first offset 4", {12, 0, 0, 0, 4, 0, 0, 0, 1, 2, 3, 4}, {}},
        // A first offset far past the buffer: the count is what the buffer holds.
        {"huge first offset", {12, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 8, 0, 0, 0}, {0, 4}},
        // Descending offsets give empty entries, never negative sizes.
        {"descending", {16, 0, 0, 0, 14, 0, 0, 0, 12, 0, 0, 0, 1, 2, 3, 4}, {0, 4}},
        // Offsets past the total size are clamped to it.
        {"past the end", {16, 0, 0, 0, 12, 0, 0, 0, 200, 0, 0, 0, 1, 2, 3, 4}, {4, 0}},
    };
    for (const Row& row : rows) {
        PakArchive pak;
        EXPECT_EQ(parseQuietly(pak, "HOSTILE", row.bytes), "") << row.what;
        EXPECT_TRUE(pak.isValid()) << row.what;
        ASSERT_EQ(pak.getNumEntries(), row.sizes.size()) << row.what;
        for (size_t i = 0; i < row.sizes.size(); ++i) {
            const PakEntry* e = pak.getEntry(i);
            EXPECT_EQ(e->size, row.sizes[i]) << row.what << " " << i;
            // Both bounds are checked, so a clamped offset can neither start before the buffer nor
            // end past it.
            EXPECT_GE(e->data, row.bytes.data()) << row.what;
            EXPECT_LE(e->data + e->size, row.bytes.data() + row.bytes.size()) << row.what;
        }
    }
}

TEST(PakArchive, EntriesLiveWhileTheArchiveOrAHolderKeepsThem)
{
    const Bytes imploded = sampleData(SampleKind::Text, 2000, 8);
    const Bytes pakBytes = PakWriter().imploded(DclWriter::compress(imploded), 2000).build();
    PakEntry* entry = nullptr;
    std::shared_ptr<const void> holder;
    std::weak_ptr<const void> firstSet;
    {
        auto pak = std::make_unique<PakArchive>();
        // There is no entry set before the first parse.
        EXPECT_EQ(pak->keepEntries(), nullptr);
        parseQuietly(*pak, "GONE.PAK", pakBytes);
        entry = pak->getEntry(0);
        // keepEntries() shares ownership of the current entry set; `entry` stays usable only while
        // this holder or the archive keeps that set alive.
        holder = pak->keepEntries();
        firstSet = holder;
        // Parsing again makes a new set; the held one is untouched.
        parseQuietly(*pak, "AGAIN.PAK", pakBytes);
        // The second parse gives new entries; the old set lives on through `holder`.
        EXPECT_NE(pak->getEntry(0), entry);
        EXPECT_EQ(entryBytes(pak->getEntry(0)), imploded);
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entryBytes(entry), imploded);
    // Entries are records their users may point elsewhere.
    static const uint8_t replacement[] = {1, 2};
    // Entries can be written: their users may point them at other bytes.
    entry->data = replacement;
    entry->size = 2;
    EXPECT_EQ(entryBytes(entry), (Bytes{1, 2}));

    // Once neither archive nor holder keeps them, the entries are freed.
    holder.reset();
    // The archive is gone and the holder has let go, so nothing else owned the first set.
    EXPECT_TRUE(firstSet.expired());
    std::weak_ptr<const void> unheld;
    {
        PakArchive pak;
        parseQuietly(pak, "ALONE.PAK", pakBytes);
        unheld = pak.keepEntries();
        EXPECT_FALSE(unheld.expired());
    }
    // With no outside holder, destroying the archive frees its set.
    EXPECT_TRUE(unheld.expired());
}

TEST(PakArchive, ANestedArchiveKeepsTheOuterEntriesItPointsInto)
{
    // The inner PAK is imploded in the outer one: its plain entries point
    // into the outer archive's exploded block.
    const Bytes inner = PakWriter().plain({1, 2, 3}).plain({4, 5}).build();
    const Bytes outerBytes =
        PakWriter().imploded(DclWriter::compress(inner), static_cast<uint16_t>(inner.size())).build();
    std::shared_ptr<const void> kept;
    const PakEntry* second = nullptr;
    {
        PakArchive outer;
        parseQuietly(outer, "OUTER.PAK", outerBytes);
        ASSERT_EQ(entryBytes(outer.getEntry(0)), inner);
        PakArchive nested;
        // The fourth argument hands the outer set to the nested archive, so the nested entries,
        // which point into the outer exploded block, keep that block alive.
        nested.parse("INNER", outer.getEntry(0)->data, outer.getEntry(0)->size, outer.keepEntries());
        ASSERT_EQ(nested.getNumEntries(), 2u);
        second = nested.getEntry(1);
        kept = nested.keepEntries();
    }
    // Both archives are gone; the holder keeps the inner entries and the
    // outer block they point into (the sanitizer pass sees any read of freed bytes).
    EXPECT_EQ(entryBytes(second), (Bytes{4, 5}));
}

TEST(PakArchive, NameIsKeptUpTo511Characters)
{
    // A 600-character name is stored as its first 511 characters.
    const std::string longName(600, 'N');
    PakArchive pak;
    parseQuietly(pak, longName.c_str(), {0x0C, 0, 0, 0, 0x08, 0, 0, 0, 1, 2, 3, 4});
    EXPECT_EQ(std::string(pak.getName()), longName.substr(0, 511));
}

TEST(PakArchive, TruncatedAndDamagedPaksStayInBounds)
{
    const Bytes inner = PakWriter()
                            .plain(bytesOf("abc"))
                            .lzw(sampleData(SampleKind::Mixed, 900, 2))
                            .imploded(DclWriter::compress(sampleData(SampleKind::Text, 700, 3), 4), 700)
                            .raw(0x60, {1, 0})
                            .build();
    const Bytes fixtures[] = {inner, PakWriter::packLz(inner)};
    // The fixed seed makes the damaged inputs the same on every run.
    std::mt19937 rng(2024);
    // Captured once for the whole loop so the many warnings stay out of the test log.
    OutputCapture capture;  // the damaged archives report themselves at length
    for (const Bytes& fixture : fixtures) {
        auto check = [](const Bytes& bytes) {
            PakArchive pak;
            pak.parse("X", bytes.data(), bytes.size());
            for (size_t i = 0; i < pak.getNumEntries(); ++i) {
                const PakEntry* e = pak.getEntry(i);
                // An ASSERT inside the lambda returns only from this call, so the loops go on to
                // the next input.
                ASSERT_TRUE(e->size == 0 || e->data != nullptr);
                // Stored entries lie inside the buffer; decoded ones are blocks of their own.
                if (e->data >= bytes.data() && e->data <= bytes.data() + bytes.size()) {
                    ASSERT_LE(e->data + e->size, bytes.data() + bytes.size());
                }
            }
        };
        // Every prefix of the fixture, from empty to whole, is parsed.
        for (size_t length = 0; length <= fixture.size(); ++length)
            check(Bytes(fixture.begin(), fixture.begin() + static_cast<long>(length)));
        for (int round = 0; round < 1000; ++round) {
            Bytes damaged = fixture;
            // Each round flips one to three single bits at random positions of a fresh copy.
            for (int flips = 1 + static_cast<int>(rng() % 3); flips > 0; --flips)
                damaged[rng() % damaged.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
            check(damaged);
        }
    }
}

TEST(PakArchive, ReleasingEntriesHandsOverTheExplodedBlocksOnly)
{
    const std::vector<uint8_t> text = sampleData(SampleKind::Text, 300, 5);
    const std::vector<uint8_t> bytes = PakWriter()
                                           .plain({1, 2, 3})
                                           .imploded(DclWriter::compress(text), 300)
                                           .lzw(text)
                                           .raw(0x60, {1, 0, 0, 0})
                                           .build();
    PakArchive pak;
    pak.parse("RELEASE", bytes.data(), bytes.size());
    ASSERT_EQ(pak.getNumEntries(), 4u);
    const uint8_t* exploded = pak.getEntry(1)->data;
    const uint8_t* decoded = pak.getEntry(2)->data;
    // Only the block of the imploded entry is handed over. The plain entry points into `bytes`,
    // the LZW output is shared through the decode cache, and the four-byte imploded entry was
    // emptied.
    std::vector<std::unique_ptr<uint8_t[]>> blocks = pak.releaseEntries();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].get(), exploded);
    EXPECT_EQ(std::string(blocks[0].get(), blocks[0].get() + 300), std::string(text.begin(), text.end()));
    EXPECT_NE(decoded, exploded);
    // Releasing clears the entries, so a second release has nothing left to give.
    EXPECT_EQ(pak.getNumEntries(), 0u);
    EXPECT_TRUE(pak.releaseEntries().empty());
}

}  // namespace PakArchive_test
