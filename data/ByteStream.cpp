/*
 * Holds ByteStream's multi-byte reads and the single function that prints its overrun messages.
 * Each read takes at most what is left after the position and advances by what it took, so the
 * position stays within the buffer size.
 */
#include "data/ByteStream.h"

#include <cstdio>

// This only prints the message; the caller picks the return value and decides whether the position
// moves.
void ByteStream::reportOverrun(const char* what, size_t a, size_t b)
{
    std::printf("ByteStream: Attempt to %s past end of stream (%zu >= %zu)\n", what, a, b);
}

std::vector<uint8_t> ByteStream::readBytes(size_t n)
{
    if (n == 0) return {};
    // For size 10, position 8 and n 5, two bytes are left, so two are returned and the position
    // becomes 10. Only a read that starts at or past the end is reported.
    if (position_ >= size_) {
        reportOverrun("read bytes", position_, size_);
        return {};
    }
    const size_t left = size_ - position_;
    const size_t count = n < left ? n : left;
    std::vector<uint8_t> out(data_ + position_, data_ + position_ + count);
    position_ += count;
    return out;
}

void ByteStream::readInto(uint8_t* dest, size_t n)
{
    if (position_ > size_) {
        reportOverrun("read bytes", position_, size_);
        return;
    }
    if (n == 0) return;
    const size_t left = size_ - position_;
    size_t count = n;
    if (n > left) {
        // The report names the last byte asked for: position 8, n 5 and size 10 print (12 >= 10),
        // and then 2 bytes are copied.
        reportOverrun("read bytes", position_ + n - 1, size_);
        count = left;
    }
    if (count > 0) std::memcpy(dest, data_ + position_, count);
    position_ += count;
}

std::string ByteStream::readString(size_t n)
{
    if (position_ >= size_ || n == 0) return {};
    const size_t left = size_ - position_;
    const size_t count = n < left ? n : left;
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t c = data_[position_ + i];
        if (c != 0) out.push_back(static_cast<char>(c));
    }
    position_ += count;
    return out;
}

std::string ByteStream::readStringZ(size_t n)
{
    if (position_ >= size_ || n == 0) return {};
    const size_t left = size_ - position_;
    const size_t count = n < left ? n : left;
    std::string out;
    out.reserve(count);
    while (out.size() < count) {
        const uint8_t c = data_[position_++];
        if (c == 0) return out;
        out.push_back(static_cast<char>(c));
    }
    // n characters without a NUL: the next byte stands for the terminator,
    // whatever it holds; at the end of the buffer there is none to take.
    readByte();
    return out;
}
