/*
 * Builds plaque files from the inside out: fontBody makes a FONT form's body, glyphPak makes a PAK
 * of glyph pictures to go in it, and plaqueFile wraps the bodies, plus an optional picture PAK, in
 * FORM PLAQ.
 */
#include "support/PlaqueWriter.h"

#include "support/IffWriter.h"
#include "support/ShapeChunkWriter.h"

namespace vftest::plaquefile {

Bytes fontBody(const std::vector<std::string>& kinds, const Bytes& glyphs)
{
    IffWriter body;
    // Each kind chunk carries a single zero byte.
    for (const std::string& kind : kinds) body.chunk(kind, Bytes{0});
    if (!glyphs.empty()) body.chunk("SHAP", glyphs);
    return body.take();
}

Bytes glyphPak(size_t count)
{
    std::vector<RleImage> glyphs;
    for (size_t c = 0; c < count; ++c)
        glyphs.push_back(shapechunk::picture(static_cast<int>(c % 5 + 1), 5, static_cast<uint8_t>(c)));
    return shapechunk::pak(glyphs);
}

Bytes glyphPakWithExtraByte(size_t count)
{
    Bytes bytes = glyphPak(count);
    bytes.push_back(0);
    return bytes;
}

Bytes plaqueFile(const std::vector<Bytes>& fontBodies, const std::vector<RleImage>& shapes)
{
    IffWriter plaq;
    for (const Bytes& font : fontBodies) plaq.form("FONT", font);
    // INFO always holds the bytes 1 and 2 and comes just before SHAP.
    if (!shapes.empty()) plaq.chunk("INFO", Bytes{1, 2}).chunk("SHAP", shapechunk::pak(shapes));
    return IffWriter().form("PLAQ", plaq).take();
}

} // namespace vftest::plaquefile
