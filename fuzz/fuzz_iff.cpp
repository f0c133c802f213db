// Walks arbitrary bytes as an IFF file through nested handler maps, the way the
// game's readers do, and reads every handled chunk with a ByteStream driven by
// the chunk's own bytes.
#include "data/ByteStream.h"
#include "data/IffSaxLexer.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kMaxDepth = 4;  // the deepest nesting the game's readers use

void readFields(const uint8_t* data, size_t size)
{
    ByteStream s(data, size);
    ByteStream ops = s;  // a second cursor over the same bytes picks the reads
    for (int i = 0; i < 64; ++i) {
        switch (ops.readByte() % 20) {
        case 0: s.readByte(); break;
        case 1: s.readShort(); break;
        case 2: s.readUShort(); break;
        case 3: s.readUShortBE(); break;
        case 4: s.readInt24(); break;
        case 5: s.readInt24Padded(); break;
        case 6: s.readInt32(); break;
        case 7: s.readUInt32(); break;
        case 8: s.readUInt32BE(); break;
        case 9: s.readFixed8_8(); break;
        case 10: s.readFixed24_8(); break;
        case 11: s.skip(ops.readByte()); break;
        case 12: s.moveBack(static_cast<int8_t>(ops.readByte())); break;
        case 13: s.peekByte(); s.peekNextByte(); break;
        case 14: s.readBytes(ops.readByte()); break;
        case 15: {
            uint8_t dest[256];
            s.readInto(dest, ops.readByte());
            break;
        }
        case 16: s.readString(ops.readByte()); break;
        case 17: s.readStringZ(ops.readByte()); break;
        case 18: (void)*s.getCurrentPtr(); break;
        default: s.setBuffer(data, size); break;
        }
    }
}

IffHandlerMap levelMap(int depth)
{
    IffHandlerMap map;
    for (const char* tag : {"DATA", "INFO", "PALT", "NAME", "A", ""})
        map[tag] = [](const uint8_t* data, size_t size) {
            if (size > 0) readFields(data, size);
        };
    for (const char* type : {"ROOT", "SUBF", "LIST"})
        map[type] = [depth](const IffChunk& chunk) {
            if (depth + 1 < kMaxDepth) IffSaxLexer().parseMemory(chunk, levelMap(depth + 1));
        };
    return map;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IffSaxLexer().parseMemory(data, size, levelMap(0));
    return 0;
}
