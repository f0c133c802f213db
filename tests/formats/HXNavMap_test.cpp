/*
 * Checks how HXNavMap reads a navigation-map file: named map pictures, an overlay shape and a
 * font. Each test builds a file with the support writers, parses it through parseNavMap, then
 * looks at the public fields. Map entries are checked in both directions: a later entry with the
 * same name replaces an earlier one, and entries that are broken or give no image are dropped. In
 * both cases the entries around them still read. For the overlay, each header and packing form is
 * tried, along with bodies too short to give a shape.
 */
#include <gtest/gtest.h>

#include "data/RLEShape.h"
#include "formats/HXNavMap.h"
#include "support/ByteWriter.h"
#include "support/IffWriter.h"
#include "support/NavMapWriter.h"
#include "support/PlaqueWriter.h"
#include "support/ShapeChunkWriter.h"
#include "support/ShapeCheck.h"

#include <memory>
#include <string>
#include <vector>

using namespace vftest;
using namespace vftest::navmapfile;
using shapechunk::picture;

namespace {

// Builds a fresh HXNavMap on the heap and parses the whole buffer in one call, so each test starts
// from an empty map.
std::unique_ptr<HXNavMap> parseNavMap(const Bytes& file)
{
    auto map = std::make_unique<HXNavMap>();
    map->parse(file.data(), file.size());
    return map;
}

// Concatenates the entry blocks in order, with nothing between them, into one chunk body.
Bytes join(const std::vector<Bytes>& parts)
{
    ByteWriter w;
    for (const Bytes& part : parts) w.bytes(part);
    return w.take();
}

} // namespace

TEST(HXNavMap, StartsEmpty)
{
    HXNavMap map;
    EXPECT_TRUE(map.maps.empty());
    // bucket_count and max_load_factor show that maps is an unordered container, set up with at
    // least 8 buckets and a load factor of 1.
    EXPECT_GE(map.maps.bucket_count(), 8u);
    EXPECT_EQ(map.maps.max_load_factor(), 1.0f);
    EXPECT_EQ(map.overlayShape, nullptr);
    EXPECT_EQ(map.font, nullptr);
}

TEST(HXNavMap, MapsAreKeptByNameAndALaterEntryReplacesAnEarlierOne)
{
    // EGYPT appears twice, so only two names remain, and the second picture (31x21, colour 3) is
    // the one kept; an unknown name such as CHAD gives nullptr.
    auto map = parseNavMap(navMapFile(join({mapEntry("EGYPT", picture(30, 20, 1)), mapEntry("LIBYA", picture(10, 10, 2)),
                                            mapEntry("EGYPT", picture(31, 21, 3))}),
                                      {}, {}));
    ASSERT_EQ(map->maps.size(), 2u);
    EXPECT_TRUE(shapeShows(map->findMap("EGYPT"), 31, 21, 3));
    EXPECT_TRUE(shapeShows(map->findMap("LIBYA"), 10, 10, 2));
    EXPECT_EQ(map->findMap("CHAD"), nullptr);
}

TEST(HXNavMap, AnEntryLargerThanTheRestOfTheChunkEndsIt)
{
    const Bytes first = mapEntry("FIRST", picture(4, 4, 1));
    const Bytes second = mapEntry("SECOND", picture(5, 5, 2));
    // The size the writer would store for SECOND, counting only the bytes after its entry header;
    // the first two cases overstate it.
    const uint32_t secondSize = static_cast<uint32_t>(second.size() - HXNavMap::kEntryHeader);
    struct Case {
        const char* what;
        Bytes body;
    };
    const Case cases[] = {
        // The size counts one byte more than the chunk holds after the header.
        {"size one past the end",
         join({first, rawEntry("SECOND", secondSize + 1, Bytes(second.begin() + 12, second.end()))})},
        // Within 12 bytes of the end: enough if the header were not counted.
        {"size that fits only without the header", join({first, rawEntry("SECOND", secondSize + 12,
                                                                           Bytes(second.begin() + 12, second.end()))})},
        {"a header cut short", join({first, Bytes{'S', 'E', 'C', 'O', 'N', 'D', 0, 0, 5}})},
    };
    // In each case the broken SECOND stores nothing, and FIRST, read before it, is left whole.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto map = parseNavMap(navMapFile(c.body, {}, {}));
        EXPECT_EQ(map->maps.size(), 1u);
        EXPECT_TRUE(shapeShows(map->findMap("FIRST"), 4, 4, 1));
    }
}

TEST(HXNavMap, EntriesThatGiveNoImage)
{
    const Bytes last = mapEntry("LAST", picture(3, 3, 7));
    // An LZ-packed block that decodes to eight bytes, as long as a header and no more.
    const Bytes headerOnly = shapechunk::lzPacked({1, 2, 3, 4, 5, 6, 7, 8});
    struct Case {
        const char* what;
        Bytes entry;
    };
    const Case cases[] = {
        {"a prefix and no stream", rawEntry("SHORT", 6, {'L', 'Z', 0, 0, 0, 0})},
        {"a stream that does not decode", rawEntry("BAD", 8, {'L', 'Z', 0, 0, 0, 0, 0xFF, 0xFF})},
        {"a decoded block of only the header",
         rawEntry("HEAD", static_cast<uint32_t>(headerOnly.size()), headerOnly)},
        // Not packed: no image, and the next entry is looked for 8 + size bytes after its start.
        {"an entry that is not packed", rawEntry("RAW", 8, {1, 2, 3, 4})},
    };
    // Each bad entry sits before LAST, so finding LAST as the only map shows the bad entry stored
    // nothing and the walk still reached the next entry.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto map = parseNavMap(navMapFile(join({c.entry, last}), {}, {}));
        EXPECT_EQ(map->maps.size(), 1u);
        EXPECT_TRUE(shapeShows(map->findMap("LAST"), 3, 3, 7));
    }
}

TEST(HXNavMap, OverlayShapeFollowsItsHeader)
{
    struct Case {
        bool wild;
        bool packed;
    };
    // All four combinations of a "wild" header and LZ packing must give the same 9x4 shape in
    // colour 8.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(std::string(c.wild ? "wild" : "plain") + (c.packed ? ", packed" : ""));
        auto map = parseNavMap(navMapFile({}, {}, overlay(picture(9, 4, 8), c.wild, c.packed)));
        EXPECT_TRUE(shapeShows(map->overlayShape.get(), 9, 4, 8));
    }
}

TEST(HXNavMap, OverlaysTooShortForTheirHeaderGiveNone)
{
    // Raw, wild-headed and LZ-packed bodies that stop short of their header, or whose stream does
    // not decode, all leave overlayShape null.
    for (const Bytes& shap : {Bytes{1}, Bytes{1, 2, 3, 4, 5, 6, 7, 8}, Bytes{'w', 'i', 'l', 'd', 1, 2, 3, 4, 5, 6, 7, 8},
                              Bytes{'L', 'Z', 0, 0}, Bytes{'L', 'Z', 0, 0, 0, 0, 0xFF, 0xFF},
                              shapechunk::lzPacked({'w', 'i', 'l', 'd', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})}) {
        SCOPED_TRACE(testing::PrintToString(shap));
        auto map = parseNavMap(navMapFile({}, {}, shap));
        EXPECT_EQ(map->overlayShape, nullptr);
    }
}

TEST(HXNavMap, ASecondFontReplacesTheFirst)
{
    IffWriter body;
    // Two FONT chunks hold 3 and 7 glyphs, and only the later survives; by the writer's rule glyph
    // 6 is 6 % 5 + 1 = 2 wide and 5 high, in colour 6.
    body.chunk("FONT", plaquefile::glyphPak(3)).chunk("FONT", plaquefile::glyphPak(7));
    const Bytes file = IffWriter().form("NMAP", body).take();
    auto map = parseNavMap(file);
    ASSERT_NE(map->font, nullptr);
    EXPECT_EQ(map->font->glyphs.size(), 7u);
    EXPECT_TRUE(shapeShows(map->font->getGlyph(6), 2, 5, 6));
}
