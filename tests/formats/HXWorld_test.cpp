/*
 * Builds world files in memory with the support writers, parses them with HXWorld and checks what
 * reads back: the area name, the start camera, the camera records and the camera programs.
 * Expected values follow the same fixed-point rules the reader applies; these are worked out in
 * the helpers and in the expected instruction table. The tests cover every camera kind and opcode,
 * names with and without terminators, records and files cut short, unknown chunks, missing parts
 * and a second parse into the same world. Output printed during a parse is captured and returned,
 * so tests can require silence or look for a given message.
 */
#include <gtest/gtest.h>

#include "formats/HXWorld.h"
#include "support/ByteWriter.h"
#include "support/IffWriter.h"
#include "support/OutputCapture.h"
#include "support/WorldWriter.h"

#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace HXWorld_test {

using namespace vftest;
using Bytes = std::vector<uint8_t>;

namespace {

// Runs one parse under output capture and returns whatever the reader printed. The world is passed
// in so that repeated parses can build on the same object.
std::string parse(HXWorld& world, const Bytes& file)
{
    OutputCapture cap;
    world.parse(file.data(), file.size());
    return cap.out();
}

// The byte stream's fixed-point rules: the fraction byte counts 255ths.
float fixed24(int32_t raw)
{
    // The integer part comes from the bits above the low byte and the fraction is the low byte
    // over 255. For example, 0x280 gives 2 + 128/255, about 2.502, and 0x200 gives exactly 2.
    return static_cast<float>(raw >> 8) + static_cast<float>(raw & 0xFF) / 255.0f;
}

float fixed8(uint16_t raw)
{
    // The same split applies to 16-bit fields of view: 0x3C00 gives 60 and 0x2D80 gives 45 +
    // 128/255.
    return static_cast<float>(raw >> 8) + static_cast<float>(raw & 0xFF) / 255.0f;
}

// One instruction of every opcode, in opcode order, then the end instruction.
Bytes everyOpcode()
{
    // Each raw argument is chosen so that the float expected for it in kEveryOpcode follows from
    // it exactly.
    ByteWriter w;
    w.u8(1).i32le(512);
    w.u8(2).i32le(100).i32le(-200).i32le(300);
    w.u8(3);
    w.u8(4).i32le(-256).i16le(90).i16le(-45).i16le(0);
    w.u8(5).i16le(1).i16le(2).i16le(3);
    w.u8(6).i32le(256).i32le(512).i32le(-768);
    w.u8(7).fixed("PLAYER", 8);
    w.u8(8).i32le(1280);
    w.u8(9).i32le(2560);
    w.u8(10).i32le(7).i32le(8).i32le(9);
    w.u8(11).i32le(-512);
    w.u8(12).i32le(64);
    w.u8(13).i32le(256).i32le(256).i32le(256).u8(9);
    w.u8(14).i32le(-1).i32le(-2).i32le(-3);
    w.u8(15).i16le(30).i16le(-30);
    w.u8(16);
    w.u8(17).i16le(-1).i16le(0).i16le(1);
    w.u8(18).i32le(512).i32le(0).i32le(-512);
    w.u8(19);
    w.u8(20).i32le(768);
    w.u8(21).i32le(256).i32le(-256).i32le(128);
    w.u8(22).i32le(1024);
    w.u8(23).i32le(4);
    w.u8(24);
    w.u8(25);
    w.u8(26);
    w.u8(27);
    w.u8(28);
    w.u8(29).i32le(256).i32le(512).i32le(768).i32le(1024);
    // Opcode 254 ends the program, and its eight-byte name is expected back as the program's
    // handoffName.
    w.u8(254).fixed("COCKPIT", 8);
    return w.take();
}

// One decoded instruction as the test expects it. The arguments list holds only the slots the
// opcode fills, and every remaining slot of the four must read 0.
struct ExpectedInstruction {
    uint8_t opcode;
    std::vector<float> arguments;
    std::string name = "";
    uint8_t extra = 0;
};

// Some 32-bit arguments come out divided by 256 (opcode 1: 512 to 2.0, opcode 12: 64 to 0.25,
// opcode 21: 128 to 0.5), while others stay as written (opcodes 2, 10, 14 and 23). Every 16-bit
// argument stays as written.
const std::vector<ExpectedInstruction> kEveryOpcode = {
    {1, {2.0f}},
    {2, {100.0f, -200.0f, 300.0f}},
    {3, {}},
    {4, {-1.0f, 90.0f, -45.0f, 0.0f}},
    {5, {1.0f, 2.0f, 3.0f}},
    {6, {1.0f, 2.0f, -3.0f}},
    {7, {}, "PLAYER"},
    {8, {5.0f}},
    {9, {10.0f}},
    {10, {7.0f, 8.0f, 9.0f}},
    {11, {-2.0f}},
    {12, {0.25f}},
    {13, {1.0f, 1.0f, 1.0f}, "", 9},
    {14, {-1.0f, -2.0f, -3.0f}},
    {15, {30.0f, -30.0f}},
    {16, {}},
    {17, {-1.0f, 0.0f, 1.0f}},
    {18, {2.0f, 0.0f, -2.0f}},
    {19, {}},
    {20, {3.0f}},
    {21, {1.0f, -1.0f, 0.5f}},
    {22, {4.0f}},
    {23, {4.0f}},
    {24, {}},
    {25, {}},
    {26, {}},
    {27, {}},
    {28, {}},
    {29, {1.0f, 2.0f, 3.0f, 4.0f}},
    {254, {}, "COCKPIT"},
};

// Checks a camera of a common kind against the fields it was written from. valueA, fov and valueB
// are compared through the fixed-point helpers, and common kinds never carry an extraName.
void expectCamera(const CameraRecord& got, const CameraFields& f, uint8_t kind)
{
    SCOPED_TRACE(f.name);
    EXPECT_EQ(got.kind, kind);
    EXPECT_EQ(got.name, f.name);
    EXPECT_EQ(got.subjectName, f.subject);
    EXPECT_EQ(got.extraName, "");
    EXPECT_FLOAT_EQ(got.valueA, fixed24(f.valueA));
    EXPECT_FLOAT_EQ(got.fov, fixed8(f.fov));
    EXPECT_FLOAT_EQ(got.valueB, fixed24(f.valueB));
    EXPECT_EQ(got.values, f.values);
}

} // namespace

// A default-constructed world has empty names and no records; later tests rely on this when a file
// lacks a part.
TEST(HXWorld, StartsEmpty)
{
    const HXWorld world;
    EXPECT_EQ(world.areaName, "");
    EXPECT_EQ(world.startCamera, "");
    EXPECT_TRUE(world.cameras.empty());
    EXPECT_TRUE(world.programs.empty());
}

// A world with every camera kind and a program of every opcode reads back
// field for field; its ignored chunks are not reported.
TEST(HXWorld, WholeWorldReadsBack)
{
    // The parameter lists mix raws whose low byte is zero, which the reader divides by 256 (2560
    // to 10, -256 to -1), with raws it keeps as they are (2561, 7).
    const CameraFields chase{"CHASE", "PLAYER", 0xEE, 0x00000A80, 0x3C00, -0x180, {1, 2, 3, 0xFFFF}, {2560, 2561, -256}};
    const CameraFields victim{"VICTIM", "ENEMY1", 0x11, 0x100, 0x2D80, 0x1FF, {9, 8, 7, 6}, {}};
    const CameraFields rotate{"ROTATE", "PLAYER", 0x22, 0x7FFFFF00, 0x5A00, 0, {0, 0, 0, 1}, {512}};
    const CameraFields target{"TARGET", "TARG1", 0x33, -0x200, 0x1E00, 0x1000, {4, 4, 4, 4}, {3}};
    const CameraFields weapon{"WEAPON", "MISSILE", 0x44, 0x300, 0x4600, 0x2000, {5, 6, 7, 8}, {-512, 7}};
    // The cockpit record carries an extra name, a flag and parameters that the reader never
    // scales, so 2560 stays 2560.
    const CockpitFields cockpit{"COCKPIT", "PLAYER", "F16CKPT", 0x280, 0x5000, true, 0x100, {2560, -1}};

    WorldWriter w;
    // These chunks are accepted silently; the empty output checked after the parse shows that none
    // of them is reported.
    w.chunk("INFO", Bytes{1, 0}).chunk("HORZ", Bytes(6, 1)).chunk("WTCH", Bytes{2}).chunk("PALT", Bytes(768, 3));
    w.area("canyon").chunk("SKYS", Bytes(4, 4)).chunk("GLNT", Bytes{5, 5}).chunk("SMOK", Bytes{6}).chunk("LGHT", Bytes(12, 7));
    // start names the camera the world begins with. The camera tags become kinds 3, 7, 8, 9 and 11
    // in the checks below, and the cockpit becomes kind 4.
    w.start("CHASE").chase(chase).camera("VICT", cameraBody(victim, false)).camera("ROTA", cameraBody(rotate, false));
    w.camera("TARG", cameraBody(target, false)).camera("WEAP", cameraBody(weapon, false)).cockpit(cockpit);
    w.program(compBody({"INTRO", 1, 2, -3, -4, 5, 6}, everyOpcode()));
    w.program(compBody(CompHeader::named("SECOND"), ByteWriter().u8(254).fixed("CHASE", 8).take()));

    HXWorld world;
    EXPECT_EQ(parse(world, w.build()), "");
    EXPECT_EQ(world.areaName, "canyon");
    EXPECT_EQ(world.startCamera, "CHASE");

    ASSERT_EQ(world.cameras.size(), 6u);
    expectCamera(world.cameras[0], chase, 3);
    EXPECT_EQ(world.cameras[0].parameters, (std::vector<float>{10.0f, 2561.0f, -1.0f}));
    expectCamera(world.cameras[1], victim, 7);
    EXPECT_TRUE(world.cameras[1].parameters.empty());
    expectCamera(world.cameras[2], rotate, 8);
    EXPECT_EQ(world.cameras[2].parameters, (std::vector<float>{2.0f}));
    expectCamera(world.cameras[3], target, 9);
    EXPECT_EQ(world.cameras[3].parameters, (std::vector<float>{3.0f}));
    expectCamera(world.cameras[4], weapon, 11);
    EXPECT_EQ(world.cameras[4].parameters, (std::vector<float>{-2.0f, 7.0f}));

    const CameraRecord& ck = world.cameras[5];
    EXPECT_EQ(ck.kind, 4);
    EXPECT_EQ(ck.name, "COCKPIT");
    EXPECT_EQ(ck.subjectName, "PLAYER");
    EXPECT_EQ(ck.extraName, "F16CKPT");
    EXPECT_FLOAT_EQ(ck.valueA, fixed24(0x280));
    // The cockpit's field of view 0x5000 reads as exactly 80.
    EXPECT_FLOAT_EQ(ck.fov, 80.0f);
    // valueB is fixed24(0x100), which is 1.0. A cockpit record holds no four values, so they read
    // as zeros.
    EXPECT_FLOAT_EQ(ck.valueB, 1.0f);
    EXPECT_EQ(ck.values, (std::array<uint16_t, 4>{}));
    EXPECT_EQ(ck.parameters, (std::vector<float>{2560.0f, -1.0f}));

    ASSERT_EQ(world.programs.size(), 2u);
    const CompProgram& p = world.programs[0];
    EXPECT_EQ(p.name, "INTRO");
    EXPECT_EQ(p.firstWord, 1);
    EXPECT_EQ(p.firstLong, 2u);
    EXPECT_EQ(p.secondWord, -3);
    EXPECT_EQ(p.secondLong, -4);
    EXPECT_EQ(p.thirdWord, 5);
    EXPECT_EQ(p.fourthWord, 6);
    // The handoff name comes from the end instruction at the close of everyOpcode.
    EXPECT_EQ(p.handoffName, "COCKPIT");
    ASSERT_EQ(p.instructions.size(), kEveryOpcode.size());
    for (size_t i = 0; i < kEveryOpcode.size(); ++i) {
        const ExpectedInstruction& e = kEveryOpcode[i];
        const CompInstruction& got = p.instructions[i];
        SCOPED_TRACE(int(e.opcode));
        EXPECT_EQ(got.opcode, e.opcode);
        ASSERT_EQ(got.argumentCount, e.arguments.size());
        // All four argument slots are compared, so an opcode that fills fewer slots must leave the
        // rest at 0.
        for (size_t k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(got.arguments[k], k < e.arguments.size() ? e.arguments[k] : 0.0f);
        EXPECT_EQ(got.name, e.name);
        EXPECT_EQ(got.extra, e.extra);
    }
    EXPECT_EQ(world.programs[1].name, "SECOND");
    EXPECT_EQ(world.programs[1].handoffName, "CHASE");
}

TEST(HXWorld, NamesAreTerminatedAndFieldsFollowThem)
{
    // "CHASE", NUL: the 14 skipped bytes start at offset 6, the subject right after.
    const Bytes body = ByteWriter()
                           .strz("CHASE")
                           .str("SUBJECT_IS_NOT")  // 14 bytes that must be passed over
                           .strz("PLAYER")
                           .i32le(0x200)
                           .u16le(0x1E00)
                           .i32le(0)
                           .fill(8)
                           .take();
    HXWorld world;
    parse(world, WorldWriter().camera("CHAS", body).build());
    ASSERT_EQ(world.cameras.size(), 1u);
    EXPECT_EQ(world.cameras[0].name, "CHASE");
    EXPECT_EQ(world.cameras[0].subjectName, "PLAYER");
    EXPECT_FLOAT_EQ(world.cameras[0].valueA, 2.0f);
    EXPECT_FLOAT_EQ(world.cameras[0].fov, 30.0f);

    // Eight characters: the ninth byte stands for the terminator, whatever it holds.
    const Bytes eight = ByteWriter().str("ROTATING").u8('Z').fill(2, 0xAA).str("ABCDEFGH").u8(0).i32le(0x300).u16le(0x2D00).take();
    // Here the subject begins two bytes after the ninth byte, valueA 0x300 reads 3.0 and fov
    // 0x2D00 reads 45.
    HXWorld second;
    parse(second, WorldWriter().camera("ROTA", eight).build());
    ASSERT_EQ(second.cameras.size(), 1u);
    EXPECT_EQ(second.cameras[0].name, "ROTATING");
    EXPECT_EQ(second.cameras[0].subjectName, "ABCDEFGH");
    EXPECT_FLOAT_EQ(second.cameras[0].valueA, 3.0f);
    EXPECT_FLOAT_EQ(second.cameras[0].fov, 45.0f);
}

TEST(HXWorld, ParameterScaling)
{
    struct Case {
        int32_t raw;
        float common;   // chase, victim, rotating, target, weapon
        float cockpit;  // never scaled
    };
    // The columns show that common kinds divide a raw by 256 only when its low byte is 0 (2560 to
    // 10, 0x7FFFFF00 to 8388607) and keep 2561, 255 and -1 as they are. Cockpit parameters keep
    // every raw, even 0x7FFFFF00.
    const std::vector<Case> cases = {
        {2560, 10.0f, 2560.0f}, {2561, 2561.0f, 2561.0f}, {-256, -1.0f, -256.0f}, {0, 0.0f, 0.0f},
        {255, 255.0f, 255.0f},  {-1, -1.0f, -1.0f},        {0x7FFFFF00, 8388607.0f, 2147483392.0f},
    };
    // Both records carry the same list of raws, so each row compares the two rules on one value.
    CameraFields common = CameraFields::named("C", "S");
    CockpitFields cockpit = CockpitFields::named("K", "S", "E");
    for (const Case& c : cases) {
        common.parameters.push_back(c.raw);
        cockpit.parameters.push_back(c.raw);
    }
    HXWorld world;
    parse(world, WorldWriter().camera("WEAP", cameraBody(common, false)).cockpit(cockpit).build());
    ASSERT_EQ(world.cameras.size(), 2u);
    ASSERT_EQ(world.cameras[0].parameters.size(), cases.size());
    ASSERT_EQ(world.cameras[1].parameters.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].raw);
        EXPECT_FLOAT_EQ(world.cameras[0].parameters[i], cases[i].common);
        EXPECT_FLOAT_EQ(world.cameras[1].parameters[i], cases[i].cockpit);
    }
}

TEST(HXWorld, ShortRecords)
{
    // A common record with 3 bytes after its values stores no further parameter.
    Bytes threeLeft = cameraBody({"T", "S", 0, 0, 0, 0, {1, 2, 3, 4}, {}}, false);
    threeLeft.insert(threeLeft.end(), {1, 2, 3});
    // A cockpit record that ends right after its field of view.
    CockpitFields shortCockpit{"K", "P", "X", 0x100, 0x3C00, false, 0, {}};
    // A cockpit record cut inside its subject name: everything after it is 0.
    const Bytes cut = ByteWriter().fixed("CUT", 8).fill(2).str("PLA").take();

    HXWorld world;
    const std::string out = parse(world, WorldWriter()
                                             .camera("TARG", threeLeft)
                                             .cockpit(shortCockpit)
                                             .camera("CKPT", cut)
                                             .build());
    ASSERT_EQ(world.cameras.size(), 3u);
    EXPECT_EQ(world.cameras[0].values, (std::array<uint16_t, 4>{1, 2, 3, 4}));
    EXPECT_TRUE(world.cameras[0].parameters.empty());

    // valueA 0x100 reads 1.0 and fov 0x3C00 reads 60. With nothing after the field of view, valueB
    // is 0 and the parameter list is empty.
    EXPECT_FLOAT_EQ(world.cameras[1].valueA, 1.0f);
    EXPECT_FLOAT_EQ(world.cameras[1].fov, 60.0f);
    EXPECT_FLOAT_EQ(world.cameras[1].valueB, 0.0f);
    EXPECT_TRUE(world.cameras[1].parameters.empty());

    // The cut record keeps the names read before the end and gets zeros after it, and the failed
    // int32 read is reported in the captured output.
    EXPECT_EQ(world.cameras[2].name, "CUT");
    EXPECT_EQ(world.cameras[2].subjectName, "PLA");
    EXPECT_EQ(world.cameras[2].extraName, "");
    EXPECT_FLOAT_EQ(world.cameras[2].valueA, 0.0f);
    EXPECT_FLOAT_EQ(world.cameras[2].fov, 0.0f);
    EXPECT_NE(out.find("ByteStream: Attempt to read int32 past end of stream"), std::string::npos);
}

TEST(HXWorld, CutShortCommonRecordReadsZerosAtTheirOwnOffsets)
{
    // valueB is cut after three of its bytes: it and the four values are 0;
    // the three bytes are not taken for the first value.
    Bytes body = cameraBody({"V", "S", 0, 0x500, 0x1400, 0x01020304, {7, 7, 7, 7}, {}}, false);
    // Cutting nine bytes removes the four 16-bit values and the last byte of valueB, leaving three
    // of its four bytes. valueA 0x500 still reads 5.0 and fov 0x1400 reads 20.
    body.resize(body.size() - 9);
    HXWorld world;
    const std::string out = parse(world, WorldWriter().camera("VICT", body).build());
    ASSERT_EQ(world.cameras.size(), 1u);
    EXPECT_FLOAT_EQ(world.cameras[0].valueA, 5.0f);
    EXPECT_FLOAT_EQ(world.cameras[0].fov, 20.0f);
    EXPECT_FLOAT_EQ(world.cameras[0].valueB, 0.0f);
    EXPECT_EQ(world.cameras[0].values, (std::array<uint16_t, 4>{}));
    EXPECT_NE(out.find("past end of stream"), std::string::npos);

    // An empty record still makes a camera of its kind.
    HXWorld empty;
    parse(empty, WorldWriter().camera("CHAS", {}).build());
    ASSERT_EQ(empty.cameras.size(), 1u);
    EXPECT_EQ(empty.cameras[0].kind, 3);
    EXPECT_EQ(empty.cameras[0].name, "");
}

TEST(HXWorld, UnknownChunksAreReportedIgnoredOnesAreNot)
{
    WorldWriter w;
    // HORZ is ignored silently, while ODDS at world level and ZOOM in the camera list are each
    // reported on one line, in file order. The unknown camera adds no record, and the area after
    // ODDS is still read.
    w.chunk("HORZ", Bytes{1, 2}).chunk("ODDS", Bytes{3}).area("DESERT").camera("ZOOM", Bytes{1, 2, 3, 4});
    HXWorld world;
    const std::string out = parse(world, w.build());
    EXPECT_EQ(out, "ODDS not handled\nZOOM not handled\n");
    EXPECT_EQ(world.areaName, "DESERT");
    EXPECT_TRUE(world.cameras.empty());
}

TEST(HXWorld, MissingPartsLeaveDefaults)
{
    // No TERA and no CAMR.
    HXWorld world;
    // A WRLD form with neither an area nor cameras prints nothing and keeps the defaults.
    EXPECT_EQ(parse(world, WorldWriter().chunk("INFO", Bytes{1, 2}).build()), "");
    EXPECT_EQ(world.areaName, "");
    EXPECT_TRUE(world.cameras.empty());

    // Not a world file at all.
    EXPECT_EQ(parse(world, IffWriter().form("MISN", IffWriter().chunk("TERA", std::string("X"))).take()), "MISN not handled\n");
    EXPECT_EQ(world.areaName, "");
    // An empty buffer, and three bytes too short for a four-byte tag, leave the world untouched
    // and its area name empty.
    parse(world, {});
    parse(world, Bytes{'F', 'O', 'R'});
    EXPECT_EQ(world.areaName, "");
}

TEST(HXWorld, ParsingAgainAppendsRecordsAndReplacesNames)
{
    // The first file has a program and the second has none, so the program count after both parses
    // shows that records are appended, not replaced.
    const Bytes first = WorldWriter().area("ONE").start("A").chase(CameraFields::named("A", "PLAYER")).program(compBody(CompHeader::named("P1"), {254})).build();
    const Bytes second = WorldWriter().area("TWO").start("B").chase(CameraFields::named("B", "PLAYER")).build();
    HXWorld world;
    parse(world, first);
    parse(world, second);
    // Single names take the second file's values, while the camera list grows in parse order.
    EXPECT_EQ(world.areaName, "TWO");
    EXPECT_EQ(world.startCamera, "B");
    ASSERT_EQ(world.cameras.size(), 2u);
    EXPECT_EQ(world.cameras[0].name, "A");
    EXPECT_EQ(world.cameras[1].name, "B");
    EXPECT_EQ(world.programs.size(), 1u);
}

// A file cut short inside its FORM is padded with zeros up to the size it
// claims; camera records and programs that claim megabytes end with the
// bytes the file holds instead of millions of zero parameters or instructions.
TEST(HXWorld, CutShortFileListsOnlyWhatItHolds)
{
    // The chunk claims 16 MiB. The CAMR and WRLD forms claim 32 and 64 bytes more, so each claim
    // fits inside its parent's claim.
    const uint32_t claimed = 16u << 20;
    const auto sized = [](uint32_t size) { return IffWriter::Options::sized(size); };
    CameraFields common = CameraFields::named("C", "S");
    common.parameters = {2560, -256};
    CockpitFields cockpit = CockpitFields::named("K", "S", "E");
    cockpit.parameters = {7, 8, 9};
    const struct {
        const char* tag;
        Bytes body;
        std::vector<float> parameters;
    } cases[] = {
        {"CHAS", cameraBody(common, true), {10.0f, -1.0f}},
        {"CKPT", cockpitBody(cockpit), {7.0f, 8.0f, 9.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        // Expected: the common camera's 2560 and -256 scale to 10 and -1, the cockpit's 7, 8 and 9
        // stay as they are, and nothing is read from the padding.
        const Bytes cameras = IffWriter().chunk(c.tag, c.body, sized(claimed)).take();
        const Bytes world = IffWriter().form("CAMR", cameras, sized(claimed + 32)).take();
        const Bytes file = IffWriter().form("WRLD", world, sized(claimed + 64)).take();
        HXWorld w;
        parse(w, file);
        ASSERT_EQ(w.cameras.size(), 1u);
        EXPECT_EQ(w.cameras[0].parameters, c.parameters);
    }

    // A camera program's instructions end with the last one that begins in
    // the file (each zero of the padding would read as one of opcode 0).
    const Bytes program = compBody(CompHeader::named("P"), ByteWriter().u8(3).u8(16).take());
    const Bytes cameras = IffWriter().chunk("COMP", program, sized(claimed)).take();
    const Bytes world = IffWriter().form("CAMR", cameras, sized(claimed + 32)).take();
    HXWorld w;
    parse(w, IffWriter().form("WRLD", world, sized(claimed + 64)).take());
    ASSERT_EQ(w.programs.size(), 1u);
    // Exactly two are expected; any more would be opcode-0 instructions read out of the zero
    // padding.
    ASSERT_EQ(w.programs[0].instructions.size(), 2u);
    EXPECT_EQ(w.programs[0].instructions[0].opcode, 3);
    EXPECT_EQ(w.programs[0].instructions[1].opcode, 16);
}

}  // namespace HXWorld_test
