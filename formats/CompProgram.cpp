#include "formats/CompProgram.h"

#include "data/ByteStream.h"
#include "data/IffChunk.h"

#include <algorithm>

#include <cstdio>

CompProgram CompProgram::read(const IffChunk& chunk)
{
    const uint8_t* const data = chunk.data;
    const size_t size = chunk.size;
    CompProgram program;
    ByteStream stream(data, data ? size : 0);
    program.name = stream.readString(8);
    program.firstWord = stream.readUShort();
    program.firstLong = stream.readUInt32();
    program.secondWord = stream.readShort();
    program.secondLong = stream.readInt32();
    stream.skip(4);
    program.thirdWord = stream.readUShort();
    program.fourthWord = stream.readUShort();

    // A chunk that does not even hold the header has no instructions: what is
    // left of it are header bytes, not opcodes.
    if (stream.getSize() < kHeaderSize) return program;

    // In a file cut short, the chunk ends in zeros that pad it up to the size
    // it claims (up to 64 MB); each would read as an instruction of opcode 0.
    // Instructions end with the last one that begins in the file's own bytes.
    const size_t fromFile = std::min(chunk.bytesFromFile(), stream.getSize());
    while (stream.getPosition() < stream.getSize() && stream.getPosition() < fromFile) {
        CompInstruction ins = CompInstruction::decode(stream);
        const bool end = ins.opcode == kCompOpcodeEnd;
        if (end) program.handoffName = ins.name;
        program.instructions.push_back(std::move(ins));
        if (end) break;
    }
    return program;
}

void CompProgram::dump() const
{
    std::printf("[COMP program] %s  (%zu instr, handoff='%s')\n", name.c_str(), instructions.size(),
                handoffName.c_str());
    for (size_t i = 0; i < instructions.size(); ++i) {
        const CompInstruction& ins = instructions[i];
        const auto& a = ins.arguments;
        std::printf("    %2zu: %-26s argc=%d  fichier[%.3f, %.3f, %.3f, %.3f]  name='%s'\n", i,
                    compOpcodeName(ins.opcode).c_str(), ins.argumentCount, a[0], a[1], a[2], a[3], ins.name.c_str());
        if (ins.argumentCount == 3)
            std::printf("        -> helionyx vec (x=%.1f, y_alt=%.1f, z=%.1f)   ou angles (pitch=%.1f, yaw=%.1f, "
                        "roll=%.1f)\n",
                        a[0], a[2], -a[1], a[0], a[2], -a[1]);
        else if (ins.argumentCount == 4)
            std::printf("        -> scalaire=%.1f  helionyx vec (x=%.1f, y_alt=%.1f, z=%.1f)\n", a[0], a[1], a[3], -a[2]);
    }
}
