/*
 * Collects shape data and an optional palette, then lays them out with a leading offset table.
 */
#include "support/ShapeListWriter.h"

#include "support/ByteWriter.h"

namespace vftest {

ShapeListWriter& ShapeListWriter::shape(const std::vector<uint8_t>& shapeData)
{
    shapes_.push_back(shapeData);
    return *this;
}

ShapeListWriter& ShapeListWriter::palette(const std::vector<uint8_t>& paletteIff)
{
    palette_ = paletteIff;
    return *this;
}

ShapeListWriter& ShapeListWriter::paletteOffset(uint32_t p)
{
    paletteOffset_ = p;
    return *this;
}

std::vector<uint8_t> ShapeListWriter::build() const
{
    // The table holds one 4-byte P plus 4 bytes per shape, so the first shape starts right after
    // it. For shapes of 10 and 6 bytes: offsets 12 and 22, ending at 28.
    size_t offset = 4 + 4 * shapes_.size();
    std::vector<uint32_t> offsets;
    for (const auto& s : shapes_) {
        offsets.push_back(static_cast<uint32_t>(offset));
        offset += s.size();
    }
    const size_t total = offset + palette_.size();
    // With no palette, total equals offset, so in the example P is 28 either way; a palette would
    // start at 28. An explicit paletteOffset overrides both.
    const uint32_t p = paletteOffset_ ? *paletteOffset_ : static_cast<uint32_t>(palette_.empty() ? total : offset);
    ByteWriter w;
    w.u32le(p);
    for (uint32_t o : offsets) w.u32le(o);
    for (const auto& s : shapes_) w.bytes(s);
    w.bytes(palette_);
    return w.take();
}

} // namespace vftest
