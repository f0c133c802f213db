/*
 * Checks how HXOption reads an options file into screens and establishing shots, keyed by the id
 * in each group's INFO chunk. A screen holds colours, a tune, background and foreground groups and
 * extras, and a foreground holds sprites keyed by their own id. A shot holds layers and palettes.
 * The tests check the full sample spec, read with its groups written as FORMs and as chunks. They
 * check each sprite, screen and shot body chunk at and below its minimum size, and which entry
 * wins when ids repeat. They also check that groups found outside OPTS or ESTB are printed as not
 * handled and skipped, and that an empty buffer gives nothing.
 */
#include "formats/HXOption.h"

#include "support/ByteWriter.h"
#include "support/IffWriter.h"
#include "support/OptionsWriter.h"
#include "support/OutputCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace HXOption_test {

using namespace vftest;
using Bytes = std::vector<uint8_t>;

namespace {

void parse(HXOption& options, const Bytes& file)
{
    options.parse(file.data(), file.size());
}

// The same description written with its groups as FORMs and as chunks reads alike.
TEST(HXOption, EveryRecordKindIsReadFromFormsAndFromChunks)
{
    for (const bool asChunks : {false, true}) {
        SCOPED_TRACE(asChunks ? "groups as chunks" : "groups as FORMs");
        OptionsSpec spec = OptionsWriter::sample();
        spec.groupsAsChunks = asChunks;
        HXOption o;
        parse(o, OptionsWriter::write(spec));

        ASSERT_EQ(o.screens.size(), 2u);
        // Screens are keyed by their INFO id, here 15 and 128, and shots likewise, here 12; at()
        // would throw if the id were missing.
        const OptionScreen* screen = o.screens.at(15);
        EXPECT_EQ(screen->id, 15);
        EXPECT_EQ(screen->secondInfoByte, 2);
        EXPECT_EQ(screen->colours, (std::array<uint8_t, 2>{9, 8}));
        ASSERT_NE(screen->tune, nullptr);
        EXPECT_EQ(*screen->tune, (OptionPair{5, 6}));
        ASSERT_NE(screen->background, nullptr);
        ASSERT_NE(screen->background->palette, nullptr);
        EXPECT_EQ(*screen->background->palette, (OptionPair{1, 0}));
        ASSERT_EQ(screen->background->shapes.size(), 2u);
        EXPECT_EQ(*screen->background->shapes[0], (OptionPair{20, 0}));
        EXPECT_EQ(*screen->background->shapes[1], (OptionPair{21, 1}));
        ASSERT_NE(screen->foreground, nullptr);
        EXPECT_EQ(*screen->foreground->palette, (OptionPair{2, 0}));
        ASSERT_EQ(screen->foreground->sprites.size(), 2u);
        ASSERT_EQ(screen->extras.size(), 2u);
        EXPECT_EQ(*screen->extras[1], (OptionPair{2, 31}));

        // Sprite 3 carries every optional chunk and sprite 4 none, so together they cover each
        // optional field both present and absent, where absent means nullptr or false.
        const OptionSprite* exit = screen->foreground->sprites.at(3);
        EXPECT_EQ(exit->id, 3);
        EXPECT_EQ(exit->shapeEntry, 40);
        ASSERT_NE(exit->label, nullptr);
        EXPECT_EQ(*exit->label, "Exit");
        ASSERT_NE(exit->rect, nullptr);
        EXPECT_EQ(*exit->rect, (OptionRect{10, 20, 110, 60}));
        EXPECT_EQ(*exit->tune, (OptionPair{7, 1}));
        ASSERT_NE(exit->sequence, nullptr);
        EXPECT_EQ(*exit->sequence, (Bytes{2, 3, 4}));
        EXPECT_TRUE(exit->clickAnimation);
        ASSERT_NE(exit->quad, nullptr);
        EXPECT_EQ(*exit->quad, (OptionQuad{5, 6, 9, 10, 11, 12, 7, 8}));

        const OptionSprite* plain = screen->foreground->sprites.at(4);
        EXPECT_EQ(plain->shapeEntry, 41);
        EXPECT_EQ(plain->label, nullptr);
        EXPECT_EQ(plain->rect, nullptr);
        EXPECT_EQ(plain->tune, nullptr);
        EXPECT_EQ(plain->sequence, nullptr);
        EXPECT_FALSE(plain->clickAnimation);
        EXPECT_EQ(plain->quad, nullptr);

        // Screen 128 has only its INFO, so every group pointer stays null and extras stays empty.
        const OptionScreen* bare = o.screens.at(128);
        EXPECT_EQ(bare->tune, nullptr);
        EXPECT_EQ(bare->background, nullptr);
        EXPECT_EQ(bare->foreground, nullptr);
        EXPECT_TRUE(bare->extras.empty());

        ASSERT_EQ(o.shots.size(), 1u);
        const OptionShot* shot = o.shots.at(12);
        EXPECT_EQ(shot->secondInfoByte, 3);
        ASSERT_EQ(shot->layers.size(), 2u);
        EXPECT_EQ(shot->layers[0]->kind, 1);
        EXPECT_EQ(shot->layers[0]->bytes, (std::array<uint8_t, 6>{50, 1, 2, 3, 4, 5}));
        EXPECT_EQ(shot->layers[1]->kind, 2);
        EXPECT_EQ(shot->layers[1]->bytes[0], 51);
        ASSERT_EQ(shot->palettes.size(), 2u);
        EXPECT_EQ(*shot->palettes[1], (OptionPair{4, 1}));

        EXPECT_EQ(o.screens[99], nullptr) << "an absent id yields no screen";
    }
}

// One sprite whose body is `chunks`, in screen 1.
const OptionSprite* readSprite(HXOption& o, const IffWriter& chunks)
{
    // Nests the given chunks as OPTS > SCEN > FORE > SPRT, with INFO byte 1 making the screen id
    // 1; it returns the one sprite, or nullptr if the chunks left none or more than one.
    const Bytes file =
        IffWriter()
            .form("OPTS", IffWriter().form("SCEN", IffWriter().chunk("INFO", Bytes{1}).form("FORE", IffWriter().form("SPRT", chunks))))
            .take();
    parse(o, file);
    const OptionForeground* fore = o.screens.at(1)->foreground;
    return fore->sprites.size() == 1 ? fore->sprites.begin()->second : nullptr;
}

TEST(HXOption, SpriteBodies)
{
    {
        // The file's second corner becomes the last; x 0 moves to 1, y 200 to 199.
        HXOption o;
        // Worked example: the corners (0,10), (100,20), (100,200), (0,200) read back as (1,10),
        // (100,199), (1,199), (100,20).
        const Bytes quad = ByteWriter().u16le(0).u16le(10).u16le(100).u16le(20).u16le(100).u16le(200).u16le(0).u16le(200).take();
        const OptionSprite* s = readSprite(o, IffWriter().chunk("QUAD", quad));
        ASSERT_NE(s->quad, nullptr);
        EXPECT_EQ(*s->quad, (OptionQuad{1, 10, 100, 199, 1, 199, 100, 20}));
    }
    {
        HXOption o;
        const OptionSprite* s = readSprite(o, IffWriter().chunk("QUAD", Bytes(15, 1)).chunk("RECT", Bytes(7, 1)));
        EXPECT_EQ(s->quad, nullptr) << "a QUAD under 16 bytes is ignored";
        EXPECT_EQ(s->rect, nullptr) << "a RECT under 8 bytes is ignored";
    }
    {
        HXOption o;
        // SEQU bytes are frame numbers with the zeros dropped: 3 0 5 0 gives 3 5.
        const OptionSprite* s = readSprite(o, IffWriter().chunk("SEQU", Bytes{3, 0, 5, 0}));
        ASSERT_NE(s->sequence, nullptr);
        EXPECT_EQ(*s->sequence, (Bytes{3, 5}));
    }
    {
        // Zeros only: no frame to show, kept as no sequence at all so that
        // nothing steps through an empty one.
        HXOption o;
        // The second SEQU replaces the first, and since all of its bytes are zero, nothing is
        // left.
        const OptionSprite* s = readSprite(o, IffWriter().chunk("SEQU", Bytes{4}).chunk("SEQU", Bytes{0, 0}));
        EXPECT_EQ(s->sequence, nullptr);
    }
    {
        HXOption o;
        // LABL stops at the first NUL, and a one-byte TUNE takes 0 as its second byte.
        const OptionSprite* s = readSprite(o, IffWriter().chunk("LABL", std::string("Exit\0junk", 9)).chunk("TUNE", Bytes{6}));
        EXPECT_EQ(*s->label, "Exit");
        EXPECT_EQ(*s->tune, (OptionPair{6, 0}));
    }
    {
        HXOption o;
        const OptionSprite* s = readSprite(o, IffWriter().chunk("LABL", std::string("Ledger")).chunk("LABL", Bytes{}));
        EXPECT_EQ(*s->label, "Ledger") << "a label without NUL is the whole body; an empty one is ignored";
    }
    {
        HXOption o;
        OutputCapture capture;
        // The one-byte SHAP leaves both id and shapeEntry at 0, and the empty CLCK still sets
        // clickAnimation.
        const OptionSprite* s =
            readSprite(o, IffWriter().chunk("SHAP", Bytes{9}).chunk("CLCK", Bytes{}).chunk("INFO", Bytes{1, 2, 3}));
        capture.stop();
        EXPECT_EQ(o.screens.at(1)->foreground->sprites.count(0), 1u) << "a one-byte SHAP is ignored: id 0";
        EXPECT_EQ(s->shapeEntry, 0);
        EXPECT_TRUE(s->clickAnimation);
        EXPECT_EQ(capture.out(), "") << "INFO is accepted without a word";
    }
    {
        HXOption o;
        // The later SHAP 6 2 99 gives id 6 and shapeEntry 2, with its third byte unused; the
        // 10-byte RECT replaces the first and keeps only its first four values, without
        // reordering.
        const OptionSprite* s = readSprite(o, IffWriter()
                                                  .chunk("SHAP", Bytes{5, 1})
                                                  .chunk("RECT", ByteWriter().u16le(1).u16le(2).u16le(3).u16le(4).take())
                                                  .chunk("RECT", ByteWriter().u16le(200).u16le(100).u16le(50).u16le(300).u16le(9).take())
                                                  .chunk("SHAP", Bytes{6, 2, 99}));
        EXPECT_EQ(s->id, 6) << "a later chunk of a tag replaces the earlier one";
        EXPECT_EQ(s->shapeEntry, 2);
        EXPECT_EQ(*s->rect, (OptionRect{200, 100, 50, 300})) << "stored as given";
    }
}

TEST(HXOption, ScreenAndShotBodies)
{
    // Every body here is at or below its minimum size, so each comparison below shows whether a
    // chunk too short to fill its record was kept or ignored.
    const Bytes file =
        IffWriter()
            .form("OPTS",
                  IffWriter()
                      .form("SCEN", IffWriter()
                                        .chunk("INFO", Bytes{})
                                        .chunk("COLR", Bytes{4})
                                        .chunk("TUNE", Bytes{})
                                        .form("BACK", IffWriter().chunk("PALT", Bytes{7}).chunk("SHAP", Bytes{}).chunk("SHAP", Bytes{8}))
                                        .form("FORE", IffWriter())
                                        .form("EXTR", IffWriter().chunk("SHAP", Bytes{1}).chunk("SHAP", Bytes{2, 3})))
                      .form("SCEN", IffWriter().chunk("INFO", Bytes{5}).chunk("TUNE", Bytes{9})))
            .form("ESTB", IffWriter()
                              .form("SHOT", IffWriter()
                                                .form("SHPS", IffWriter().chunk("SHAP", Bytes(5, 1)).chunk("MOBL", Bytes{1, 2, 3, 4, 5, 6, 7}))
                                                .form("PALS", IffWriter().chunk("PALT", Bytes{1}).chunk("PALT", Bytes{2, 0}))))
            .take();
    HXOption o;
    parse(o, file);

    // An INFO with no byte gives id 0, and the shot below, which has no INFO at all, is also id 0.
    const OptionScreen* noInfo = o.screens.at(0);
    EXPECT_EQ(noInfo->colours, (std::array<uint8_t, 2>{4, 0})) << "a one-byte COLR sets what it has";
    EXPECT_EQ(noInfo->tune, nullptr);
    ASSERT_NE(noInfo->background, nullptr);
    EXPECT_EQ(*noInfo->background->palette, (OptionPair{7, 0}));
    ASSERT_EQ(noInfo->background->shapes.size(), 1u) << "an empty SHAP is ignored";
    EXPECT_EQ(*noInfo->background->shapes[0], (OptionPair{8, 0}));
    EXPECT_EQ(noInfo->foreground, nullptr) << "an empty FORE gives no foreground";
    ASSERT_EQ(noInfo->extras.size(), 1u) << "an extra needs both bytes";
    EXPECT_EQ(*noInfo->extras[0], (OptionPair{2, 3}));
    // The second screen's INFO 5 keys it as 5, and its one-byte TUNE gets 0 as the second value.
    EXPECT_EQ(*o.screens.at(5)->tune, (OptionPair{9, 0}));

    const OptionShot* shot = o.shots.at(0);
    // The 5-byte SHAP layer is dropped, while the 7-byte MOBL is kept as kind 2 with its first six
    // bytes; the one-byte PALT is dropped and 2 0 is kept.
    ASSERT_EQ(shot->layers.size(), 1u) << "a layer needs six bytes";
    EXPECT_EQ(shot->layers[0]->kind, 2);
    EXPECT_EQ(shot->layers[0]->bytes, (std::array<uint8_t, 6>{1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(shot->palettes.size(), 1u) << "a shot palette needs both bytes";
    EXPECT_EQ(*shot->palettes[0], (OptionPair{2, 0}));
}

TEST(HXOption, DuplicatesTheLaterOneWins)
{
    OptionsSpec spec;
    OptionsSpec::Sprite first, second;
    // Both sprites use id 2, both screens id 30 and both shots id 4, so each pair collides on its
    // key.
    first.id = second.id = 2;
    first.shapeEntry = 10;
    second.shapeEntry = 11;
    spec.screens = {{30, 0, {}, OptionsSpec::Pair{1, 0}, {}, OptionsSpec::Foreground{{}, {first, second}}, {}},
                    {30, 0, {}, OptionsSpec::Pair{2, 0}, {}, {}, {}}};
    spec.shots = {{4, 1, {}, {}}, {4, 2, {}, {}}};
    HXOption o;
    parse(o, OptionsWriter::write(spec));
    // The second screen 30 replaces the first as a whole, taking its tune 2 and dropping the first
    // one's foreground; the duplicate sprites can be checked only once that second screen is
    // removed.
    EXPECT_EQ((*o.screens.at(30)->tune)[0], 2);
    EXPECT_EQ(o.screens.at(30)->foreground, nullptr);
    EXPECT_EQ(o.shots.at(4)->secondInfoByte, 2);

    spec.screens.pop_back();
    HXOption sprites;
    parse(sprites, OptionsWriter::write(spec));
    EXPECT_EQ(sprites.screens.at(30)->foreground->sprites.at(2)->shapeEntry, 11);
}

TEST(HXOption, GroupsOutOfPlaceAreReportedAndSkipped)
{
    OptionsSpec spec = OptionsWriter::sample();
    const IffWriter screen = OptionsWriter::screen(spec.screens[0]);
    const IffWriter shot = OptionsWriter::shot(spec.shots[0]);
    // SCEN at the top level, ESTB nested inside OPTS, and INFO and SHOT under the unknown MARK
    // form are all out of place; each is printed once in file order and nothing is stored.
    const Bytes file = IffWriter()
                           .form("SCEN", screen)
                           .form("OPTS", IffWriter().form("ESTB", IffWriter().form("SHOT", shot)))
                           .form("MARK", IffWriter().chunk("INFO", Bytes{1}).form("SHOT", shot))
                           .take();
    HXOption o;
    OutputCapture capture;
    parse(o, file);
    capture.stop();
    EXPECT_EQ(capture.out(), "SCEN not handled\nESTB not handled\nINFO not handled\nSHOT not handled\n");
    EXPECT_TRUE(o.screens.empty());
    EXPECT_TRUE(o.shots.empty());

    HXOption top;
    parse(top, IffWriter().form("ESTB", IffWriter().form("SHOT", shot)).take());
    EXPECT_EQ(top.shots.count(12), 1u) << "the same ESTB at the top level is read";
}

TEST(HXOption, AnEmptyFileGivesNothing)
{
    HXOption o;
    // A null buffer with size 0 must be accepted and leave both maps empty.
    o.parse(nullptr, 0);
    EXPECT_TRUE(o.screens.empty());
    EXPECT_TRUE(o.shots.empty());
}

} // namespace

}  // namespace HXOption_test
