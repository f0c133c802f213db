/*
 * Tests TexturePack::fill, which turns each entry of a PakArchive into a TextureImage with width,
 * height and pixels, in archive order. An entry whose size does not fit its header is reported and
 * skipped, so later images move down one index. An empty entry becomes a 1 by 1 image of colour 0.
 * fillFrom builds the archive from raw entries and captures what fill prints.
 */
#include "formats/TexturePack.h"

#include "data/PakArchive.h"
#include "display/TextureImage.h"
#include "support/AreaWriter.h"
#include "support/ByteWriter.h"
#include "support/OutputCapture.h"
#include "support/PakWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace vftest;

namespace {

std::string imageName(const TextureImage& image)
{
    // name is a fixed-size array that need not end in a zero, so its length is bounded by its
    // size.
    return std::string(image.name, strnlen(image.name, sizeof image.name));
}

// Keeps the archive's source bytes alive alongside the archive and the pack for as long as a test
// inspects them.
struct Filled {
    std::vector<uint8_t> bytes;
    PakArchive archive;
    TexturePack pack;
    std::string out;
};

// Builds the archive over the entries and fills a pack from it, capturing the output.
void fillFrom(Filled& f, const std::vector<std::vector<uint8_t>>& entries, const char* name = "TXMPACK")
{
    f.bytes = PakWriter::of(entries);
    f.archive.parse(name, f.bytes.data(), f.bytes.size());
    OutputCapture capture;
    f.pack.fill(f.archive);
    capture.stop();
    f.out = capture.out();
}

} // namespace

TEST(TexturePack, MixedPackSkipsTheBadEntryAndShiftsLaterImagesDown)
{
    // An entry is a 16-bit little-endian width and height followed by the pixel bytes; here 64 by
    // 64, with each value being i*7 truncated to a byte.
    ByteWriter pixels64;
    pixels64.u16le(64).u16le(64);
    for (int i = 0; i < 64 * 64; ++i) pixels64.u8(static_cast<uint8_t>(i * 7));
    Filled f;
    // Entry 2 is 3 by 3 but has only 6 pixels, 10 bytes against the 9 pixels its header
    // advertises, so it is skipped and entry 3's 32 by 32 image lands at index 2.
    fillFrom(f, {pixels64.take(), {}, textureEntry(3, 3, 9, 6), textureEntry(32, 32, 5)});

    EXPECT_EQ(f.out, "Cannot make sense of entry 2:\n REASON: (entry size is 10 but advertised is 9).\n");
    ASSERT_EQ(f.pack.size(), 3u);
    EXPECT_STREQ(f.pack.name, "TXMPACK");

    const TextureImage* first = f.pack.get(0);
    EXPECT_EQ(imageName(*first), "MAP_TEXT");
    EXPECT_EQ(first->width, 64u);
    EXPECT_EQ(first->height, 64u);
    EXPECT_EQ(first->transparencyMode, 1);
    ASSERT_EQ(first->pixelSize(), 64u * 64u);
    for (size_t i = 0; i < first->pixelSize(); ++i) ASSERT_EQ(first->pixels()[i], static_cast<uint8_t>(i * 7)) << i;

    const TextureImage* empty = f.pack.get(1);
    EXPECT_EQ(imageName(*empty), "EMPTY_TE");
    EXPECT_EQ(empty->width, 1u);
    EXPECT_EQ(empty->height, 1u);
    ASSERT_EQ(empty->pixelSize(), 1u);
    EXPECT_EQ(empty->pixels()[0], 0);

    const TextureImage* last = f.pack.get(2);
    EXPECT_EQ(last->width, 32u);
    EXPECT_EQ(last->height, 32u);
    EXPECT_EQ(last->pixels()[0], 5);
    EXPECT_EQ(last->pixels()[32 * 32 - 1], 5);

    EXPECT_EQ(f.pack.get(3), nullptr);
    // size_t(-1) is the largest index and must not wrap around to a valid one.
    EXPECT_EQ(f.pack.get(size_t(-1)), nullptr);
}

TEST(TexturePack, HeaderAgainstEntrySize)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> entry;
        bool kept;
        std::string message;
    };
    const std::string ok;
    // As the cases show, an entry is kept when its size is 4 header bytes plus width times height.
    // 0 by 0 and 0 by 7 in 4 bytes pass, 2 by 2 in 4 bytes would need 8, and 4 by 4 with 17 pixels
    // would need 20. The message prints the product alone: 65535 × 65535 = 4294836225, which as a
    // signed 32-bit value is −131071. A header cut short reads its missing sides as 0.
    const Case cases[] = {
        {"0 x 0 in 4 bytes", textureEntry(0, 0), true, ok},
        {"0 x 7 in 4 bytes", textureEntry(0, 7, 0, 0), true, ok},
        {"2 x 2 in 4 bytes", textureEntry(2, 2, 0, 0), false,
         "Cannot make sense of entry 0:\n REASON: (entry size is 4 but advertised is 4).\n"},
        {"one pixel too many", textureEntry(4, 4, 0, 17), false,
         "Cannot make sense of entry 0:\n REASON: (entry size is 21 but advertised is 16).\n"},
        // The 32-bit product of the sides, as the message has always shown it.
        {"65535 x 65535", textureEntry(65535, 65535, 0, 2), false,
         "Cannot make sense of entry 0:\n REASON: (entry size is 6 but advertised is -131071).\n"},
        {"header cut to 3 bytes", {2, 0, 2}, false,
         "ByteStream: Attempt to read ushort past end of stream (3 >= 3)\n"
         "Cannot make sense of entry 0:\n REASON: (entry size is 3 but advertised is 0).\n"},
        {"one byte", {0}, false,
         "ByteStream: Attempt to read ushort past end of stream (1 >= 1)\n"
         "ByteStream: Attempt to read ushort past end of stream (1 >= 1)\n"
         "Cannot make sense of entry 0:\n REASON: (entry size is 1 but advertised is 0).\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Filled f;
        fillFrom(f, {c.entry});
        EXPECT_EQ(f.pack.size(), c.kept ? 1u : 0u);
        EXPECT_EQ(f.out, c.message);
        if (c.kept) {
            // A kept entry here has a zero-area image.
            EXPECT_EQ(f.pack.get(0)->width * f.pack.get(0)->height, 0u);
        }
    }
}

TEST(TexturePack, ArchiveWithoutEntriesGivesAnEmptyPack)
{
    Filled f;
    fillFrom(f, {}, "ACCPACK.PAK");
    EXPECT_EQ(f.pack.size(), 0u);
    EXPECT_EQ(f.pack.get(0), nullptr);
    EXPECT_STREQ(f.pack.name, "ACCPACK.PAK");
}

TEST(TexturePack, PixelsOutliveTheArchive)
{
    TexturePack pack;
    {
        // The bytes are zeroed and the archive destroyed before the pixels are checked, so the 77s
        // can only come from the pack's own copy.
        std::vector<uint8_t> bytes = PakWriter::of({textureEntry(2, 1, 77)});
        PakArchive archive;
        archive.parse("TXMPACK", bytes.data(), bytes.size());
        pack.fill(archive);
        std::fill(bytes.begin(), bytes.end(), 0);
    }
    ASSERT_EQ(pack.size(), 1u);
    EXPECT_EQ(pack.get(0)->pixels()[0], 77);
    EXPECT_EQ(pack.get(0)->pixels()[1], 77);
}
