/*
 * Builds two lookups from one table of camera-program opcodes, a layout map and a name map, both
 * created during static initialisation. decode looks up an opcode's layout and reads exactly those
 * fields from a byte stream. Numeric arguments fill four float slots in read order, int32s first,
 * and the positions marked in the layout are scaled down from 8-bit fixed point.
 */
#include "formats/CompInstruction.h"



namespace {

// One row of the opcode table; buildLayouts and buildNames split the rows into the two lookups.
struct OpcodeEntry {
    uint8_t opcode;
    const char* name;
    CompOpcodeLayout layout;
};

// Per-position fixed-point masks: a 1 marks an argument divided by 256 on decode. kFixed0 marks
// only the first, kFixed012 the first three. The recorded length must match the counts by hand,
// e.g. opcode 4 is 1 + 4 + 3 × 2 = 11 bytes.
constexpr std::array<uint8_t, 4> kNoFixed{0, 0, 0, 0};
constexpr std::array<uint8_t, 4> kFixed0{1, 0, 0, 0};
constexpr std::array<uint8_t, 4> kFixed012{1, 1, 1, 0};
constexpr std::array<uint8_t, 4> kFixedAll{1, 1, 1, 1};

// opcode, name, {length, int32s, int16s, name field, byte, fixed-point positions}
const OpcodeEntry kOpcodes[] = {
    {1, "OP_IA_ARM_HOLD", {5, 1, 0, 0, 0, kFixed0}},
    {2, "OP_IA_SET_POS_ABS", {13, 3, 0, 0, 0, kNoFixed}},
    {3, "OP_IA_REBUILD_MATRIX", {1, 0, 0, 0, 0, kNoFixed}},
    {4, "OP_IA_ARM_TURN", {11, 1, 3, 0, 0, kFixed0}},
    {5, "OP_IA_SET_ROT_RATE", {7, 0, 3, 0, 0, kNoFixed}},
    {6, "OP_IA_SET_VELOCITY", {13, 3, 0, 0, 0, kFixed012}},
    {7, "OP_IA_BIND_ENTITY", {9, 0, 0, 1, 0, kNoFixed}},
    {8, "OP_IA_SET_A0_MODE8", {5, 1, 0, 0, 0, kFixed0}},
    {9, "OP_IA_SET_DIST", {5, 1, 0, 0, 0, kFixed0}},
    {10, "OP_IA_SET_REL_POS", {13, 3, 0, 0, 0, kNoFixed}},
    {11, "OP_IA_SET_A0_MODE_B", {5, 1, 0, 0, 0, kFixed0}},
    {12, "OP_IA_SET_DIST_C", {5, 1, 0, 0, 0, kFixed0}},
    {13, "OP_IA_DIV_SETUP", {14, 3, 0, 0, 1, kFixed012}},
    {14, "OP_IA_SET_POS_REL_ENTITY", {13, 3, 0, 0, 0, kNoFixed}},
    {15, "OP_IA_ARM_APPROACH_ANGLE", {5, 0, 2, 0, 0, kNoFixed}},
    {16, "OP_IA_COMPUTE_GEOM", {1, 0, 0, 0, 0, kNoFixed}},
    {17, "OP_IA_SET_ORIENT_AXES", {7, 0, 3, 0, 0, kNoFixed}},
    {18, "OP_IA_SET_ANCHOR_OFS", {13, 3, 0, 0, 0, kFixed012}},
    {19, "OP_IA_FLAG_FF", {1, 0, 0, 0, 0, kNoFixed}},
    {20, "OP_IA_VEL_FROM_ORIENT_ROW", {5, 1, 0, 0, 0, kFixed0}},
    {21, "OP_IA_SET_VEC_CC", {13, 3, 0, 0, 0, kFixed012}},
    {22, "OP_IA_ACCEL_FROM_ORIENT_ROW", {5, 1, 0, 0, 0, kFixed0}},
    {23, "OP_IA_VEL_DIV", {5, 1, 0, 0, 0, kNoFixed}},
    {24, "OP_IA_VEL_FROM_ENTITY", {1, 0, 0, 0, 0, kNoFixed}},
    {25, "OP_IA_ROT_VEL_BY_ENTITY", {1, 0, 0, 0, 0, kNoFixed}},
    {26, "OP_IA_ROT_VEC_CC_BY_ENTITY", {1, 0, 0, 0, 0, kNoFixed}},
    {27, "OP_IA_START_FLAG", {1, 0, 0, 0, 0, kNoFixed}},
    {28, "OP_IA_DIST_TO_ENTITY", {1, 0, 0, 0, 0, kNoFixed}},
    {29, "OP_IA_ARM_MOVE_SEGMENT", {17, 4, 0, 0, 0, kFixedAll}},
    {kCompOpcodeEnd, "OP_IA_END", {9, 0, 0, 1, 0, kNoFixed}},
};

std::map<uint8_t, CompOpcodeLayout> buildLayouts()
{
    std::map<uint8_t, CompOpcodeLayout> layouts;
    // emplace keeps the first row for an opcode, so any later row repeating that opcode is
    // ignored.
    for (const OpcodeEntry& e : kOpcodes) layouts.emplace(e.opcode, e.layout);
    return layouts;
}

std::unordered_map<uint8_t, std::string> buildNames()
{
    std::unordered_map<uint8_t, std::string> names;
    for (const OpcodeEntry& e : kOpcodes) names.emplace(e.opcode, e.name);
    return names;
}

// What an opcode missing from the table reads as: the opcode byte alone.
const CompOpcodeLayout kUnknownLayout{1, 0, 0, 0, 0, kNoFixed};

} // namespace

const std::map<uint8_t, CompOpcodeLayout> compOpcodeLayouts = buildLayouts();
const std::unordered_map<uint8_t, std::string> compOpcodeNames = buildNames();

std::string compOpcodeName(uint8_t opcode)
{
    const auto it = compOpcodeNames.find(opcode);
    // A miss returns the placeholder without inserting it, so the shared map is never changed
    // after start-up.
    return it != compOpcodeNames.end() ? it->second : "OP_IA_UNKNOWN";
}

CompInstruction CompInstruction::decode(ByteStream& stream)
{
    CompInstruction ins;
    ins.opcode = stream.readByte();
    const auto found = compOpcodeLayouts.find(ins.opcode);
    const CompOpcodeLayout& layout = found != compOpcodeLayouts.end() ? found->second : kUnknownLayout;
    // Guards a row whose length is 0, so the recorded length always counts at least the opcode
    // byte.
    ins.length = layout.length != 0 ? layout.length : 1;

    const auto store = [&ins, &layout](int32_t value) {
        // At most four arguments are kept, which also keeps the fixedPoint index below 4. Extra
        // fields in a layout would still be read from the stream but dropped.
        if (ins.argumentCount >= ins.arguments.size()) return;
        float v = static_cast<float>(value);
        // An int32 of 384 at a marked position becomes 1.5; the mask is by position, not by field
        // width.
        if (layout.fixedPoint[ins.argumentCount] == 1) v *= 1.0f / 256.0f;
        ins.arguments[ins.argumentCount++] = v;
    };
    // int32s take the first positions, so for opcode 4 (one int32, three int16s) the int32 is
    // argument 0, scaled by kFixed0, and the shorts are arguments 1 to 3.
    for (uint8_t i = 0; i < layout.int32Count; ++i) store(stream.readInt32());
    for (uint8_t i = 0; i < layout.int16Count; ++i) store(stream.readShort());
    // The name is read after every numeric argument and the byte comes last; e.g. opcode 13 reads
    // three int32s and then one byte, 1 + 12 + 1 = 14 bytes.
    if (layout.hasName) ins.name = stream.readString(8);
    if (layout.hasByte) ins.extra = stream.readByte();
    return ins;
}
