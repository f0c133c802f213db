/*
 * Builds the ejection art archive with PakWriter: the first eight entries are nested PAKs of solid
 * 6x4 RLE boxes, and a shape list of boxes follows only once eight counts are given.
 */
#include "support/EjectArtWriter.h"

#include "support/PakWriter.h"
#include "support/RleWriter.h"
#include "support/ShapeListWriter.h"

namespace vftest::ejectfile {

namespace {

Bytes box(uint8_t colour)
{
    return encodeRleShape(RleImage::filled(6, 4, colour));
}

} // namespace

Bytes nestedArt(size_t count, uint8_t base)
{
    PakWriter pak;
    for (size_t i = 0; i < count; ++i) pak.plain(box(static_cast<uint8_t>(base + i)));
    return pak.build();
}

Bytes ejectPak(const std::vector<size_t>& shapesPerEntry, size_t listShapes)
{
    PakWriter pak;
    for (size_t i = 0; i < shapesPerEntry.size() && i < 8; ++i)
        pak.plain(nestedArt(shapesPerEntry[i], static_cast<uint8_t>(10 * (i + 1))));
    // Counts past the eighth are dropped, so the list is always entry 8.
    if (shapesPerEntry.size() >= 8) {
        ShapeListWriter list;
        for (size_t i = 0; i < listShapes; ++i) list.shape(box(static_cast<uint8_t>(200 + i)));
        pak.plain(list.build());
    }
    return pak.build();
}

} // namespace vftest::ejectfile
