/*
 * Tests the decoder for camera-program instructions and the reader of whole programs. A table
 * written out by hand gives each opcode's name, its length, its counts of int32 and int16
 * arguments, its optional 8-byte name and extra byte, and which argument positions are divided by
 * 256. encode turns a row into bytes with telltale argument values, and decodeOne reads one
 * instruction back and reports how many bytes it took. readProgram wraps a body built by compBody
 * as one IFF chunk and captures what the reader prints. Later cases use it to check header fields,
 * the END instruction's hand-off name and how cut-short input reads.
 */
#include <gtest/gtest.h>

#include "data/ByteStream.h"
#include "formats/CompInstruction.h"
#include "formats/CompProgram.h"
#include "support/ByteWriter.h"
#include "support/OutputCapture.h"
#include "support/WorldWriter.h"

#include <array>
#include <set>
#include <string>
#include <vector>

using namespace vftest;
using Bytes = std::vector<uint8_t>;

namespace {

// One opcode per row; fixed lists the argument positions that are divided by 256, counting the
// int32 arguments first and then the int16s.
struct OpcodeRow {
    uint8_t opcode;
    const char* name;
    uint8_t length;
    uint8_t int32s;
    uint8_t int16s;
    bool nameField;
    bool byteField;
    std::set<int> fixed;
};

// The opcode table as the camera-program player expects it, written out here
// independently of the decoder's own table.
const std::vector<OpcodeRow> kRows = {
    {1, "OP_IA_ARM_HOLD", 5, 1, 0, false, false, {0}},
    {2, "OP_IA_SET_POS_ABS", 13, 3, 0, false, false, {}},
    {3, "OP_IA_REBUILD_MATRIX", 1, 0, 0, false, false, {}},
    {4, "OP_IA_ARM_TURN", 11, 1, 3, false, false, {0}},
    {5, "OP_IA_SET_ROT_RATE", 7, 0, 3, false, false, {}},
    {6, "OP_IA_SET_VELOCITY", 13, 3, 0, false, false, {0, 1, 2}},
    {7, "OP_IA_BIND_ENTITY", 9, 0, 0, true, false, {}},
    {8, "OP_IA_SET_A0_MODE8", 5, 1, 0, false, false, {0}},
    {9, "OP_IA_SET_DIST", 5, 1, 0, false, false, {0}},
    {10, "OP_IA_SET_REL_POS", 13, 3, 0, false, false, {}},
    {11, "OP_IA_SET_A0_MODE_B", 5, 1, 0, false, false, {0}},
    {12, "OP_IA_SET_DIST_C", 5, 1, 0, false, false, {0}},
    {13, "OP_IA_DIV_SETUP", 14, 3, 0, false, true, {0, 1, 2}},
    {14, "OP_IA_SET_POS_REL_ENTITY", 13, 3, 0, false, false, {}},
    {15, "OP_IA_ARM_APPROACH_ANGLE", 5, 0, 2, false, false, {}},
    {16, "OP_IA_COMPUTE_GEOM", 1, 0, 0, false, false, {}},
    {17, "OP_IA_SET_ORIENT_AXES", 7, 0, 3, false, false, {}},
    {18, "OP_IA_SET_ANCHOR_OFS", 13, 3, 0, false, false, {0, 1, 2}},
    {19, "OP_IA_FLAG_FF", 1, 0, 0, false, false, {}},
    {20, "OP_IA_VEL_FROM_ORIENT_ROW", 5, 1, 0, false, false, {0}},
    {21, "OP_IA_SET_VEC_CC", 13, 3, 0, false, false, {0, 1, 2}},
    {22, "OP_IA_ACCEL_FROM_ORIENT_ROW", 5, 1, 0, false, false, {0}},
    {23, "OP_IA_VEL_DIV", 5, 1, 0, false, false, {}},
    {24, "OP_IA_VEL_FROM_ENTITY", 1, 0, 0, false, false, {}},
    {25, "OP_IA_ROT_VEL_BY_ENTITY", 1, 0, 0, false, false, {}},
    {26, "OP_IA_ROT_VEC_CC_BY_ENTITY", 1, 0, 0, false, false, {}},
    {27, "OP_IA_START_FLAG", 1, 0, 0, false, false, {}},
    {28, "OP_IA_DIST_TO_ENTITY", 1, 0, 0, false, false, {}},
    {29, "OP_IA_ARM_MOVE_SEGMENT", 17, 4, 0, false, false, {0, 1, 2, 3}},
    {254, "OP_IA_END", 9, 0, 0, true, false, {}},
};

// Raw argument values that tell a fixed-point argument from a plain one:
// int32 position k holds 512 * (k + 1) + 0 (so 2 * (k + 1) when fixed), int16
// position k holds -3 * (k + 1).
int32_t rawArgument(const OpcodeRow& row, int position)
{
    // Sign and size tell the two kinds apart. For ARM_TURN, position 0 is the int32 512, decoded
    // as 2.0 because it is fixed; positions 1 to 3 are the int16s -6, -9 and -12, kept as they
    // are.
    return position < row.int32s ? 512 * (position + 1) : -3 * (position + 1);
}

float expectedArgument(const OpcodeRow& row, int position)
{
    const float raw = static_cast<float>(rawArgument(row, position));
    return row.fixed.count(position) ? raw / 256.0f : raw;
}

// Fields go out in the order the layout counts them: opcode, int32s, int16s, then the 8-byte name
// VIEW plus the opcode number, then the extra byte 0x5A. The result's size must equal the row's
// length.
Bytes encode(const OpcodeRow& row)
{
    ByteWriter w;
    w.u8(row.opcode);
    int position = 0;
    for (int i = 0; i < row.int32s; ++i) w.i32le(rawArgument(row, position++));
    for (int i = 0; i < row.int16s; ++i) w.i16le(rawArgument(row, position++));
    if (row.nameField) w.fixed("VIEW" + std::to_string(row.opcode), 8);
    if (row.byteField) w.u8(0x5A);
    return w.take();
}

// The stream's position after one decode is the number of bytes the instruction took.
CompInstruction decodeOne(const Bytes& bytes, size_t* consumed = nullptr)
{
    ByteStream s(bytes.data(), bytes.size());
    CompInstruction ins = CompInstruction::decode(s);
    if (consumed) *consumed = s.getPosition();
    return ins;
}

CompProgram readProgram(const Bytes& body, std::string* output = nullptr)
{
    OutputCapture cap;
    CompProgram p = CompProgram::read(IffChunk::whole(body.data(), body.size()));
    if (output) *output = cap.out();
    return p;
}

} // namespace

TEST(CompOpcodeLayouts, EveryOpcodeDecodesExactlyItsLayout)
{
    // Both the layout table and the name table must hold exactly the 30 opcodes of kRows, so an
    // added or dropped opcode fails here before any row is checked.
    ASSERT_EQ(compOpcodeLayouts.size(), kRows.size());
    ASSERT_EQ(compOpcodeNames.size(), kRows.size());
    for (const OpcodeRow& row : kRows) {
        SCOPED_TRACE(row.name);
        const auto it = compOpcodeLayouts.find(row.opcode);
        ASSERT_NE(it, compOpcodeLayouts.end());
        const CompOpcodeLayout& layout = it->second;
        EXPECT_EQ(layout.length, row.length);
        EXPECT_EQ(layout.int32Count, row.int32s);
        EXPECT_EQ(layout.int16Count, row.int16s);
        EXPECT_EQ(layout.hasName, row.nameField ? 1 : 0);
        EXPECT_EQ(layout.hasByte, row.byteField ? 1 : 0);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(layout.fixedPoint[k], row.fixed.count(k) ? 1 : 0) << "position " << k;
        // The row's length must agree with its fields, e.g. DIV_SETUP 1 + 4 * 3 + 1 = 14 and END 1
        // + 8 = 9; at most four arguments fit the instruction's four argument slots.
        EXPECT_EQ(row.length, 1 + 4 * row.int32s + 2 * row.int16s + 8 * row.nameField + row.byteField);
        EXPECT_LE(row.int32s + row.int16s, 4);
        EXPECT_EQ(compOpcodeName(row.opcode), row.name);

        // A trailing byte shows that decoding stops at the instruction's end.
        Bytes bytes = encode(row);
        ASSERT_EQ(bytes.size(), row.length);
        bytes.push_back(0x77);
        size_t consumed = 0;
        const CompInstruction ins = decodeOne(bytes, &consumed);
        EXPECT_EQ(consumed, row.length);
        EXPECT_EQ(ins.opcode, row.opcode);
        EXPECT_EQ(ins.length, row.length);
        EXPECT_EQ(ins.argumentCount, row.int32s + row.int16s);
        for (int k = 0; k < 4; ++k) {
            // Slots past argumentCount must read as zero.
            const float expected = k < ins.argumentCount ? expectedArgument(row, k) : 0.0f;
            EXPECT_FLOAT_EQ(ins.arguments[k], expected) << "argument " << k;
        }
        EXPECT_EQ(ins.name, row.nameField ? "VIEW" + std::to_string(row.opcode) : "");
        EXPECT_EQ(ins.extra, row.byteField ? 0x5A : 0);
    }
}

TEST(CompInstruction, ArgumentExamples)
{
    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<float> arguments;
    };
    const std::vector<Case> cases = {
        {"hold 512 is 2.0", ByteWriter().u8(1).i32le(512).take(), {2.0f}},
        {"absolute position is not fixed point", ByteWriter().u8(2).i32le(512).i32le(0).i32le(-512).take(), {512.0f, 0.0f, -512.0f}},
        {"turn: fixed int32, plain int16s", ByteWriter().u8(4).i32le(-256).i16le(90).i16le(-45).i16le(0).take(),
         {-1.0f, 90.0f, -45.0f, 0.0f}},
        {"fractional fixed point", ByteWriter().u8(9).i32le(384).take(), {1.5f}},
        {"segment: four fixed int32s", ByteWriter().u8(29).i32le(256).i32le(-512).i32le(128).i32le(0).take(), {1.0f, -2.0f, 0.5f, 0.0f}},
    };
    // Each case divides by 256 only where the table marks a position fixed: SET_DIST gives 384 /
    // 256 = 1.5, while SET_POS_ABS keeps 512 as it is.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CompInstruction ins = decodeOne(c.bytes);
        ASSERT_EQ(ins.argumentCount, c.arguments.size());
        for (size_t k = 0; k < c.arguments.size(); ++k) EXPECT_FLOAT_EQ(ins.arguments[k], c.arguments[k]);
    }
}

TEST(CompInstruction, DivSetupTakesFourteenBytesAndItsExtraByte)
{
    // 256, 512 and 768 decode to 1.0, 2.0 and 3.0, and 0xC3 is the extra byte after them. The
    // final 3 lies past the 14 bytes and is never read.
    const Bytes bytes = ByteWriter().u8(13).i32le(256).i32le(512).i32le(768).u8(0xC3).u8(3).take();
    size_t consumed = 0;
    const CompInstruction ins = decodeOne(bytes, &consumed);
    EXPECT_EQ(consumed, 14u);
    EXPECT_EQ(ins.extra, 0xC3);
    EXPECT_FLOAT_EQ(ins.arguments[2], 3.0f);
}

TEST(CompInstruction, UnknownOpcodesAreOneByteLong)
{
    // 0 and 30 sit just outside the table, 200 in the gap before 254, and 255 just after END. The
    // bytes after each would be taken as arguments if the decoder gave an unknown opcode a layout.
    for (uint8_t op : {uint8_t{0}, uint8_t{30}, uint8_t{200}, uint8_t{255}}) {
        SCOPED_TRACE(int(op));
        size_t consumed = 0;
        const CompInstruction ins = decodeOne(Bytes{op, 1, 0, 2, 0, 0}, &consumed);
        EXPECT_EQ(consumed, 1u);
        EXPECT_EQ(ins.opcode, op);
        EXPECT_EQ(ins.length, 1);
        EXPECT_EQ(ins.argumentCount, 0);
        EXPECT_EQ(compOpcodeName(op), "OP_IA_UNKNOWN");
    }
    EXPECT_EQ(compOpcodeName(254), "OP_IA_END");
}

TEST(CompProgram, HeaderFieldsAndHandOff)
{
    // Values near the ends of their types, such as 0x89ABCDEF, -70000, -2 and 0xFFFE, show which
    // fields are read as signed and which as unsigned.
    const CompHeader header{"FLYBY", 0x1234, 0x89ABCDEFu, -2, -70000, 0xFFFE, 7};
    // The code holds a hold of 2.0, the one-byte opcodes 0 and 3, then END with the name COCKPIT
    // padded to 8 bytes with a zero.
    const Bytes code = ByteWriter().u8(1).i32le(512).u8(0).u8(3).u8(254).fixed("COCKPIT", 8).take();
    std::string out;
    const CompProgram p = readProgram(compBody(header, code), &out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(p.name, "FLYBY");
    EXPECT_EQ(p.firstWord, 0x1234);
    EXPECT_EQ(p.firstLong, 0x89ABCDEFu);
    EXPECT_EQ(p.secondWord, -2);
    EXPECT_EQ(p.secondLong, -70000);
    EXPECT_EQ(p.thirdWord, 0xFFFE);
    EXPECT_EQ(p.fourthWord, 7);
    // Opcode 0 is a lone byte: the 3 after it is the next instruction.
    ASSERT_EQ(p.instructions.size(), 4u);
    EXPECT_EQ(p.instructions[0].opcode, 1);
    EXPECT_EQ(p.instructions[1].opcode, 0);
    EXPECT_EQ(p.instructions[2].opcode, 3);
    EXPECT_EQ(p.instructions[3].opcode, 254);
    EXPECT_EQ(p.handoffName, "COCKPIT");
    // The stored name stops before the padding: seven characters, not eight.
    EXPECT_EQ(p.handoffName.size(), 7u);
}

TEST(CompProgram, EndsAtTheEndInstruction)
{
    // Only the header and an end instruction.
    const CompProgram alone = readProgram(compBody(CompHeader::named("A"), ByteWriter().u8(254).fixed("CHASE", 8).take()));
    ASSERT_EQ(alone.instructions.size(), 1u);
    EXPECT_EQ(alone.handoffName, "CHASE");

    // Bytes after the end instruction are not read.
    const CompProgram after = readProgram(compBody(CompHeader::named("B"), ByteWriter().u8(254).fixed("X", 8).u8(1).i32le(256).take()));
    ASSERT_EQ(after.instructions.size(), 1u);

    // Without an end instruction there is no hand-off.
    const CompProgram open = readProgram(compBody(CompHeader::named("C"), ByteWriter().u8(3).u8(16).take()));
    // Opcodes 3 and 16 take one byte each, so both are read and reading stops where the body ends.
    ASSERT_EQ(open.instructions.size(), 2u);
    EXPECT_EQ(open.handoffName, "");
}

TEST(CompProgram, CutShortInstructionReadsZeros)
{
    // A hold whose int32 has only two bytes: the argument is 0 and the byte
    // stream reports the short read.
    std::string out;
    const CompProgram p = readProgram(compBody(CompHeader::named("S"), Bytes{1, 0x00, 0x02}), &out);
    EXPECT_NE(out.find("ByteStream: Attempt to read int32 past end of stream"), std::string::npos);
    ASSERT_GE(p.instructions.size(), 1u);
    EXPECT_EQ(p.instructions[0].opcode, 1);
    EXPECT_FLOAT_EQ(p.instructions[0].arguments[0], 0.0f);
    EXPECT_EQ(p.handoffName, "");
}

TEST(CompProgram, ShortHeaderHasNoInstructions)
{
    // 22 bytes: the header is cut inside its fourth word; its last bytes are
    // not taken for opcodes.
    Bytes body = compBody({"SHORT", 1, 2, 3, 4, 5, 6}, {});
    // Cutting at 22 bytes keeps secondLong whole. Byte 21 is set to 1, the hold opcode, so an
    // instruction would appear if header bytes were read as code.
    body.resize(22);
    body[21] = 1;
    const CompProgram p = readProgram(body);
    EXPECT_EQ(p.name, "SHORT");
    EXPECT_EQ(p.secondLong, 4);
    EXPECT_TRUE(p.instructions.empty());

    // An empty body gives an empty name and no instructions rather than failing.
    const CompProgram empty = readProgram({});
    EXPECT_EQ(empty.name, "");
    EXPECT_TRUE(empty.instructions.empty());
}
