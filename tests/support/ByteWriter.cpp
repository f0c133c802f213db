/*
 * Appends integers, text and padding to a growing byte vector, with every writer returning *this
 * for chaining; the patch methods overwrite bytes already written once an offset or size is known.
 */
#include "support/ByteWriter.h"

namespace vftest {

ByteWriter& ByteWriter::u8(uint32_t v)
{
    // Only the low byte is kept, and the wider writers pass shifted values, so u16le(0x1234)
    // appends 0x34 then 0x12.
    data_.push_back(static_cast<uint8_t>(v));
    return *this;
}

ByteWriter& ByteWriter::u16le(uint32_t v) { return u8(v).u8(v >> 8); }
ByteWriter& ByteWriter::u16be(uint32_t v) { return u8(v >> 8).u8(v); }
ByteWriter& ByteWriter::u24le(uint32_t v) { return u8(v).u8(v >> 8).u8(v >> 16); }
ByteWriter& ByteWriter::u24be(uint32_t v) { return u8(v >> 16).u8(v >> 8).u8(v); }
ByteWriter& ByteWriter::u32le(uint32_t v) { return u8(v).u8(v >> 8).u8(v >> 16).u8(v >> 24); }
ByteWriter& ByteWriter::u32be(uint32_t v) { return u8(v >> 24).u8(v >> 16).u8(v >> 8).u8(v); }

ByteWriter& ByteWriter::str(const std::string& s)
{
    data_.insert(data_.end(), s.begin(), s.end());
    return *this;
}

ByteWriter& ByteWriter::strz(const std::string& s)
{
    return str(s).u8(0);
}

ByteWriter& ByteWriter::fixed(const std::string& s, size_t width, uint8_t fillByte)
{
    for (size_t i = 0; i < width; ++i) u8(i < s.size() ? static_cast<uint8_t>(s[i]) : fillByte);
    return *this;
}

ByteWriter& ByteWriter::bytes(const std::vector<uint8_t>& b)
{
    data_.insert(data_.end(), b.begin(), b.end());
    return *this;
}

ByteWriter& ByteWriter::bytes(const uint8_t* p, size_t n)
{
    data_.insert(data_.end(), p, p + n);
    return *this;
}

ByteWriter& ByteWriter::fill(size_t count, uint8_t value)
{
    data_.insert(data_.end(), count, value);
    return *this;
}

ByteWriter& ByteWriter::align(size_t alignment, uint8_t value)
{
    while (alignment != 0 && data_.size() % alignment != 0) u8(value);
    return *this;
}

void ByteWriter::patchU32le(size_t at, uint32_t v)
{
    // at() throws std::out_of_range unless all four bytes already exist, so patching never grows
    // the buffer.
    for (int i = 0; i < 4; ++i) data_.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

void ByteWriter::patchU32be(size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) data_.at(at + i) = static_cast<uint8_t>(v >> (8 * (3 - i)));
}

void ByteWriter::patchU24le(size_t at, uint32_t v)
{
    for (int i = 0; i < 3; ++i) data_.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace vftest
