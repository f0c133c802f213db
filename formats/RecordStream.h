#pragma once
#include "data/ByteStream.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

// A byte stream over one record or chunk whose fields lie back to back. When a
// field does not fit in what is left, the byte stream reports it and gives 0;
// this stream then moves to the end, so that every later field is missing too
// (and reported) instead of being taken from the leftover bytes of the field
// that did not fit. Fields past the end of a cut-short record are thus 0 at
// their own offsets, never bytes that belong to another field.
class RecordStream {
public:
    RecordStream(const uint8_t* data, size_t size) : stream_(data, data ? size : 0) {}

    uint8_t readByte() { return field([](ByteStream& s) { return s.readByte(); }); }
    int16_t readShort() { return field([](ByteStream& s) { return s.readShort(); }); }
    uint16_t readUShort() { return field([](ByteStream& s) { return s.readUShort(); }); }
    int32_t readInt32() { return field([](ByteStream& s) { return s.readInt32(); }); }
    uint32_t readUInt32() { return field([](ByteStream& s) { return s.readUInt32(); }); }
    float readFixed8_8() { return field([](ByteStream& s) { return s.readFixed8_8(); }); }
    float readFixed24_8() { return field([](ByteStream& s) { return s.readFixed24_8(); }); }
    // A 24-bit value in a 4-byte field; its fourth byte may be missing at the very end.
    int32_t readInt24Padded() { return field([](ByteStream& s) { return s.readInt24Padded(); }); }

    // A fixed field of n bytes, NUL bytes dropped; cut silently at the end.
    std::string readString(size_t n) { return stream_.readString(n); }
    // A fixed field of n bytes holding a text: the characters before its
    // first NUL; all n bytes consumed (cut silently at the end).
    std::string readTextField(size_t n);
    // A NUL-terminated text of at most n characters, as the byte stream reads it.
    std::string readStringZ(size_t n) { return stream_.readStringZ(n); }
    // A text up to its NUL (consumed) or the end, whichever comes first; at
    // most maxChars characters are kept, the rest up to the NUL is passed over.
    std::string readText(size_t maxChars = SIZE_MAX);

    // Passes over n bytes, stopping at the end.
    void skip(size_t n);

    size_t position() const { return stream_.getPosition(); }
    size_t size() const { return stream_.getSize(); }
    size_t remaining() const { return position() < size() ? size() - position() : 0; }
    bool atEnd() const { return remaining() == 0; }

private:
    // A read that does not fit leaves the byte stream's position where it was.
    template <typename Read>
    std::invoke_result_t<Read, ByteStream&> field(Read read)
    {
        const size_t before = stream_.getPosition();
        const auto value = read(stream_);
        if (stream_.getPosition() == before) toEnd();
        return value;
    }
    void toEnd();

    ByteStream stream_;
};
