#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace vftest {

// Writes shape lists: a palette offset P, one offset per shape (the table
// fills the bytes up to the first shape), the shapes back to back, then an
// optional palette IFF, at P. Without a palette P is the total size.
class ShapeListWriter {
public:
    ShapeListWriter& shape(const std::vector<uint8_t>& shapeData);
    ShapeListWriter& palette(const std::vector<uint8_t>& paletteIff);
    // Writes this value as P instead of the palette's offset or the size.
    ShapeListWriter& paletteOffset(uint32_t p);

    std::vector<uint8_t> build() const;

private:
    std::vector<std::vector<uint8_t>> shapes_;
    std::vector<uint8_t> palette_;
    std::optional<uint32_t> paletteOffset_;
};

} // namespace vftest
