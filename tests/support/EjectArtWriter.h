#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vftest {

// Writes the ejection art archive: a PAK whose entries 0 to 7 are PAKs of
// shapes (each names its own size in its first word, as every PAK does) and
// whose entry 8 is a shape list.
namespace ejectfile {

using Bytes = std::vector<uint8_t>;

// A nested archive of `count` shapes, shape i a 6x4 box of colour base + i.
Bytes nestedArt(size_t count, uint8_t base);
// The whole archive: entry i of the first eight holds shapesPerEntry[i]
// shapes; then a shape list of `listShapes` shapes. Fewer than eight counts
// leave the later entries (and the list) out.
Bytes ejectPak(const std::vector<size_t>& shapesPerEntry, size_t listShapes);

} // namespace ejectfile

} // namespace vftest
