/*
 * Checks HXMission, which reads the chunks of an IFF MISN form into mission fields: header values,
 * areas, spots, numbers, messages, flags, cast, scripts, parts, team and scenes. Files come from
 * MissionWriter and the record helpers, and load builds the mission inside an OutputCapture, so
 * every captured output begins with the constructor's kCreate line followed by any parse messages.
 * Positions read back as (x, altitude, -y) from the file's x, y and altitude, and names are
 * upper-cased. The tests pin record sizes, which repeated chunks append or replace, and how short,
 * odd-sized or unknown data is zero-filled, dropped or reported.
 */
#include <gtest/gtest.h>

#include "formats/HXMission.h"
#include "support/ByteWriter.h"
#include "support/IffWriter.h"
#include "support/MissionWriter.h"
#include "support/OutputCapture.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace vftest;
using Bytes = std::vector<uint8_t>;

namespace {

// The constructor prints this once, so expected outputs are kCreate plus the parse's own messages.
const std::string kCreate = "CREATE MISSION\n";

// Creates and parses a mission; the output holds the constructor's line too.
std::unique_ptr<HXMission> load(const Bytes& file, std::string* output = nullptr)
{
    // The capture opens before the mission is made, so the constructor's line lands in *output as
    // well.
    OutputCapture cap;
    auto m = std::make_unique<HXMission>();
    m->parse(file.data(), file.size());
    if (output) *output = cap.out();
    return m;
}

std::unique_ptr<HXMission> loadChunk(const std::string& tag, const Bytes& data, std::string* output = nullptr)
{
    return load(MissionWriter().chunk(tag, data).build(), output);
}

std::vector<MissionScriptWord> words(const MissionScript& s)
{
    return s.words;
}

} // namespace

TEST(HXMission, ConstructorAnnouncesTheMission)
{
    OutputCapture cap;
    const HXMission m;
    cap.stop();
    EXPECT_EQ(cap.out(), kCreate);
    EXPECT_TRUE(m.areas.empty());
    EXPECT_TRUE(m.flags.empty());
    EXPECT_TRUE(m.scenes.empty());
    EXPECT_EQ(m.name, "");
    EXPECT_EQ(m.worldFile, "");
}

TEST(HXMission, WholeMissionReadsBack)
{
    // Record fields in order: kind, name, x, y, altitude, extent, second extent, extra bytes, and
    // a last value.
    MissionAreaRecord base{'S', "home base", 1000, 2000, 30, 5000, 0, {9}, 0};
    MissionAreaRecord canyon{'C', "Canyon", -70000, 8388607, -5, 20000, 30000, {1, 2, 3}, 0xAA};
    MissionAreaRecord border{'B', "BORDER", 0, -8388608, 100, 40000, 50000, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 0};
    MissionSpotRecord spot{1, 0x11, -100, 200, -300, 0x22};
    MissionPartRecord player;
    player.castWord = 0x0100;
    player.objectName = "f16";
    player.secondName = "f16dest";
    player.loadoutName = "ldout1";
    player.areaIndex = 0;
    player.byte1 = 4;
    player.positionMode = 1;
    player.x = 500;
    player.y = -600;
    player.altitude = 1500;
    player.byte2 = 6;
    player.heading = 270;
    player.parameters = {0, 1, 255, 3, 4, 5, 6, 0xF6, 0xFF, 0x10, 0x00};
    player.programs = {0x0100, 0xFF02, 255, 3};
    MissionSceneRecord scene;
    scene.sceneByte = 1;
    scene.areaIndex = 2;
    scene.programs = {0, 0xFFFF, 1};
    scene.flag = 1;
    scene.bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    scene.parts = {0x0100, 2};

    MissionWriter w;
    w.version(3).info("test mission").tune(4).name("m1").world("wrld01").areas({base, canyon, border});
    w.spots({spot}).numbers({9, 8, 7}).messages({"Hello", "", "Bye"}).flags({1, 0x0102, 0xFF});
    w.cast({"player", "TEAM0", "VANTBASE"}).programs({{{1, 5}, {2, 0}}, {}, {{0, 7}}}).parts({player});
    w.team({0, -1, 300}).scenes({scene}).chunk("LOAD", {1, 2}).chunk("CACH", {3});

    std::string out;
    const auto m = load(w.build(), &out);
    EXPECT_EQ(out, kCreate);
    EXPECT_EQ(m->version, 3);
    EXPECT_EQ(m->infoText, "test mission");
    EXPECT_EQ(m->tune, 4);
    EXPECT_EQ(m->name, "M1");
    EXPECT_EQ(m->worldFile, "wrld01");

    ASSERT_EQ(m->areas.size(), 3u);
    const MissionAreaDef& a0 = *m->areas[0];
    EXPECT_EQ(a0.id, 1);
    EXPECT_EQ(a0.kind, 'S');
    EXPECT_EQ(a0.name, "HOME BASE");
    // File x 1000, y 2000, altitude 30 give (1000, 30, -2000): altitude moves to the middle and y
    // is negated.
    EXPECT_EQ(a0.position, Vector3(1000.0f, 30.0f, -2000.0f));
    EXPECT_EQ(a0.extent, 5000u);
    // Written with second extent 0 yet read as 5000: an 'S' area's secondExtent repeats its
    // extent.
    EXPECT_EQ(a0.secondExtent, 5000u);
    EXPECT_EQ(a0.extraBytes, (Bytes{9}));
    const MissionAreaDef& a1 = *m->areas[1];
    EXPECT_EQ(a1.id, 2);
    EXPECT_EQ(a1.kind, 'C');
    EXPECT_EQ(a1.name, "CANYON");
    EXPECT_EQ(a1.position, Vector3(-70000.0f, -5.0f, -8388607.0f));
    EXPECT_EQ(a1.extent, 20000u);
    EXPECT_EQ(a1.secondExtent, 30000u);
    EXPECT_EQ(a1.extraBytes, (Bytes{1, 2, 3}));
    const MissionAreaDef& a2 = *m->areas[2];
    EXPECT_EQ(a2.id, 3);
    EXPECT_EQ(a2.kind, 'B');
    // y -8388608 is negated to 8388608, which a float holds exactly.
    EXPECT_EQ(a2.position, Vector3(0.0f, 100.0f, 8388608.0f));
    EXPECT_EQ(a2.secondExtent, 50000u);
    EXPECT_EQ(a2.extraBytes, (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));

    ASSERT_EQ(m->spots.size(), 1u);
    EXPECT_EQ(m->spots[0]->index, 0);
    EXPECT_EQ(m->spots[0]->areaIndex, 1);
    EXPECT_EQ(m->spots[0]->spotByte1, 0x11);
    // Spot x -100, y 200, altitude -300 give (-100, -300, -200).
    EXPECT_EQ(m->spots[0]->position, Vector3(-100.0f, -300.0f, -200.0f));
    EXPECT_EQ(m->spots[0]->relativePosition, Vector3());
    EXPECT_EQ(m->spots[0]->spotByte2, 0x22);

    EXPECT_EQ(m->numbers, (Bytes{9, 8, 7}));
    EXPECT_EQ(m->messages, (std::vector<std::string>{"Hello", "", "Bye"}));
    // Three written flags read back as four: a leading 0, then the low bytes of 1, 0x0102 and
    // 0xFF.
    EXPECT_EQ(m->flags, (std::vector<int16_t>{0, 1, 2, 255}));

    ASSERT_EQ(m->cast.size(), 3u);
    EXPECT_EQ(m->cast[0]->name, "PLAYER");
    EXPECT_EQ(m->cast[1]->name, "TEAM0");
    EXPECT_EQ(m->cast[2]->name, "VANTBASE");

    ASSERT_EQ(m->scripts.size(), 3u);
    EXPECT_EQ(words(*m->scripts[0]), (std::vector<MissionScriptWord>{{1, 5}, {2, 0}}));
    EXPECT_TRUE(m->scripts[1]->words.empty());
    EXPECT_EQ(words(*m->scripts[2]), (std::vector<MissionScriptWord>{{0, 7}}));

    ASSERT_EQ(m->parts.size(), 1u);
    const MissionPart& p = *m->parts[0];
    EXPECT_EQ(p.castIndex, 0);
    EXPECT_EQ(p.objectName, "F16");
    EXPECT_EQ(p.secondName, "F16DEST");
    EXPECT_EQ(p.loadoutName, "LDOUT1");
    EXPECT_EQ(p.areaIndex, 0);
    EXPECT_EQ(p.partByte1, 4);
    EXPECT_EQ(p.positionMode, 1);
    // y -600 is negated to 600.
    EXPECT_EQ(p.position, Vector3(500.0f, 1500.0f, 600.0f));
    EXPECT_EQ(p.partByte2, 6);
    EXPECT_EQ(p.heading, 270);
    EXPECT_EQ(p.roll, 0);
    EXPECT_EQ(p.pitch, 0);
    EXPECT_EQ(p.parameters, (Bytes{0, 1, 255, 3, 4, 5, 6, 0xF6, 0xFF, 0x10, 0x00}));
    // Each program word keeps only its low byte: 0x0100 gives 0 and 0xFF02 gives 2.
    EXPECT_EQ(p.programWords, (Bytes{0, 2, 255, 3}));
    EXPECT_EQ(p.programs, (std::array<uint8_t, 4>{0, 2, 255, 3}));
    EXPECT_EQ(p.entity, nullptr);
    EXPECT_TRUE(p.alive);

    EXPECT_EQ(m->team, (std::vector<int16_t>{0, -1, 300}));

    ASSERT_EQ(m->scenes.size(), 1u);
    const MissionSceneDef& s = *m->scenes[0];
    EXPECT_EQ(s.sceneByte, 1);
    EXPECT_FALSE(s.activated);
    EXPECT_EQ(s.areaIndex, 2);
    EXPECT_EQ(s.programWords, (std::vector<uint16_t>{0, 0xFFFF, 1}));
    EXPECT_EQ(s.activationProgram, 0);
    // The three program words are read as signed values in the order activation, B, A, so 0xFFFF
    // gives updateProgramB -1.
    EXPECT_EQ(s.updateProgramB, -1);
    EXPECT_EQ(s.updateProgramA, 1);
    EXPECT_TRUE(s.sceneFlag);
    EXPECT_EQ(s.sceneBytes, (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    // Part words 0x0100 and 2 keep their low bytes, 0 and 2.
    EXPECT_EQ(s.partList, (Bytes{0, 2}));
}

TEST(HXMission, AreaRecords)
{
    // An 'X' record: the message, two bytes consumed and counted; reading
    // goes on from the byte after them.
    const Bytes good = missionAreaRecord({'S', "lake", 1, 2, 3, 400, 0, {5}, 0});
    // A record's size depends on its kind: 49 bytes for 'S', 53 for 'C', 65 for 'B'.
    EXPECT_EQ(good.size(), 49u);
    EXPECT_EQ(missionAreaRecord({'C', "c", 0, 0, 0, 0, 0, {}, 0}).size(), 53u);
    EXPECT_EQ(missionAreaRecord({'B', "b", 0, 0, 0, 0, 0, {}, 0}).size(), 65u);
    Bytes chunk{'X', 0x55};
    chunk.insert(chunk.end(), good.begin(), good.end());
    chunk.push_back('Q');
    chunk.push_back('S');  // a second bad record: 'Q' takes the 'S' with it
    std::string out;
    const auto m = loadChunk("AREA", chunk, &out);
    // One message per bad record: 'X' with 0x55, then 'Q' with the 'S' after it.
    EXPECT_EQ(out, kCreate + "ERROR IN PARSING AREA\nERROR IN PARSING AREA\n");
    ASSERT_EQ(m->areas.size(), 1u);
    // The bad 'X' record used id 1, so the good record that follows is 2.
    EXPECT_EQ(m->areas[0]->id, 2);
    EXPECT_EQ(m->areas[0]->name, "LAKE");
    EXPECT_EQ(m->areas[0]->secondExtent, 400u);

    // Every AREA chunk numbers its records from 1.
    const auto twice = load(MissionWriter().areas({{'S', "a", 0, 0, 0, 1, 0, {}, 0}}).areas({{'C', "b", 0, 0, 0, 2, 3, {}, 0}}).build());
    ASSERT_EQ(twice->areas.size(), 2u);
    EXPECT_EQ(twice->areas[0]->id, 1);
    // Each AREA chunk restarts its ids, so both areas are 1.
    EXPECT_EQ(twice->areas[1]->id, 1);
    EXPECT_EQ(twice->areas[1]->name, "B");
}

TEST(HXMission, AreaNameStopsAtItsNul)
{
    // 33 characters without a NUL, then a name with bytes after its NUL.
    const std::string full(33, 'q');
    // 33 'q's fill the name field with no NUL, and all 33 are kept.
    Bytes chunk = missionAreaRecord({'S', full, 0, 0, 0, 0, 0, {}, 0});
    Bytes second = missionAreaRecord({'S', "ab", 0, 0, 0, 0, 0, {}, 0});
    // Offset 5 lies past "ab" and its NUL inside the name field; the name still ends at the NUL.
    second[5] = 'z';  // after the NUL at offset 3
    chunk.insert(chunk.end(), second.begin(), second.end());
    const auto m = loadChunk("AREA", chunk);
    ASSERT_EQ(m->areas.size(), 2u);
    EXPECT_EQ(m->areas[0]->name, std::string(33, 'Q'));
    EXPECT_EQ(m->areas[1]->name, "AB");
}

TEST(HXMission, CutShortAreaIsKeptWithZeros)
{
    // A 'C' record cut after its x: y, altitude, the extents and the extras are 0.
    Bytes chunk = missionAreaRecord({'C', "cut", 77, 88, 99, 1000, 2000, {1, 2, 3}, 0});
    // Keeps 40 bytes: the record is still added, every field past the cut reads 0, and each failed
    // read prints the stream's message.
    chunk.resize(1 + 33 + 4 + 2);
    std::string out;
    const auto m = loadChunk("AREA", chunk, &out);
    ASSERT_EQ(m->areas.size(), 1u);
    const MissionAreaDef& a = *m->areas[0];
    EXPECT_EQ(a.name, "CUT");
    // z is the negated y, which is 0 here.
    EXPECT_EQ(a.position, Vector3(77.0f, 0.0f, -0.0f));
    EXPECT_EQ(a.extent, 0u);
    EXPECT_EQ(a.secondExtent, 0u);
    EXPECT_EQ(a.extraBytes, (Bytes{0, 0, 0}));
    EXPECT_NE(out.find("ByteStream: Attempt to read int24 past end of stream"), std::string::npos);
    EXPECT_NE(out.find("ByteStream: Attempt to read ushort past end of stream"), std::string::npos);
}

TEST(HXMission, SpotAndCastRecords)
{
    // 30 bytes: two spots, the last two bytes ignored.
    Bytes spots = missionSpotRecord({0xFFFF, 1, 8388607, -8388608, -32768, 2});
    const Bytes second = missionSpotRecord({3, 4, -1, 1, 32767, 5});
    spots.insert(spots.end(), second.begin(), second.end());
    spots.push_back(9);
    spots.push_back(9);
    std::string out;
    // CAST bytes: "PLAYER", two NULs and 0x7F, then "wingman1", a NUL and 1, 19 bytes in all;
    // names end at their first NUL.
    const auto m = load(MissionWriter().chunk("SPOT", spots).chunk("CAST", ByteWriter().str("PLAYER").u8(0).u8(0).u8(0x7F).str("wingman1").u8(0).u8(1).take()).build(), &out);
    EXPECT_EQ(out, kCreate);
    ASSERT_EQ(m->spots.size(), 2u);
    // areaIndex keeps all 16 bits of 0xFFFF.
    EXPECT_EQ(m->spots[0]->areaIndex, 0xFFFF);
    // x 8388607, y -8388608, altitude -32768 give (8388607, -32768, 8388608).
    EXPECT_EQ(m->spots[0]->position, Vector3(8388607.0f, -32768.0f, 8388608.0f));
    EXPECT_EQ(m->spots[1]->index, 1);
    EXPECT_EQ(m->spots[1]->areaIndex, 3);
    EXPECT_EQ(m->spots[1]->position, Vector3(-1.0f, 32767.0f, -1.0f));
    EXPECT_EQ(m->spots[1]->spotByte2, 5);

    // "PLAYER", two NULs and a pad byte: six characters; a 19-byte chunk has two records.
    ASSERT_EQ(m->cast.size(), 2u);
    EXPECT_EQ(m->cast[0]->name, "PLAYER");
    EXPECT_EQ(m->cast[0]->name.size(), 6u);
    EXPECT_EQ(m->cast[1]->name, "WINGMAN1");
}

TEST(HXMission, PartRecords)
{
    MissionPartRecord r;
    // castIndex is taken from the low byte, 02.
    r.castWord = 0x0102;  // bytes 02 01
    r.objectName = "sam";
    r.programs = {0x1234, 0x00FF, 0xFFFF, 0x0107};
    Bytes chunk = missionPartRecord(r);
    // A part record is 62 bytes.
    ASSERT_EQ(chunk.size(), 62u);
    // The added 61 zero bytes are one short of a record, so no second part is made.
    chunk.resize(62 + 61);  // a second record one byte short: ignored
    const auto m = loadChunk("PART", chunk);
    ASSERT_EQ(m->parts.size(), 1u);
    EXPECT_EQ(m->parts[0]->castIndex, 2);
    EXPECT_EQ(m->parts[0]->objectName, "SAM");
    EXPECT_EQ(m->parts[0]->secondName, "");
    EXPECT_EQ(m->parts[0]->areaIndex, 255);
    // Low bytes only: 0x1234 gives 0x34, 0x00FF and 0xFFFF give 0xFF, 0x0107 gives 0x07.
    EXPECT_EQ(m->parts[0]->programWords, (Bytes{0x34, 0xFF, 0xFF, 0x07}));
    EXPECT_EQ(m->parts[0]->programs, (std::array<uint8_t, 4>{0x34, 0xFF, 0xFF, 0x07}));

    // A part made by the mission loader starts with these defaults.
    const MissionPart made;
    EXPECT_EQ(made.programs, (std::array<uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_TRUE(made.alive);
    EXPECT_EQ(made.entity, nullptr);
}

TEST(HXMission, SceneChunks)
{
    MissionSceneRecord plain;
    plain.programs = {0xFFFF, 4, 5};
    Bytes odd = missionSceneBody(plain);
    // A scene body with no part list is 24 bytes.
    ASSERT_EQ(odd.size(), 24u);
    odd.push_back(7);  // a lone byte: the low byte of one more part position
    Bytes cut = missionSceneBody(plain);
    cut.resize(8);     // cut inside the third program number

    std::string out;
    const auto m = load(MissionWriter()
                            .scenes({plain})
                            .chunk("SCNE", Bytes{1})  // outside FORM PLAY: not handled here
                            .build(),
                        &out);
    // MissionWriter's scenes are read, while the SCNE chunk placed directly in the mission form is
    // reported.
    EXPECT_EQ(out, kCreate + "SCNE not handled\n");
    ASSERT_EQ(m->scenes.size(), 1u);
    EXPECT_TRUE(m->scenes[0]->partList.empty());
    // Program words 0xFFFF, 4, 5 read as -1, 4, 5.
    EXPECT_EQ(m->scenes[0]->activationProgram, -1);
    EXPECT_EQ(m->scenes[0]->updateProgramB, 4);
    EXPECT_EQ(m->scenes[0]->updateProgramA, 5);
    EXPECT_EQ(m->scenes[0]->areaIndex, -1);

    IffWriter play;
    play.chunk("SCNE", odd).chunk("SCNE", cut);
    const auto more = load(IffWriter().form("MISN", IffWriter().form("PLAY", play)).take(), &out);
    ASSERT_EQ(more->scenes.size(), 2u);
    // The lone byte 7 after the body still makes one part, from its low byte.
    EXPECT_EQ(more->scenes[0]->partList, (Bytes{7}));
    const MissionSceneDef& c = *more->scenes[1];
    EXPECT_EQ(c.updateProgramB, 4);
    // The cut body lost the third program word, which reads 0, as do the flag and all 14 scene
    // bytes; the failed ushort read is reported.
    EXPECT_EQ(c.updateProgramA, 0);
    EXPECT_EQ(c.programWords, (std::vector<uint16_t>{0xFFFF, 4, 0}));
    EXPECT_FALSE(c.sceneFlag);
    EXPECT_EQ(c.sceneBytes, Bytes(14, 0));
    EXPECT_NE(out.find("ByteStream: Attempt to read ushort past end of stream (8 >= 8)"), std::string::npos);

    // A set byte 9 does not make the scene activated.
    MissionSceneRecord flagged;
    // A flag of 0x80 sets sceneFlag, yet activated stays false after parsing.
    flagged.flag = 0x80;
    const auto f = load(MissionWriter().scenes({flagged}).build());
    ASSERT_EQ(f->scenes.size(), 1u);
    EXPECT_TRUE(f->scenes[0]->sceneFlag);
    EXPECT_FALSE(f->scenes[0]->activated);
}

TEST(HXMission, FlagChunks)
{
    struct Case {
        const char* what;
        Bytes chunk;
        std::vector<int16_t> flags;
    };
    // The first word of each chunk becomes flag 0 whatever it holds, and every later word adds its
    // low byte as an unsigned value; one or two bytes give just the 0, and a final odd byte is
    // dropped.
    const std::vector<Case> cases = {
        {"six bytes", {0, 0, 7, 0, 9, 0}, {0, 7, 9}},
        {"word 0 is not a flag", {0x34, 0x12, 1, 0}, {0, 1}},
        {"high bytes skipped, low bytes unsigned", {0, 0, 0xFF, 0x7F, 0x80, 0xFF}, {0, 255, 128}},
        {"one byte", {5}, {0}},
        {"two bytes", {5, 6}, {0}},
        {"a final lone byte is ignored", {0, 0, 3, 0, 4}, {0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        const auto m = loadChunk("FLAG", c.chunk, &out);
        EXPECT_EQ(out, kCreate);
        EXPECT_EQ(m->flags, c.flags);
    }

    // An empty chunk empties the flags and gives 65,536 zeros.
    const auto m = load(MissionWriter().flags({1, 2}).chunk("FLAG", {}).build());
    ASSERT_EQ(m->flags.size(), 65536u);
    EXPECT_EQ(std::count(m->flags.begin(), m->flags.end(), 0), 65536);

    // Later chunks append.
    const auto two = load(MissionWriter().flags({1}).flags({2}).build());
    // Each chunk adds its own leading 0.
    EXPECT_EQ(two->flags, (std::vector<int16_t>{0, 1, 0, 2}));
}

TEST(HXMission, ProgramChunks)
{
    // 01 05 00 00 00 00 02 03: two scripts, the second empty; (2, 3) is dropped.
    const auto m = load(MissionWriter()
                            .chunk("PROG", {1, 5, 0, 0, 0, 0, 2, 3})
                            .chunk("PROG", {9, 9, 0, 0, 4})  // numbering goes on; the lone 4 is ignored
                            .build());
    ASSERT_EQ(m->scripts.size(), 3u);
    EXPECT_EQ(words(*m->scripts[0]), (std::vector<MissionScriptWord>{{1, 5}}));
    EXPECT_TRUE(m->scripts[1]->words.empty());
    EXPECT_EQ(words(*m->scripts[2]), (std::vector<MissionScriptWord>{{9, 9}}));

    // Without a (0, 0) pair nothing is added, and a lone byte is not a pair.
    const auto odd = loadChunk("PROG", {3, 4, 0});
    EXPECT_TRUE(odd->scripts.empty());
    const auto lone = loadChunk("PROG", {0});
    EXPECT_TRUE(lone->scripts.empty());
}

// PROG goes through the one virtual operation, so a mission subclass sees it.
TEST(HXMission, ProgramChunksGoThroughTheVirtualReader)
{
    struct Recording : HXMission {
        std::vector<size_t> sizes;
        // Records the size of each PROG chunk, then hands it to the base reader so scripts are
        // still built.
        void parseProg(const uint8_t* data, size_t size) override
        {
            sizes.push_back(size);
            HXMission::parseProg(data, size);
        }
    };
    const Bytes file = MissionWriter().programs({{{1, 2}}}).chunk("PROG", {}).build();
    OutputCapture cap;
    Recording r;
    r.parse(file.data(), file.size());
    // 4 bytes hold one pair and its (0, 0) end; the empty PROG still reaches parseProg with size 0
    // but adds no script.
    EXPECT_EQ(r.sizes, (std::vector<size_t>{4, 0}));
    EXPECT_EQ(r.scripts.size(), 1u);
}

TEST(HXMission, MessageChunks)
{
    const std::string long600(600, 'x');
    struct Case {
        const char* what;
        Bytes chunk;
        std::vector<std::string> messages;
    };
    // Messages are NUL-separated. A text longer than 511 characters keeps 511 and skips the rest
    // up to its NUL, so "next" still reads whole.
    const std::vector<Case> cases = {
        {"empties keep positions", ByteWriter().strz("a").u8(0).strz("c").take(), {"a", "", "c"}},
        {"last text without NUL ends at the chunk", ByteWriter().strz("a").str("tail").take(), {"a", "tail"}},
        {"a lone NUL is one empty text", {0}, {""}},
        {"at most 511 characters", ByteWriter().strz(long600).strz("next").take(), {std::string(511, 'x'), "next"}},
        {"511 fit", ByteWriter().strz(std::string(511, 'y')).take(), {std::string(511, 'y')}},
        {"an unterminated long text", ByteWriter().str(long600).take(), {std::string(511, 'x')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto m = loadChunk("MSGS", c.chunk);
        EXPECT_EQ(m->messages, c.messages);
    }
    // An empty chunk gives no messages, while a lone NUL gives one empty text.
    EXPECT_TRUE(loadChunk("MSGS", {})->messages.empty());
}

TEST(HXMission, HeaderChunks)
{
    // NAME keeps its bytes, NUL included, and upper-cases all of it.
    const auto named = load(MissionWriter().chunk("NAME", {'m', '1', 0}).build());
    // Length 3: the NUL stays part of the name.
    EXPECT_EQ(named->name, std::string("M1\0", 3));
    const auto twice = load(MissionWriter().name("ab").name("cd").build());
    // NAME chunks append to the name rather than replace it.
    EXPECT_EQ(twice->name, "ABCD");

    // INFO drops its NULs and replaces; an empty INFO changes nothing.
    const auto info = load(MissionWriter().info("first").chunk("INFO", {'a', 0, 'b', 0}).chunk("INFO", {}).build());
    EXPECT_EQ(info->infoText, "ab");

    // VERS, TUNE and FILE replace their value.
    const auto replaced = load(MissionWriter().version(1).version(0x0203).tune(1).tune(9).world("one").world("two").build());
    EXPECT_EQ(replaced->version, 0x0203);
    EXPECT_EQ(replaced->tune, 9);
    EXPECT_EQ(replaced->worldFile, "two");

    // FILE ends at its NUL or at the chunk's end.
    IffWriter world;
    world.form("WRLD", IffWriter().chunk("FILE", std::string("desert")));
    EXPECT_EQ(load(IffWriter().form("MISN", world).take())->worldFile, "desert");

    // An empty VERS gives 0 with the stream's message.
    std::string out;
    const auto empty = load(MissionWriter().version(5).chunk("VERS", {}).build(), &out);
    EXPECT_EQ(empty->version, 0);
    // The "(1 >= 0)" message comes from the failed read of the empty VERS.
    EXPECT_EQ(out, kCreate + "ByteStream: Attempt to read ushort past end of stream (1 >= 0)\n");
}

TEST(HXMission, TeamAndNumbers)
{
    const auto m = load(MissionWriter().chunk("TEAM", {1, 0, 2}).chunk("NUMS", {}).numbers({1}).numbers({2, 3}).build());
    // The final odd TEAM byte is dropped. An empty NUMS adds nothing, and later NUMS chunks append
    // their bytes.
    EXPECT_EQ(m->team, (std::vector<int16_t>{1, 0}));
    EXPECT_EQ(m->numbers, (Bytes{1, 2, 3}));
}

TEST(HXMission, UnknownTagsAreReportedIgnoredOnesAreNot)
{
    std::string out;
    // LOAD and CACH are skipped without a message, and ZZZZ is reported; parsing goes on, so the
    // TUNE after them is still read.
    const auto m = load(MissionWriter().chunk("LOAD", {1}).chunk("CACH", {}).chunk("ZZZZ", {1, 2}).tune(3).build(), &out);
    EXPECT_EQ(out, kCreate + "ZZZZ not handled\n");
    EXPECT_EQ(m->tune, 3);

    // A top-level form other than MISN is reported by its tag and its chunks are not read, so tune
    // stays 0.
    const auto other = load(IffWriter().form("WRLD", IffWriter().chunk("TUNE", Bytes{3})).take(), &out);
    EXPECT_EQ(out, kCreate + "WRLD not handled\n");
    EXPECT_EQ(other->tune, 0);
}

// A file cut short inside its FORM is padded with zeros up to the size the
// FORM claims; a list chunk that claims megabytes then ends with the bytes
// the file holds, not with thousands of records made of the padding.
TEST(HXMission, CutShortFileListsOnlyTheRecordsItHolds)
{
    MissionPartRecord r;
    r.objectName = "sam";
    // Each chunk claims 16 MiB, and its FORM claims 64 bytes more, far beyond the bytes the file
    // holds.
    const uint32_t claimed = 16u << 20;
    struct Case {
        const char* what;
        std::string tag;
        Bytes body;
    };
    const std::vector<Case> cases = {
        {"parts", "PART", missionPartRecord(r)},
        {"messages", "MSGS", ByteWriter().strz("a").strz("b").take()},
        {"areas", "AREA", missionAreaRecord({'S', "north", 1, 2, 3, 100, 0, {7}, 0})},
        {"team", "TEAM", ByteWriter().u8(5).u8(0).u8(6).u8(0).take()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = IffWriter()
                               .form("MISN", IffWriter().chunk(c.tag, c.body, IffWriter::Options::sized(claimed)).take(),
                                     IffWriter::Options::sized(claimed + 64))
                               .take();
        const auto m = load(file);
        if (c.tag == "PART") {
            ASSERT_EQ(m->parts.size(), 1u);
            EXPECT_EQ(m->parts[0]->objectName, "SAM");
        } else if (c.tag == "MSGS") {
            EXPECT_EQ(m->messages, (std::vector<std::string>{"a", "b"}));
        } else if (c.tag == "AREA") {
            ASSERT_EQ(m->areas.size(), 1u);
            EXPECT_EQ(m->areas[0]->name, "NORTH");
        } else {
            // TEAM bytes 5 0 6 0 read as two values, 5 and 6.
            EXPECT_EQ(m->team, (std::vector<int16_t>{5, 6}));
        }
    }
}
