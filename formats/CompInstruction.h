#pragma once
#include "data/ByteStream.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

// How one camera-program opcode is laid out after its opcode byte: its int32
// arguments, then its int16 ones, then an optional 8-byte name and an optional
// byte. `fixedPoint` marks, per argument position, the arguments that carry 8
// fraction bits.
struct CompOpcodeLayout {
    uint8_t length = 0;  // encoded bytes, opcode included
    uint8_t int32Count = 0;
    uint8_t int16Count = 0;
    uint8_t hasName = 0;
    uint8_t hasByte = 0;
    std::array<uint8_t, 4> fixedPoint{};

    bool operator==(const CompOpcodeLayout&) const = default;
};

// Every opcode the camera-program player knows, with its layout and its name
// for program listings. Built before main and never changed.
extern const std::map<uint8_t, CompOpcodeLayout> compOpcodeLayouts;
extern const std::unordered_map<uint8_t, std::string> compOpcodeNames;

// The opcode that ends a program and names the view to hand over to.
constexpr uint8_t kCompOpcodeEnd = 254;

// The listing name of an opcode; "OP_IA_UNKNOWN" for one not in the table.
std::string compOpcodeName(uint8_t opcode);

// One decoded camera-program instruction.
struct CompInstruction {
    uint8_t opcode = kCompOpcodeEnd;
    uint8_t length = 0;         // from the layout table; 1 for an unknown opcode
    uint8_t argumentCount = 0;  // 0 to 4
    std::array<float, 4> arguments{};
    std::string name;           // the name argument, NUL bytes dropped
    uint8_t extra = 0;          // the trailing byte argument

    // Reads one instruction at the stream's position: exactly the fields of
    // its opcode's layout. An unknown opcode is a lone byte without arguments,
    // so the next byte is read as the next opcode.
    static CompInstruction decode(ByteStream& stream);
};
