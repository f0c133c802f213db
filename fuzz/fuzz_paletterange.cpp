// Palette ranges read one after the other from data, as the readers of
// texture and palette records meet them.
#include <cstddef>
#include <cstdint>

#include "data/ByteStream.h"
#include "display/TextureImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t palette[256 * 4] = {};
    uint8_t copy[256 * 4] = {};
    ByteStream stream(data, size);
    while (stream.getPosition() < stream.getSize()) {
        const size_t before = stream.getPosition();
        readPaletteRange(palette, stream);
        if (stream.getPosition() == before) break;
    }
    copyPaletteSkippingKeyColors(copy, palette, size % 2 == 0);
    return 0;
}
