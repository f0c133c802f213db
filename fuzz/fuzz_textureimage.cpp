// Texture images built from data: sizes, frame counts, transparency modes,
// pixel arrays and palette ranges as a texture reader takes them from a file.
// Layout of the input: width (u16), height (u16), frame count (u16), mode (u8),
// then a palette range record, then the pixel bytes.
#include <cstddef>
#include <cstdint>

#include "data/ByteStream.h"
#include "display/TextureImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ByteStream stream(data, size);
    const uint16_t width = stream.readUShort();
    const uint16_t height = stream.readUShort();
    const uint16_t frames = stream.readUShort();
    const uint8_t mode = stream.readByte();

    static uint8_t palette[256 * 4];
    readPaletteRange(palette, stream);

    TextureImage image;
    image.create("FUZZ", width, height, mode & 1);
    image.palette = palette;
    const size_t used = stream.getPosition() < size ? stream.getPosition() : size;
    image.replaceData(data + used, size - used);
    image.frameCount = frames;
    image.texture();
    for (int i = 0; i < 40; ++i) image.updateAnimation();
    image.setPixels(data, size);
    image.texture();
    return 0;
}
