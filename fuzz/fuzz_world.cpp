// World files come from the game data: the world, camera and program chunks
// must be read inside their bytes and end, whatever the sizes and names say.
#include "data/ByteStream.h"
#include "formats/CompInstruction.h"
#include "formats/CompProgram.h"
#include "formats/HXWorld.h"

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;

    // A copy of exactly `size` bytes, so that reads past the end are caught.
    const std::vector<uint8_t> bytes(data, data + size);
    HXWorld world;
    world.parse(bytes.data(), bytes.size());

    // The same bytes as a bare program chunk and as a run of instructions.
    const CompProgram program = CompProgram::read(IffChunk::whole(bytes.data(), bytes.size()));
    (void)program;
    ByteStream stream(bytes.data(), bytes.size());
    while (stream.getPosition() < stream.getSize()) {
        const CompInstruction ins = CompInstruction::decode(stream);
        if (ins.argumentCount > 4) __builtin_trap();
        (void)compOpcodeName(ins.opcode);
    }
    return 0;
}
