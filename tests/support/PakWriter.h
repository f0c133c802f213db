#pragma once
#include "support/LzwWriter.h"

#include <cstdint>
#include <vector>

namespace vftest {

// Builds PAK archives: a 32-bit total size, one word per entry (type in the
// top byte, 24-bit offset below), then the entries' bytes in order.
class PakWriter {
public:
    // An entry stored as is (any type but 0x20 and 0x60 stays plain).
    PakWriter& plain(const std::vector<uint8_t>& bytes, uint8_t type = 0);
    // A type 0x20 entry: four unused bytes (the decoded length), then the LZW stream of `decoded`.
    PakWriter& lzw(const std::vector<uint8_t>& decoded, const LzwWriter::Options& options = {});
    // A type 0x60 entry: the expected size, two unused bytes, then a DCL stream.
    PakWriter& imploded(const std::vector<uint8_t>& stream, uint16_t expectedSize);
    // An entry whose bytes are given whole, whatever its type.
    PakWriter& raw(uint8_t type, const std::vector<uint8_t>& bytes);

    std::vector<uint8_t> build() const;

    // A PAK of the entries, each stored as is, in order.
    static std::vector<uint8_t> of(const std::vector<std::vector<uint8_t>>& entries);

    // "LZ", four unused bytes, then the LZW stream of the whole PAK.
    static std::vector<uint8_t> packLz(const std::vector<uint8_t>& pak);

private:
    struct Entry {
        uint8_t type;
        std::vector<uint8_t> bytes;
    };
    std::vector<Entry> entries_;
};

} // namespace vftest
