/*
 * Assembles navigation map files from parts: map entries packed behind an LZ header, overlay
 * shapes with one of two headers, and the outer NMAP form. That form skips absent parts but always
 * writes TEXT.
 */
#include "support/NavMapWriter.h"

#include "support/ByteWriter.h"
#include "support/IffWriter.h"
#include "support/ShapeChunkWriter.h"

namespace vftest::navmapfile {

Bytes rawEntry(const std::string& name, uint32_t size, const Bytes& data)
{
    ByteWriter w;
    w.fixed(name, 8).u32le(size).bytes(data);
    return w.take();
}

Bytes mapEntry(const std::string& name, const RleImage& image)
{
    const Bytes packed = shapechunk::lzHeaded(image, 8);
    return rawEntry(name, static_cast<uint32_t>(packed.size()), packed);
}

Bytes overlay(const RleImage& image, bool wild, bool packed)
{
    ByteWriter w;
    if (wild) {
        // The 4 tag bytes and 12 filler bytes make a 16-byte header ahead of the shape, against 8
        // bytes in the other branch.
        w.str("wild").fill(12, 0x33);
    } else {
        w.fill(8, 0x44);
    }
    w.bytes(encodeRleShape(image));
    return packed ? shapechunk::lzPacked(w.data()) : w.take();
}

Bytes navMapFile(const Bytes& maps, const Bytes& font, const Bytes& shap)
{
    IffWriter body;
    // The chunk order is fixed at MAPS, FONT, TEXT, SHAP whichever of them are present.
    if (!maps.empty()) body.chunk("MAPS", maps);
    if (!font.empty()) body.chunk("FONT", font);
    body.chunk("TEXT", "MAP TEXT");
    if (!shap.empty()) body.chunk("SHAP", shap);
    return IffWriter().form("NMAP", body).take();
}

} // namespace vftest::navmapfile
