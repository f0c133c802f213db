#include "formats/CompProgram.h"

#include "data/ByteStream.h"

CompProgram CompProgram::read(const uint8_t* data, size_t size)
{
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

    while (stream.getPosition() < stream.getSize()) {
        CompInstruction ins = CompInstruction::decode(stream);
        const bool end = ins.opcode == kCompOpcodeEnd;
        if (end) program.handoffName = ins.name;
        program.instructions.push_back(std::move(ins));
        if (end) break;
    }
    return program;
}
