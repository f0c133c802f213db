/*
 * Checks that HXHud reads an IFF HUD file into a large and a small layout set, each holding one
 * element per tag, and that currentSet points at the set read last. Files are built with the
 * hudFile, element, wordsAt, picture, pak and ladder helpers, parsed into a fresh HXHud, and read
 * back through the sets' public members. The tests cover which INFO words give the named values,
 * where shapes start with or without LZ packing, and archive shapes. They also cover the info
 * block, ladder, circle and text fields, tag replacement, and short or broken chunks.
 */
#include <gtest/gtest.h>

#include "formats/HXHud.h"
#include "support/HudWriter.h"
#include "support/IffWriter.h"
#include "support/OutputCapture.h"
#include "support/PakWriter.h"
#include "support/ShapeChunkWriter.h"
#include "support/ShapeCheck.h"

#include <memory>
#include <string>
#include <vector>

using namespace vftest;
using namespace vftest::hudfile;
using namespace vftest::shapechunk;

namespace {

// Each call parses into its own fresh HXHud, so no state carries over between cases in one test.
std::unique_ptr<HXHud> parseHud(const Bytes& file)
{
    auto hud = std::make_unique<HXHud>();
    hud->parse(file.data(), file.size());
    return hud;
}

// A file with one LARG set holding the element forms given.
std::unique_ptr<HXHud> parseLarge(const IffWriter& set)
{
    // Only a LARG set is written, so smallSet stays null for these callers.
    return parseHud(hudFile({{"LARG", set.data()}}));
}

} // namespace

TEST(HXHud, StartsWithNoSets)
{
    HXHud hud;
    EXPECT_EQ(hud.currentSet, nullptr);
    EXPECT_EQ(hud.smallSet, nullptr);
    EXPECT_EQ(hud.largeSet, nullptr);
}

// ALTI and ASPD read x, y, mark spacing, width and height from words 0, 1, 10, 19 and 21. HEAD
// reads width from word 18 and height from word 14. ALTI's words 14 and 18 hold 99 and 98 but
// reach no named field.
TEST(HXHud, TapeInfoWordsGiveTheNamedValues)
{
    const Bytes alti = wordsAt(22, {{0, 5}, {1, 6}, {10, 7}, {19, 8}, {21, 9}, {14, 99}, {18, 98}});
    const Bytes head = wordsAt(19, {{0, 15}, {1, 16}, {10, 17}, {14, 18}, {18, 19}});
    const Bytes aspd = wordsAt(22, {{0, -3}, {1, -4}, {10, 25}, {19, 26}, {21, 27}});
    OutputCapture capture;
    auto hud = parseLarge(IffWriter()
                              .form("ALTI", element(alti, {}))
                              .form("HEAD", element(head, {}))
                              .form("ASPD", element(aspd, {})));
    capture.stop();
    // Chunks of their layout's length read without a word missing.
    EXPECT_EQ(capture.out(), "");
    const HudLayoutSet& set = *hud->largeSet;

    struct Row {
        const char* tag;
        const HudElement* element;
        int16_t x, y, markSpacing, width, height;
        size_t infoSize;
    };
    // infoSize is twice the word count: 22 words make 44 bytes, and 19 words make 38.
    const Row rows[] = {
        {"ALTI", set.alti.get(), 5, 6, 7, 8, 9, 44},
        {"HEAD", set.head.get(), 15, 16, 17, 19, 18, 38},
        {"ASPD", set.aspd.get(), -3, -4, 25, 26, 27, 44},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tag);
        ASSERT_NE(row.element, nullptr);
        EXPECT_EQ(row.element->x, row.x);
        EXPECT_EQ(row.element->y, row.y);
        EXPECT_EQ(row.element->markSpacing, row.markSpacing);
        EXPECT_EQ(row.element->width, row.width);
        EXPECT_EQ(row.element->height, row.height);
        EXPECT_EQ(row.element->infoBytes.size(), row.infoSize);
    }
    // The info bytes are kept as the whole chunk, not only the words that were decoded.
    EXPECT_EQ(set.alti->infoBytes, alti);
}

// Words 0, 1 and 10 are set, yet COLL's named fields stay 0, because for this tag only the raw
// bytes are stored.
TEST(HXHud, OtherElementsKeepOnlyTheirInfoBytes)
{
    auto hud = parseLarge(IffWriter().form("COLL", element(wordsAt(22, {{0, 5}, {1, 6}, {10, 7}}), {})));
    const HudElement& coll = *hud->largeSet->coll;
    EXPECT_EQ(coll.infoBytes.size(), 44u);
    EXPECT_EQ(coll.x, 0);
    EXPECT_EQ(coll.y, 0);
    EXPECT_EQ(coll.markSpacing, 0);
}

// Whichever set comes later in the file becomes current, whatever its size; a set that is missing
// stays null.
TEST(HXHud, TheLastSetReadIsCurrent)
{
    const Bytes set = IffWriter().form("CIRC", IffWriter().chunk("INFO", words({1, 2}))).take();
    auto largeThenSmall = parseHud(hudFile({{"LARG", set}, {"SMAL", set}}));
    ASSERT_NE(largeThenSmall->largeSet, nullptr);
    ASSERT_NE(largeThenSmall->smallSet, nullptr);
    EXPECT_EQ(largeThenSmall->currentSet, largeThenSmall->smallSet.get());

    auto smallThenLarge = parseHud(hudFile({{"SMAL", set}, {"LARG", set}}));
    EXPECT_EQ(smallThenLarge->currentSet, smallThenLarge->largeSet.get());

    auto largeOnly = parseHud(hudFile({{"LARG", set}}));
    EXPECT_EQ(largeOnly->smallSet, nullptr);
    EXPECT_EQ(largeOnly->currentSet, largeOnly->largeSet.get());
}

// Each shape is the picture placed 8 bytes into its chunk, with or without LZ packing. The two
// pictures differ in size and colour, so a shape read into the wrong field fails its check.
TEST(HXHud, ShapesStartEightBytesInWithOrWithoutLz)
{
    const RleImage tick = picture(5, 3, 40);
    const RleImage mark = picture(2, 7, 41);
    auto hud = parseLarge(IffWriter()
                              .form("ALTI", element(wordsAt(22, {}), headed(tick, 8), lzHeaded(mark, 8)))
                              .form("HEAD", element(wordsAt(19, {}), lzHeaded(tick, 8), headed(mark, 8)))
                              .form("LADD", ladder({1}, lzHeaded(mark, 8), {1, 2, 3, 4, 5})));
    const HudLayoutSet& set = *hud->largeSet;
    EXPECT_TRUE(shapeShows(set.alti->shape.get(), 5, 3, 40));
    EXPECT_TRUE(shapeShows(set.alti->shape2.get(), 2, 7, 41));
    EXPECT_TRUE(shapeShows(set.head->shape.get(), 5, 3, 40));
    EXPECT_TRUE(shapeShows(set.head->shape2.get(), 2, 7, 41));
    EXPECT_TRUE(shapeShows(set.ladd->vectorElement.shape.get(), 2, 7, 41));
}

// For these two tags the shape chunk is read as an archive of three pictures, plain for LCOS and
// LZ-packed for TARG. The single shape stays null.
TEST(HXHud, LcosAndTargReadTheirShapesAsAnArchive)
{
    const Bytes archive = pak({picture(2, 2, 5), picture(3, 4, 6), picture(1, 1, 7)});
    auto hud = parseLarge(IffWriter()
                              .form("LCOS", element({1, 2}, archive))
                              .form("TARG", element({3}, PakWriter::packLz(archive))));
    for (const HudElement* element : {hud->largeSet->lcos.get(), hud->largeSet->targ.get()}) {
        ASSERT_NE(element->shapeSet, nullptr);
        ASSERT_EQ(element->shapeSet->count(), 3u);
        EXPECT_TRUE(shapeShows(element->shapeSet->shapes[1], 3, 4, 6));
        EXPECT_EQ(element->shape, nullptr);
    }
    EXPECT_EQ(hud->largeSet->lcos->infoBytes, (Bytes{1, 2}));
}

TEST(HXHud, InfoBlockLadderCircleAndTextFields)
{
    auto hud = parseLarge(
        IffWriter()
            .form("HINF", IffWriter().chunk("INFO", infoBlock(-7, {1, 2, 3, 4, 5, 6}, "GUNS")))
            .form("LADD", ladder({9, 9, 9}, headed(picture(3, 3, 2), 8), {20, 21, 22, 23, 24}))
            .form("CIRC", IffWriter().chunk("INFO", Bytes{3, 0, 4, 0}))
            .form("TTAG", textLayout({{"FLAP", {0, 10, 20}}, {"CLSR", {1, -5, 6}}, {"CALA", {2, 7, 8}}})));
    const HudLayoutSet& set = *hud->largeSet;

    ASSERT_NE(set.hinf, nullptr);
    EXPECT_EQ(set.hinf->leadValue, -7);
    EXPECT_EQ(set.hinf->pointA.x, 1);
    EXPECT_EQ(set.hinf->pointA.y, 2);
    EXPECT_EQ(set.hinf->pointB.x, 3);
    EXPECT_EQ(set.hinf->pointB.y, 4);
    EXPECT_EQ(set.hinf->pointC.x, 5);
    EXPECT_EQ(set.hinf->pointC.y, 6);
    EXPECT_EQ(set.hinf->label, "GUNS");

    ASSERT_NE(set.ladd, nullptr);
    // Five 16-bit ladder values account for the 10 info bytes checked next.
    EXPECT_EQ(set.ladd->ladderValues, (std::array<int16_t, 5>{20, 21, 22, 23, 24}));
    EXPECT_EQ(set.ladd->infoBytes.size(), 10u);
    EXPECT_EQ(set.ladd->vectorElement.infoBytes, (Bytes{9, 9, 9}));

    ASSERT_NE(set.circ, nullptr);
    EXPECT_EQ(set.circ->circleA, 3);
    EXPECT_EQ(set.circ->circleB, 4);

    ASSERT_NE(set.ttag, nullptr);
    // Text fields sit at fixed slots, 15 in all. A tag absent from the file keeps enabled 0, and
    // an unknown name gives null.
    const HudTextField* flap = set.ttag->field("FLAP");
    ASSERT_NE(flap, nullptr);
    EXPECT_EQ(flap->enabled, 0);
    EXPECT_EQ(flap->x, 10);
    EXPECT_EQ(flap->y, 20);
    EXPECT_EQ(set.ttag->fields[0].x, -5);  // CLSR is the first field
    EXPECT_EQ(set.ttag->fields[14].enabled, 2);  // CALA the last
    EXPECT_EQ(set.ttag->field("NUMW")->enabled, 0);  // not in the file
    EXPECT_EQ(set.ttag->field("NOPE"), nullptr);
}

// The second ALTI form replaces the first whole, so x becomes 2 and the first form's shape is
// gone.
TEST(HXHud, ASecondFormOfATagReplacesTheFirst)
{
    auto hud = parseLarge(IffWriter()
                              .form("ALTI", element(wordsAt(22, {{0, 1}}), headed(picture(2, 2, 1), 8)))
                              .form("ALTI", element(wordsAt(22, {{0, 2}}), {})));
    const HudElement& alti = *hud->largeSet->alti;
    EXPECT_EQ(alti.x, 2);
    EXPECT_EQ(alti.shape, nullptr);
}

// fullSet is given seed 2 for LARG and 3 for SMAL, so every value checked below tells the two sets
// apart. Colours are 10 + seed.
TEST(HXHud, EveryElementOfBothSetsIsRead)
{
    auto hud = parseHud(hudFile({{"LARG", fullSet(2)}, {"SMAL", fullSet(3)}}));
    for (const auto* set : {hud->largeSet.get(), hud->smallSet.get()}) {
        ASSERT_NE(set, nullptr);
        const bool large = set == hud->largeSet.get();
        SCOPED_TRACE(large ? "LARG" : "SMAL");
        const int seed = large ? 2 : 3;
        const uint8_t colour = static_cast<uint8_t>(10 + seed);
        ASSERT_TRUE(set->hinf && set->aspd && set->alti && set->ladd && set->head && set->coll && set->stal &&
                    set->fuel && set->lcos && set->targ && set->misd && set->circ && set->cros && set->ccip &&
                    set->ccrp && set->strf && set->ttag);
        EXPECT_EQ(set->hinf->label, "HUD" + std::to_string(seed));
        EXPECT_EQ(set->aspd->markSpacing, seed);
        EXPECT_EQ(set->alti->width, 31);
        EXPECT_EQ(set->head->width, 42);
        EXPECT_TRUE(shapeShows(set->aspd->shape.get(), 3 + seed, 4, colour));
        EXPECT_TRUE(shapeShows(set->alti->shape2.get(), 2 + seed, 2, colour));
        EXPECT_TRUE(shapeShows(set->head->shape2.get(), 1 + seed, 3, colour));
        EXPECT_TRUE(shapeShows(set->ladd->vectorElement.shape.get(), 5 + seed, 5, colour));
        EXPECT_EQ(set->ladd->ladderValues[0], seed);
        for (const HudElement* plain : {set->coll.get(), set->stal.get(), set->fuel.get(), set->misd.get(),
                                        set->cros.get(), set->ccip.get(), set->ccrp.get(), set->strf.get()}) {
            // The expected width is taken from the shape itself; only the height and colour are
            // fixed for these elements.
            EXPECT_TRUE(shapeShows(plain->shape.get(), plain->shape->width(), 2, colour));
            EXPECT_EQ(plain->infoBytes[0], seed);
        }
        EXPECT_EQ(set->lcos->shapeSet->count(), 2u);
        EXPECT_EQ(set->targ->shapeSet->count(), 1u);
        EXPECT_EQ(set->circ->circleA, seed);
        EXPECT_EQ(set->circ->circleB, seed + 1);
        EXPECT_EQ(set->ttag->fields[0].x, seed);
        EXPECT_EQ(set->ttag->field("THRO")->y, 26);
    }
}

// ALTI's 6 bytes give x 5 and y 6, while word 10 and beyond read 0. CIRC's single byte is too
// short for a 16-bit value. FLAP {1,0,2} gives enabled 1, but x finds only one byte and reads 0.
TEST(HXHud, ShortInfoChunksReadZerosAndSayWhy)
{
    OutputCapture capture;
    auto hud = parseLarge(IffWriter()
                              .form("ALTI", element(words({5, 6, 7}), {}))
                              .form("CIRC", IffWriter().chunk("INFO", Bytes{3}))
                              .form("TTAG", IffWriter().chunk("FLAP", Bytes{1, 0, 2})));
    capture.stop();
    const HudElement& alti = *hud->largeSet->alti;
    EXPECT_EQ(alti.x, 5);
    EXPECT_EQ(alti.y, 6);
    EXPECT_EQ(alti.markSpacing, 0);
    EXPECT_EQ(alti.height, 0);
    EXPECT_EQ(alti.infoBytes, words({5, 6, 7}));
    EXPECT_EQ(hud->largeSet->circ->circleA, 0);
    const HudTextField* flap = hud->largeSet->ttag->field("FLAP");
    EXPECT_EQ(flap->enabled, 1);
    EXPECT_EQ(flap->x, 0);
    // Each short read reports a message on output rather than failing the parse.
    EXPECT_NE(capture.out().find("ByteStream: Attempt to read short past end of stream"), std::string::npos);
}

TEST(HXHud, ShapeChunksTooShortForTheirHeaderGiveEmptyShapes)
{
    const Bytes cases[] = {
        {},                                      // no bytes at all
        {1, 2, 3, 4, 5, 6, 7},                   // shorter than the header
        {1, 2, 3, 4, 5, 6, 7, 8},                // the header and nothing after it
        {'L'},                                   // half a prefix
        {'L', 'Z', 0, 0},                        // a prefix cut short
        {'L', 'Z', 0, 0, 0, 0},                  // a prefix and no stream
        {'L', 'Z', 0, 0, 0, 0, 0xFF, 0xFF},      // a stream that does not decode
        lzPacked({1, 2, 3, 4, 5, 6, 7, 8}),      // decodes to the header alone
    };
    // Each case is fed to both SHAP and SHP2 so both shape paths are checked. HEAD is given a full
    // 19-word INFO so only the shape bytes vary.
    for (const Bytes& chunk : cases) {
        SCOPED_TRACE(testing::PrintToString(chunk));
        IffWriter body;
        body.chunk("INFO", wordsAt(19, {})).chunk("SHAP", chunk).chunk("SHP2", chunk);
        auto hud = parseLarge(IffWriter().form("HEAD", body));
        EXPECT_TRUE(shapeIsEmpty(hud->largeSet->head->shape.get()));
        EXPECT_TRUE(shapeIsEmpty(hud->largeSet->head->shape2.get()));
    }
}
