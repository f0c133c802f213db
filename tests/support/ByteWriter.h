#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vftest {

// Builds test data byte by byte: little- and big-endian integers of 8 to 32
// bits, 24-bit values, texts and padding.
class ByteWriter {
public:
    ByteWriter& u8(uint32_t v);
    ByteWriter& u16le(uint32_t v);
    ByteWriter& u16be(uint32_t v);
    ByteWriter& u24le(uint32_t v);
    ByteWriter& u24be(uint32_t v);
    ByteWriter& u32le(uint32_t v);
    ByteWriter& u32be(uint32_t v);
    ByteWriter& i16le(int32_t v) { return u16le(static_cast<uint32_t>(v)); }
    ByteWriter& i32le(int32_t v) { return u32le(static_cast<uint32_t>(v)); }
    ByteWriter& i16be(int32_t v) { return u16be(static_cast<uint32_t>(v)); }
    ByteWriter& i32be(int32_t v) { return u32be(static_cast<uint32_t>(v)); }
    // The text's bytes, no terminator.
    ByteWriter& str(const std::string& s);
    // The text's bytes and a NUL.
    ByteWriter& strz(const std::string& s);
    // The text in a field of `width` bytes, cut or filled with `fill`.
    ByteWriter& fixed(const std::string& s, size_t width, uint8_t fill = 0);
    ByteWriter& bytes(const std::vector<uint8_t>& b);
    ByteWriter& bytes(const uint8_t* p, size_t n);
    ByteWriter& fill(size_t count, uint8_t value = 0);
    // Pads with `value` until the size is a multiple of `alignment`.
    ByteWriter& align(size_t alignment, uint8_t value = 0);

    // Overwrites already written bytes (for sizes and offsets known later).
    void patchU32le(size_t at, uint32_t v);
    void patchU32be(size_t at, uint32_t v);
    void patchU24le(size_t at, uint32_t v);

    size_t size() const { return data_.size(); }
    const std::vector<uint8_t>& data() const { return data_; }
    std::vector<uint8_t> take() { return std::move(data_); }

private:
    std::vector<uint8_t> data_;
};

} // namespace vftest
