/*
 * Tests the HX palette parser on IFF forms built by PaletteWriter. A FORM PALT carries a PALT
 * chunk of 6-bit triples, a FORM PAL carries a CMAP chunk of 8-bit triples, and a BLWH chunk fills
 * the second colour table. Parsed colours land in two 256-entry RGBA tables read through colors()
 * and secondColors(). A header word is kept when a PALT or CMAP chunk carries one. parseQuietly
 * captures what parse prints, so each test can assert the exact diagnostics. The last test checks
 * where loadGamePalette looks for the game palette and in what order.
 */
#include <gtest/gtest.h>

#include "data/AssetManager.h"
#include "data/HXPalette.h"
#include "support/OutputCapture.h"
#include "support/PaletteWriter.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"

#include <array>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace HXPalette_test {

using namespace vftest;
using Bytes = std::vector<uint8_t>;
using Rgba = std::array<uint8_t, 4>;

namespace {

// Reads entry i of a 1024-byte table as its four bytes R, G, B, A.
Rgba entry(const uint8_t* table, int i)
{
    return {table[4 * i], table[4 * i + 1], table[4 * i + 2], table[4 * i + 3]};
}

std::string parseQuietly(HXPalette& p, const Bytes& file)
{
    OutputCapture cap;
    p.parse(file.data(), file.size(), -4);
    return cap.out();
}

uint8_t scaled(int v)
{
    // Reference for the PALT conversion. For example, 32 gives 8160 / 63 = 129 after integer
    // truncation, and 63 gives exactly 255.
    return static_cast<uint8_t>(v * 255 / 63);
}

} // namespace

TEST(HXPalette, StartsAllZero)
{
    HXPalette p;
    // Both tables hold 256 RGBA entries, 1024 bytes each, and are zeroed at construction.
    EXPECT_EQ(Bytes(p.colors(), p.colors() + 1024), Bytes(1024, 0));
    EXPECT_EQ(Bytes(p.secondColors(), p.secondColors() + 1024), Bytes(1024, 0));
    EXPECT_EQ(p.header, 0u);
}

// 6-bit components become v * 255 / 63, truncated, keeping the low 8 bits.
TEST(HXPalette, SixBitScaling)
{
    // Inputs above 63 wrap to the low byte. For 64: 64 * 255 / 63 = 259, whose low byte is 3. For
    // 255: 1032, low byte 8. For 100: 404, low byte 148.
    const std::vector<std::pair<uint8_t, uint8_t>> table = {{63, 255}, {32, 129}, {1, 4}, {64, 3}, {0, 0}, {31, 125},
                                                            {255, 8}, {100, 148}};
    // Starts from an all-black set of triples and overwrites only the first eight entries with
    // grey levels.
    Bytes triples = PaletteWriter::uniform(0, 0, 0);
    for (size_t i = 0; i < table.size(); ++i) {
        triples[3 * i] = table[i].first;
        triples[3 * i + 1] = table[i].first;
        triples[3 * i + 2] = table[i].first;
    }
    HXPalette p;
    EXPECT_EQ(parseQuietly(p, PaletteWriter().palt(triples).paltForm()), "");
    for (size_t i = 0; i < table.size(); ++i) {
        const uint8_t v = table[i].second;
        // Every entry below 255 comes out fully opaque.
        EXPECT_EQ(entry(p.colors(), static_cast<int>(i)), (Rgba{v, v, v, 255})) << int(table[i].first);
    }
}

TEST(HXPalette, PaltOf768BytesFillsEveryEntryAndMakes255Transparent)
{
    HXPalette p;
    EXPECT_EQ(parseQuietly(p, PaletteWriter().palt(PaletteWriter::ramp6()).paltForm()), "");
    for (int i = 0; i < 256; ++i) {
        // ramp6 gives entry i the triple (i mod 64, 2i mod 64, 63 - i mod 64), so every 6-bit
        // value occurs. Only entry 255 gets alpha 0.
        const Rgba expected{scaled(i % 64), scaled(2 * i % 64), scaled(63 - i % 64), uint8_t(i == 255 ? 0 : 255)};
        ASSERT_EQ(entry(p.colors(), i), expected) << i;
    }
    EXPECT_EQ(p.header, 0u);

    HXPalette white;
    parseQuietly(white, PaletteWriter().palt(PaletteWriter::uniform(63, 63, 63)).paltForm());
    EXPECT_EQ(entry(white.colors(), 0), (Rgba{255, 255, 255, 255}));
    // Entry 255 is transparent even when its colour is white, so its alpha follows the index, not
    // the colour.
    EXPECT_EQ(entry(white.colors(), 255), (Rgba{255, 255, 255, 0}));
}

TEST(HXPalette, PaltOf772BytesKeepsItsHeaderWord)
{
    HXPalette p;
    // The header word precedes the triples, so entry 0 is still ramp6's first triple (0, 0, 63),
    // scaled to (0, 0, 255).
    EXPECT_EQ(parseQuietly(p, PaletteWriter().palt(PaletteWriter::ramp6(), 0xA1B2C3D4u).paltForm()), "");
    EXPECT_EQ(p.header, 0xA1B2C3D4u);
    EXPECT_EQ(entry(p.colors(), 0), (Rgba{0, 0, 255, 255}));
    // Entry 1 is (1, 2, 62): 1 * 255 / 63 = 4 and 2 * 255 / 63 = 8.
    EXPECT_EQ(entry(p.colors(), 1), (Rgba{4, 8, scaled(62), 255}));
}

// BLWH has no header word, whatever its size; it fills the second table.
TEST(HXPalette, BlwhOf772BytesIsReadFromByteZero)
{
    // Four extra bytes after the 768 bytes of triples make 772; in BLWH they must not be taken as
    // a header word.
    Bytes blwh = PaletteWriter::ramp6();
    blwh.insert(blwh.end(), {9, 9, 9, 9});
    HXPalette p;
    // The PALT chunk still fills the first table, where uniform(1, 1, 1) scales to 4.
    EXPECT_EQ(parseQuietly(p, PaletteWriter().palt(PaletteWriter::uniform(1, 1, 1)).blwh(blwh).paltForm()), "");
    EXPECT_EQ(p.header, 0u);
    for (int i = 0; i < 256; ++i) {
        const Rgba expected{scaled(i % 64), scaled(2 * i % 64), scaled(63 - i % 64), uint8_t(i == 255 ? 0 : 255)};
        ASSERT_EQ(entry(p.secondColors(), i), expected) << i;
    }
    EXPECT_EQ(entry(p.colors(), 7), (Rgba{4, 4, 4, 255}));
}

TEST(HXPalette, CmapKeepsEightBitComponentsAndIsOpaque)
{
    Bytes triples = PaletteWriter::ramp8();
    // Entry 0 is set apart from the ramp, so reading from the wrong offset would show at once.
    triples[0] = 10;
    triples[1] = 20;
    triples[2] = 30;
    // Runs with and without a header word; the colours must land in the same entries either way.
    for (const bool withHeader : {false, true}) {
        HXPalette p;
        const auto header = withHeader ? std::optional<uint32_t>(0x01020304u) : std::nullopt;
        EXPECT_EQ(parseQuietly(p, PaletteWriter().cmap(triples, header).palForm()), "");
        EXPECT_EQ(p.header, withHeader ? 0x01020304u : 0u);
        EXPECT_EQ(entry(p.colors(), 0), (Rgba{10, 20, 30, 255}));
        for (int i = 1; i < 256; ++i)
            ASSERT_EQ(entry(p.colors(), i), (Rgba{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 255})) << i;
        // CMAP leaves the second table untouched.
        EXPECT_EQ(Bytes(p.secondColors(), p.secondColors() + 1024), Bytes(1024, 0));
    }
}

TEST(HXPalette, IgnoredChunksArePassedOverSilently)
{
    HXPalette p;
    const std::string out =
        parseQuietly(p, PaletteWriter().ignoredChunks().palt(PaletteWriter::uniform(32, 1, 63)).paltForm());
    EXPECT_EQ(out, "");
    EXPECT_EQ(entry(p.colors(), 3), (Rgba{129, 4, 255, 255}));
}

TEST(HXPalette, UnknownTagsAreReportedAndSkipped)
{
    HXPalette p;
    const std::string out = parseQuietly(
        p, PaletteWriter().chunk("ABCD", {1, 2}).palt(PaletteWriter::uniform(63, 0, 0)).paltForm());
    // An unknown tag prints "<tag> not handled" and parsing carries on to the PALT chunk.
    EXPECT_EQ(out, "ABCD not handled\n");
    EXPECT_EQ(entry(p.colors(), 0), (Rgba{255, 0, 0, 255}));
    // CMAP belongs to FORM "PAL " only.
    HXPalette q;
    // A CMAP inside a FORM PALT counts as an unknown tag, so the colours stay zero.
    EXPECT_EQ(parseQuietly(q, PaletteWriter().cmap(PaletteWriter::ramp8()).paltForm()), "CMAP not handled\n");
    EXPECT_EQ(Bytes(q.colors(), q.colors() + 1024), Bytes(1024, 0));
}

TEST(HXPalette, ShortChunkLeavesTheRestBlack)
{
    Bytes triples(30, 63);  // ten entries
    HXPalette p;
    const std::string out = parseQuietly(p, PaletteWriter().palt(triples).paltForm());
    // The first failing read is at offset 30 of a 30-byte chunk. Each of the 738 component reads
    // that follow also fails and prints one line.
    EXPECT_EQ(out.rfind("ByteStream: Attempt to read past end of stream (30 >= 30)\n", 0), 0u);
    size_t lines = 0;
    for (char c : out) lines += c == '\n';
    EXPECT_EQ(lines, 768u - 30u);
    EXPECT_EQ(entry(p.colors(), 9), (Rgba{255, 255, 255, 255}));
    // Failed reads yield 0, so entries from 10 on are black, all opaque except entry 255.
    EXPECT_EQ(entry(p.colors(), 10), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(entry(p.colors(), 255), (Rgba{0, 0, 0, 0}));
}

TEST(HXPalette, FileWithoutColoursLeavesTheTablesAsTheyWere)
{
    HXPalette p;
    parseQuietly(p, PaletteWriter().cmap(PaletteWriter::ramp8()).palForm());
    const Bytes before(p.colors(), p.colors() + 1024);
    // A PALT form holding only ignored chunks keeps the colours from the previous parse.
    EXPECT_EQ(parseQuietly(p, PaletteWriter().ignoredChunks().paltForm()), "");
    EXPECT_EQ(Bytes(p.colors(), p.colors() + 1024), before);
    // So does an empty buffer, without printing anything.
    EXPECT_EQ(parseQuietly(p, Bytes{}), "");
    EXPECT_EQ(Bytes(p.colors(), p.colors() + 1024), before);
}

TEST(HXPalette, ParseFileData)
{
    const FileData file(PaletteWriter().palt(PaletteWriter::uniform(0, 32, 0)).paltForm());
    HXPalette p;
    p.parseFileData(&file);
    EXPECT_EQ(entry(p.colors(), 100), (Rgba{0, 129, 0, 255}));
    // A null FileData changes nothing.
    p.parseFileData(nullptr);
    EXPECT_EQ(entry(p.colors(), 100), (Rgba{0, 129, 0, 255}));
}

TEST(HXPalette, OverlayCopiesEntriesWithAlpha)
{
    HXPalette p;
    parseQuietly(p, PaletteWriter().cmap(PaletteWriter::uniform(1, 2, 3)).palForm());
    Bytes source(1024, 0);
    for (int i = 0; i < 256; ++i) {
        source[4 * i] = 100;
        source[4 * i + 1] = uint8_t(i);
        source[4 * i + 2] = 200;
        source[4 * i + 3] = i < 16 ? 255 : 0;
    }
    source[4 * 40 + 3] = 1;  // any non-zero alpha counts
    // overlay copies a source entry only when its alpha is non-zero; every other entry keeps the
    // parsed (1, 2, 3) opaque.
    p.overlay(source.data());
    for (int i = 0; i < 256; ++i) {
        const bool copied = i < 16 || i == 40;
        const Rgba expected = copied ? entry(source.data(), i) : Rgba{1, 2, 3, 255};
        ASSERT_EQ(entry(p.colors(), i), expected) << i;
    }
}

// The game palette comes from the archives, else from the bare file of the
// data folder; without either it stays all zero and says so.
TEST(HXPalette, GamePaletteFromTheArchivesElseTheBareFile)
{
    struct Case {
        const char* what;
        bool archived;
        bool bare;
        bool found;
        Rgba entry1;
    };
    // When both sources exist the archive wins: entry 1 is ramp6's (1, 2, 62) scaled to (4, 8,
    // 250). The bare CMAP file keeps its 8-bit (10, 20, 30).
    const Case cases[] = {
        {"both: the archive's", true, true, true, {4, 8, 250, 255}},
        {"only the archive's", true, false, true, {4, 8, 250, 255}},
        {"only the bare file", false, true, true, {10, 20, 30, 255}},
        {"neither", false, false, false, {0, 0, 0, 0}},
    };
    int mount = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const Bytes archived = PaletteWriter().palt(PaletteWriter::ramp6()).paltForm();
        const Bytes bare = PaletteWriter().cmap(PaletteWriter::uniform(10, 20, 30)).palForm();
        TreWriter tre;
        if (c.archived) tre.file(HXPalette::kGamePalettePath, archived);
        if (c.bare) dir.write(HXPalette::kGamePaletteFile, bare);
        OutputCapture quiet;  // a missing bare file is reported
        // The asset manager keeps a bare file it has read: every case a
        // manager of its own.
        AssetManager assets;
        assets.setBaseFolder(dir.path().string());
        const std::string archive = "PAL" + std::to_string(mount++) + ".TRE";
        dir.write(archive, tre.build());
        assets.loadTreArchives({archive});

        HXPalette palette;
        // Reports whether either source was found. With neither, the table stays all zero, alpha
        // included.
        EXPECT_EQ(palette.loadGamePalette(assets), c.found);
        EXPECT_EQ(entry(palette.colors(), 1), c.entry1);
    }
}

}  // namespace HXPalette_test
