/*
 * Wraps RLE-encoded pictures in the framings that layout files use: fill-byte headers, an "LZ" LZW
 * envelope and PAK archives of plain or headed shapes.
 */
#include "support/ShapeChunkWriter.h"

#include "support/ByteWriter.h"
#include "support/LzwWriter.h"
#include "support/PakWriter.h"

namespace vftest::shapechunk {

Bytes headed(const RleImage& image, size_t header, uint8_t fill)
{
    ByteWriter w;
    w.fill(header, fill).bytes(encodeRleShape(image));
    return w.take();
}

Bytes lzPacked(const Bytes& unpacked)
{
    ByteWriter w;
    // The four bytes after "LZ" hold the unpacked length, little-endian.
    w.str("LZ").u32le(static_cast<uint32_t>(unpacked.size())).bytes(LzwWriter::encode(unpacked));
    return w.take();
}

Bytes lzHeaded(const RleImage& image, size_t header)
{
    // The header bytes use the default fill 0xEE and are compressed together with the shape.
    return lzPacked(headed(image, header));
}

Bytes pak(const std::vector<RleImage>& images)
{
    PakWriter writer;
    for (const RleImage& image : images) writer.plain(encodeRleShape(image));
    return writer.build();
}

Bytes headedPak(const std::vector<RleImage>& images)
{
    PakWriter writer;
    // Each entry is headed with 8 bytes of 0xEE.
    for (const RleImage& image : images) writer.plain(headed(image, 8));
    return writer.build();
}

RleImage picture(int width, int height, uint8_t colour)
{
    return RleImage::filled(width, height, colour);
}

} // namespace vftest::shapechunk
