/*
 * Builds smoke set files as IFF bytes. typeBody and typeBodyOfShapes each make one TYPE body, and
 * smokeFile wraps a list of bodies under FORM SMOK, after an INFO chunk that holds their count.
 * smokeFileOf chains the two, giving each type its own colour.
 */
#include "support/SmokeSetWriter.h"

#include "support/IffWriter.h"
#include "support/PakWriter.h"
#include "support/ShapeChunkWriter.h"

namespace vftest::smokefile {

Bytes typeBody(const std::vector<RleImage>& frames)
{
    IffWriter body;
    body.form("SMOK", IffWriter().chunk("INFO", Bytes{1, 2, 3, 4}).chunk("ANIM", Bytes{0, 1, 2}));
    // Without frames no FORM SHAP is written at all, rather than an empty one.
    if (!frames.empty()) body.form("SHAP", IffWriter().chunk("SHAP", shapechunk::pak(frames)));
    return body.take();
}

Bytes typeBodyOfShapes(const std::vector<Bytes>& shapes)
{
    IffWriter body;
    body.form("SMOK", IffWriter().chunk("INFO", Bytes{1, 2, 3, 4}).chunk("ANIM", Bytes{0}));
    body.form("SHAP", IffWriter().chunk("SHAP", PakWriter::of(shapes)));
    return body.take();
}

Bytes smokeFile(const std::vector<Bytes>& typeBodies)
{
    IffWriter smok;
    // The count is a single byte, so 300 types would be written as 44.
    smok.chunk("INFO", Bytes{static_cast<uint8_t>(typeBodies.size())});
    for (const Bytes& type : typeBodies) smok.form("TYPE", type);
    return IffWriter().form("SMOK", smok).take();
}

Bytes smokeFileOf(size_t types)
{
    std::vector<Bytes> bodies;
    for (size_t t = 0; t < types; ++t) {
        std::vector<RleImage> frames;
        // Because f runs up to t inclusive, type 2 gets three frames, of widths 2, 3 and 4.
        for (size_t f = 0; f <= t; ++f)
            frames.push_back(shapechunk::picture(static_cast<int>(2 + f), 3, static_cast<uint8_t>(100 + t)));
        bodies.push_back(typeBody(frames));
    }
    return smokeFile(bodies);
}

} // namespace vftest::smokefile
