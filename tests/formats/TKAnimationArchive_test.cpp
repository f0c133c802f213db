/*
 * Tests TKAnimationArchive, which reads an animation IFF file into a list of shots, each with
 * timing, an optional voice clip and lists of background, sprite, foreground, character and text
 * records. AnimShotWriter writes the files into the directory AnimationAssets provides, and the
 * reader opens that directory's shapes, palette and voice archives by path. readFile parses one
 * file with its output captured. The tests cover each record field, order, where shape sets and
 * palettes come from, archive opening, voice and face lookups, unopenable files, short chunks, and
 * which SHOT forms count.
 */
#include "formats/TKAnimationArchive.h"

#include "data/AssetManager.h"
#include "data/HXPalette.h"
#include "data/PakArchive.h"
#include "data/RLEShape.h"
#include "data/ShapeSet.h"
#include "formats/ConvAssetManager.h"
#include "support/AnimWriter.h"
#include "support/AnimationAssets.h"
#include "support/ByteWriter.h"
#include "support/IffWriter.h"
#include "support/GameRun.h"
#include "support/OutputCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace TKAnimationArchive_test {

using namespace vftest;

namespace {

using Shots = AnimationShotList;

// The result of one parse: the shots, parseFile's return value, and everything printed while it
// ran.
struct Read {
    Shots shots;
    bool result = false;
    std::string out;
};

// Writes the shots as TEST.IFF through the assets, then parses them with a fresh reader; the
// capture is stopped before its text is read.
Read readFile(const AnimationAssets& assets, const std::vector<AnimShotWriter>& shots)
{
    const std::string path = assets.writeAnim("TEST.IFF", animFile(shots));
    Read read;
    TKAnimationArchive reader;
    OutputCapture capture;
    read.result = reader.parseFile(path, read.shots);
    capture.stop();
    read.out = capture.out();
    return read;
}

// Values are picked so that a wrong width, sign or field order shows: negative coordinates, a
// palette entry of 256, and 0xFFFF as the sound tick.
TEST(TKAnimationArchive, EveryRecordKindKeepsEveryField)
{
    AnimationAssets assets;
    // Fields in order: shapes path, palette path, shapes entry, palette entry, frame, keep-palette
    // flag, then start, end and step as x and y pairs, matching the checks below.
    AnimLayerRecord background{AnimationAssets::shapesPath, AnimationAssets::palettesPath, 0, 256, 2, 1, -5, 7, -300, 12, -3, 2};
    // The foreground has an empty palette path and palette entry 0x1234, of which only 0x34 is
    // kept.
    AnimLayerRecord foreground{AnimationAssets::shapesPath, "", 2, 0x1234, 0, 0, 10, -20, 30, -40, 1, -1};
    // After the two paths come the shapes entry, an unread word, the palette entry, the
    // keep-palette flag, the six coordinates, the base frame, the loop flag, the first frame and
    // an unread short.
    AnimSpriteRecord sprite{AnimationAssets::shapesPath, AnimationAssets::palettesPath, 0, 0xBEEF, 1, 1,
                            -1, -2, 3, 4, -5, 6, 1, 1, -7, -8};
    // Name, text, x, y, four unread values, palette entry, the three parts and the talking flag.
    AnimCharacterRecord character{"NOBODY", "a text", -11, 22, {1, -2, 3, -4}, 5, 6, 7, 8, 1};
    // Midgame key, text index, font index, an unread short, x, y, two unread values and colour.
    AnimTextRecord text{"MG01", -1, 1, 0xCAFE, -100, 150, {9, -9}, 200};
    const Read read = readFile(assets, {AnimShotWriter()
                                            .timing(-42, 7, 0xFFFF)
                                            .sound(AnimationAssets::voicePath, 0)
                                            .backgrounds({background})
                                            .sprites({sprite})
                                            .foregrounds({foreground})
                                            .characters({character})
                                            .texts({text})});
    ASSERT_TRUE(read.result);
    ASSERT_EQ(read.shots.size(), 1u);
    const AnimationShot& shot = *read.shots[0];
    EXPECT_EQ(shot.duration, -42);
    EXPECT_EQ(shot.tune, 7u);
    EXPECT_EQ(shot.soundTick, 0xFFFFu);
    EXPECT_FALSE(shot.soundPlayed);
    ASSERT_NE(shot.soundArchive, nullptr);
    EXPECT_EQ(shot.soundEntry, 0u);
    ASSERT_TRUE(shot.soundClip.has_value());
    // The clip is not a separate buffer: its data pointer and size are those of entry 0 of the
    // voice archive.
    EXPECT_EQ(shot.soundClip->data, shot.soundArchive->getEntry(0)->data);
    EXPECT_EQ(shot.soundClip->size, shot.soundArchive->getEntry(0)->size);

    ASSERT_EQ(shot.backgrounds.size(), 1u);
    const AnimationLayer& b = *shot.backgrounds[0];
    EXPECT_EQ(b.shapesEntry, 0);
    EXPECT_EQ(b.paletteEntry, 0) << "only the low byte of 256 counts";
    EXPECT_EQ(b.frame, 2);
    EXPECT_TRUE(b.keepPalette);
    EXPECT_EQ((std::vector<int32_t>{b.startX, b.startY, b.endX, b.endY, b.stepX, b.stepY}),
              (std::vector<int32_t>{-5, 7, -300, 12, -3, 2}));
    // The current position starts out equal to the start position; the same holds for the sprite
    // below.
    EXPECT_EQ(b.currentX, -5);
    EXPECT_EQ(b.currentY, 7);
    ASSERT_NE(b.shapesArchive, nullptr);
    EXPECT_EQ(std::string(b.shapesArchive->getName()), AnimationAssets::shapesPath);
    ASSERT_NE(b.paletteArchive, nullptr);
    EXPECT_EQ(std::string(b.paletteArchive->getName()), AnimationAssets::palettesPath);
    ASSERT_NE(b.shapeSet, nullptr);
    // Entry 0 of the shapes archive is a nested PAK of four shapes, and a set read from a PAK
    // brings no palette.
    EXPECT_EQ(b.shapeSet->count(), 4u);
    EXPECT_EQ(b.palette, nullptr);

    ASSERT_EQ(shot.foregrounds.size(), 1u);
    const AnimationLayer& f = *shot.foregrounds[0];
    EXPECT_EQ(f.paletteEntry, 0x34);
    EXPECT_EQ(f.paletteArchive, nullptr) << "a palette path of length 0 is none";
    EXPECT_FALSE(f.keepPalette);
    EXPECT_EQ((std::vector<int32_t>{f.startX, f.startY, f.endX, f.endY, f.stepX, f.stepY}),
              (std::vector<int32_t>{10, -20, 30, -40, 1, -1}));
    ASSERT_NE(f.shapeSet, nullptr);
    EXPECT_EQ(f.shapeSet->count(), 1u);

    ASSERT_EQ(shot.sprites.size(), 1u);
    const AnimationSprite& s = *shot.sprites[0];
    EXPECT_EQ(s.shapesEntry, 0);
    EXPECT_EQ(s.unreadWord, 0xBEEF);
    EXPECT_EQ(s.paletteEntry, 1);
    EXPECT_TRUE(s.keepPalette);
    EXPECT_EQ((std::vector<int32_t>{s.startX, s.startY, s.endX, s.endY, s.stepX, s.stepY}),
              (std::vector<int32_t>{-1, -2, 3, 4, -5, 6}));
    EXPECT_EQ(s.currentX, -1);
    EXPECT_EQ(s.currentY, -2);
    EXPECT_EQ(s.baseFrame, 1);
    EXPECT_TRUE(s.loop);
    EXPECT_EQ(s.firstFrame, -7);
    EXPECT_EQ(s.unreadShort, -8);
    EXPECT_EQ(s.currentFrame, 1) << "a sprite read from a file stands at frame 1";

    ASSERT_EQ(shot.characters.size(), 1u);
    const AnimationCharacter& c = *shot.characters[0];
    EXPECT_EQ(c.name, "NOBODY");
    EXPECT_EQ(c.text, "a text");
    EXPECT_EQ(c.x, -11);
    EXPECT_EQ(c.y, 22);
    // unread is a fixed array, so it is copied into a vector to compare all four values at once.
    EXPECT_EQ((std::vector<int32_t>(std::begin(c.unread), std::end(c.unread))), (std::vector<int32_t>{1, -2, 3, -4}));
    EXPECT_EQ(c.paletteEntry, 5);
    EXPECT_EQ(c.partA, 6);
    EXPECT_EQ(c.partB, 7);
    EXPECT_EQ(c.partC, 8);
    EXPECT_TRUE(c.talking);

    ASSERT_EQ(shot.texts.size(), 1u);
    const AnimationText& t = *shot.texts[0];
    EXPECT_EQ(t.midgameKey, "MG01");
    EXPECT_EQ(t.textIndex, -1);
    EXPECT_EQ(t.fontIndex, 1);
    EXPECT_EQ(t.unreadShort, 0xCAFE);
    EXPECT_EQ(t.x, -100);
    EXPECT_EQ(t.y, 150);
    EXPECT_EQ(t.unread[0], 9);
    EXPECT_EQ(t.unread[1], -9);
    EXPECT_EQ(t.colour, 200);
}

TEST(TKAnimationArchive, ShotsAndGroupsKeepFileOrder)
{
    AnimationAssets assets;
    // Only startX differs between the three layers, taking the values 1, 2 and 3, so the order in
    // which they come back can be checked.
    AnimLayerRecord first{AnimationAssets::shapesPath, "", 0, 1, 0, 0, 1, 0, 0, 0, 0, 0};
    AnimLayerRecord second = first, third = first;
    second.startX = 2;
    third.startX = 3;
    // Shot 0 has no chunks. Shot 1 writes timing before and after two background groups, the
    // second written with the flag set. Shot 2 sets only a duration.
    const Read read = readFile(assets, {AnimShotWriter(),
                                        AnimShotWriter()
                                            .timing(5, 1, 2)
                                            .backgrounds({first, second})
                                            .backgrounds({third}, true)
                                            .timing(9, 3, 4),
                                        AnimShotWriter().timing(1)});
    ASSERT_EQ(read.shots.size(), 3u);
    // No SHTP: duration 0, no tune, sound at once.
    EXPECT_EQ(read.shots[0]->duration, 0);
    EXPECT_EQ(read.shots[0]->tune, 255u);
    EXPECT_EQ(read.shots[0]->soundTick, 0u);
    EXPECT_FALSE(read.shots[0]->soundClip.has_value());
    // A later SHTP overwrites an earlier one.
    EXPECT_EQ(read.shots[1]->duration, 9);
    EXPECT_EQ(read.shots[1]->tune, 3u);
    EXPECT_EQ(read.shots[1]->soundTick, 4u);
    // Two groups, one a FORM and one a plain chunk, give one list in file order.
    ASSERT_EQ(read.shots[1]->backgrounds.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(read.shots[1]->backgrounds[static_cast<size_t>(i)]->startX, i + 1);
    EXPECT_EQ(read.shots[2]->duration, 1);
}

TEST(TKAnimationArchive, ShapeSetsComeFromANestedPakOrElseAShapeList)
{
    AnimationAssets assets;
    const std::string shapes = AnimationAssets::shapesPath;
    // Entry 0 is a PAK and entry 1 a shape list carrying a palette. Entry 4 lies past the
    // archive's four entries, so the archive still opens but no set is made. An unknown path gives
    // neither an archive nor a set.
    const struct {
        const char* what;
        std::string path;
        uint16_t entry;
        bool archive;
        bool set;
        size_t count;
        bool palette;
    } cases[] = {
        {"a PAK of four shapes", shapes, 0, true, true, 4, false},
        // A blank, the two shapes, and a blank after the palette.
        {"a shape list with its palette", shapes, 1, true, true, 4, true},
        {"an entry past the archive's end", shapes, 4, true, false, 0, false},
        {"a path the asset manager does not know", "..\\..\\DATA\\MIDGAMES\\NONE.PAK", 0, false, false, 0, false},
    };
    for (const auto& c : cases) {
        // The same path and entry go to a layer and to a sprite, which must resolve them alike.
        AnimLayerRecord layer{c.path, "", c.entry, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        AnimSpriteRecord sprite;
        sprite.shapesPath = c.path;
        sprite.shapesEntry = c.entry;
        const Read read = readFile(assets, {AnimShotWriter().backgrounds({layer}).sprites({sprite})});
        ASSERT_EQ(read.shots.size(), 1u) << c.what;
        // at() rather than [], so a missing record fails the test instead of reading past the
        // list.
        const AnimationLayer& l = *read.shots[0]->backgrounds.at(0);
        const AnimationSprite& s = *read.shots[0]->sprites.at(0);
        EXPECT_EQ(l.shapesArchive != nullptr, c.archive) << c.what;
        EXPECT_EQ(s.shapesArchive != nullptr, c.archive) << c.what;
        ASSERT_EQ(l.shapeSet != nullptr, c.set) << c.what;
        ASSERT_EQ(s.shapeSet != nullptr, c.set) << c.what;
        // Count and palette are only checked when a set was made.
        if (!c.set) continue;
        EXPECT_EQ(l.shapeSet->count(), c.count) << c.what;
        EXPECT_EQ(l.palette != nullptr, c.palette) << c.what;
        EXPECT_EQ(s.palette != nullptr, c.palette) << c.what;
        if (c.palette) {
            // A shape list's palette is the set's first palette itself, not a separate one.
            EXPECT_EQ(l.palette, l.shapeSet->palettes[0]);
        }
    }
}

TEST(TKAnimationArchive, EveryPathOpensAnArchiveOfItsOwn)
{
    AnimationAssets assets;
    TKAnimationArchive reader;
    // Two loads of one path give two separate archives, both recorded in openedArchives in load
    // order; the failed path returns null and is not recorded, hence 2 entries.
    const auto first = reader.loadPak(AnimationAssets::shapesPath);
    const auto second = reader.loadPak(AnimationAssets::shapesPath);
    const auto none = reader.loadPak("..\\..\\DATA\\MIDGAMES\\NONE.PAK");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(first->getNumEntries(), 4u);
    ASSERT_EQ(reader.openedArchives().size(), 2u);
    EXPECT_EQ(reader.openedArchives()[0].first, AnimationAssets::shapesPath);
    EXPECT_EQ(reader.openedArchives()[1].second, second.get());
}

TEST(TKAnimationArchive, AMissingVoiceArchiveOrEntryLeavesTheShotSilent)
{
    AnimationAssets assets;
    // Shot 0 names the real voice archive but entry 1, which gives no clip while the archive stays
    // attached; shot 1 names an archive that cannot be found, so both the archive and the clip
    // stay empty.
    const Read read = readFile(assets, {AnimShotWriter().sound(AnimationAssets::voicePath, 1),
                                        AnimShotWriter().sound("..\\..\\DATA\\MIDGAMES\\NONE.PAK", 0)});
    ASSERT_EQ(read.shots.size(), 2u);
    EXPECT_NE(read.shots[0]->soundArchive, nullptr);
    EXPECT_EQ(read.shots[0]->soundEntry, 1u);
    EXPECT_FALSE(read.shots[0]->soundClip.has_value());
    EXPECT_EQ(read.shots[1]->soundArchive, nullptr);
    EXPECT_FALSE(read.shots[1]->soundClip.has_value());
}

TEST(TKAnimationArchive, ACharacterTheConversationAssetsDoNotKnowGetsTheDummyFace)
{
    AnimationAssets assets;
    AnimCharacterRecord character;
    character.name = "STRANGER";
    // Two records with the same unknown name must share one dummy face, and the warning must be
    // printed only once.
    const Read read = readFile(assets, {AnimShotWriter().characters({character, character})});
    ASSERT_EQ(read.shots.size(), 1u);
    ASSERT_EQ(read.shots[0]->characters.size(), 2u);
    const ShapeSet* face = read.shots[0]->characters[0]->face;
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->count(), 1u);
    EXPECT_EQ(read.shots[0]->characters[1]->face, face) << "the same dummy answers the same name";
    EXPECT_EQ(countOf(read.out, "ConvAssetManager: Cannot find npc 'STRANGER', returning dummy npc instead.\n"), 1u)
        << read.out;
}

TEST(TKAnimationArchive, ACharacterTheConversationAssetsKnowGetsItsFace)
{
    AnimationAssets assets;
    ShapeSet knownShapes;
    ConvFace known{"PILOT", &knownShapes};
    // faces belongs to the shared ConvAssetManager instance, so the entry is erased at the end,
    // keeping later tests from finding this stack-held face.
    ConvAssetManager::instance()->faces["PILOT"] = &known;
    AnimCharacterRecord character;
    character.name = "PILOT";
    const Read read = readFile(assets, {AnimShotWriter().characters({character})});
    ASSERT_EQ(read.shots.size(), 1u);
    // The face is the registered set itself, compared by address.
    EXPECT_EQ(read.shots[0]->characters.at(0)->face, &knownShapes);
    EXPECT_EQ(read.out.find("Cannot find npc"), std::string::npos) << read.out;
    ConvAssetManager::instance()->faces.erase("PILOT");
}

TEST(TKAnimationArchive, AFileThatCannotBeOpenedAddsNothing)
{
    AnimationAssets assets;
    Shots shots;
    TKAnimationArchive reader;
    OutputCapture capture;
    // parseFile returns false, leaves the list empty and prints the IFF reader's failure to open
    // the file.
    EXPECT_FALSE(reader.parseFile((assets.dir / "MISSING.IFF").string(), shots));
    capture.stop();
    EXPECT_TRUE(shots.empty());
    EXPECT_NE(capture.out().find("IFF SAX:Unable to open IFF archive: '"), std::string::npos) << capture.out();
}

TEST(TKAnimationArchive, AnAnimationWithoutShotsIsAnEmptyList)
{
    AnimationAssets assets;
    // A file with no shots still parses successfully and gives an empty list.
    const Read read = readFile(assets, {});
    EXPECT_TRUE(read.result);
    EXPECT_TRUE(read.shots.empty());
}

TEST(TKAnimationArchive, ShortChunksReadZerosAndPathsTakeTheBytesLeft)
{
    AnimationAssets assets;
    // A path announcing 60 bytes in a chunk that holds 10 of them; nothing after it.
    const std::vector<uint8_t> cutPath = ByteWriter().u16le(60).str("..\\..\\DATA").take();
    // A text record cut after its key and one byte: textIndex reads 1 from that byte, and the
    // fields after it read 0.
    const std::vector<uint8_t> cutText = ByteWriter().u16le(4).str("MG01").u8(1).take();
    // A 4-byte SHTP holds only the duration, and the rest of it is missing; JUNK is a chunk the
    // reader does not handle.
    const Read read = readFile(assets, {AnimShotWriter()
                                            .chunk("SHTP", ByteWriter().i32le(3).take())
                                            .chunk("BGND", IffWriter().chunk("BKGD", cutPath).take())
                                            .chunk("TEXT", IffWriter().chunk("TEXE", cutText).take())
                                            .chunk("JUNK", {1, 2})});
    ASSERT_EQ(read.shots.size(), 1u);
    const AnimationShot& shot = *read.shots[0];
    EXPECT_EQ(shot.duration, 3);
    EXPECT_EQ(shot.tune, 0u) << "a missing tune byte reads as 0";
    ASSERT_EQ(shot.backgrounds.size(), 1u);
    // The path takes the 10 bytes left in the chunk, which name no archive, so there is neither an
    // archive nor a set; startX reads 0 because the chunk has ended.
    EXPECT_EQ(shot.backgrounds[0]->shapesArchive, nullptr);
    EXPECT_EQ(shot.backgrounds[0]->shapeSet, nullptr);
    EXPECT_EQ(shot.backgrounds[0]->startX, 0);
    ASSERT_EQ(shot.texts.size(), 1u);
    EXPECT_EQ(shot.texts[0]->midgameKey, "MG01");
    EXPECT_EQ(shot.texts[0]->textIndex, 1);
    EXPECT_EQ(shot.texts[0]->fontIndex, 0);
    EXPECT_EQ(shot.texts[0]->colour, 0);
    // Reads past a chunk's end are reported, and the unhandled chunk is named.
    EXPECT_NE(read.out.find("ByteStream: Attempt to read"), std::string::npos) << read.out;
    EXPECT_NE(read.out.find("JUNK not handled"), std::string::npos) << read.out;
}

TEST(TKAnimationArchive, OnlyShotsInsideTheAnimationFormAreRead)
{
    AnimationAssets assets;
    const std::vector<uint8_t> shot = AnimShotWriter().timing(4).body().data();
    // A SHOT form before ANIM, and inside ANIM a SHOT form, a MISC form and a bare SHTP chunk.
    // Only the SHOT inside ANIM becomes a shot, with duration 4, and MISC is reported as
    // unhandled.
    const std::vector<uint8_t> file = IffWriter()
                                          .form("SHOT", shot)
                                          .form("ANIM", IffWriter().form("SHOT", shot).form("MISC", shot).chunk("SHTP", encodeTiming(1, 1, 1)))
                                          .take();
    const std::string path = assets.writeAnim("STRAY.IFF", file);
    Shots shots;
    TKAnimationArchive reader;
    OutputCapture capture;
    EXPECT_TRUE(reader.parseFile(path, shots));
    capture.stop();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->duration, 4);
    EXPECT_NE(capture.out().find("MISC not handled"), std::string::npos) << capture.out();
}

} // namespace

}  // namespace TKAnimationArchive_test
