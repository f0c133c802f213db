#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vftest {

// Writes PKWare DCL implode streams by hand: the header (literal mode 0 or 1,
// dictionary bits 4 to 6), then binary-mode literals, copies of a chosen
// length (2 to 518) and distance, and the end code, as bits taken
// least-significant first. The last byte is padded with zero bits.
class DclWriter {
public:
    explicit DclWriter(unsigned dictionaryBits = 6, unsigned mode = 0);

    DclWriter& literal(uint8_t value);                          // binary mode
    DclWriter& literals(const std::vector<uint8_t>& values);    // binary mode
    DclWriter& copy(unsigned length, unsigned distance);
    DclWriter& end();
    DclWriter& bits(uint32_t value, unsigned count);

    std::vector<uint8_t> bytes() const { return bytes_; }

    // A greedy compressor over the writer: literals and the longest copies it
    // finds within the window, then the end code.
    static std::vector<uint8_t> compress(const std::vector<uint8_t>& data, unsigned dictionaryBits = 6);

private:
    std::vector<uint8_t> bytes_;
    size_t bitCount_ = 0;
    unsigned dictionaryBits_;
};

} // namespace vftest
