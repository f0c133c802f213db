#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A cursor over a borrowed byte buffer through which every reader of the game's
// files takes its values. It never fails loudly: each read tests its bound once,
// and a read that does not fit prints one line on standard output, yields zero
// and leaves the position where it was, so a damaged file gives messages and
// neutral values rather than a stopped program.
//
// Values are little-endian unless the name says BE. The stream keeps the start
// of the buffer and a position (not a moving pointer), so that a position past
// the end (possible after readInt24Padded on the last three bytes) never forms
// an out-of-range pointer.
class ByteStream {
public:
    ByteStream() = default;
    ByteStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // Rebinds the stream to another buffer, at position 0.
    void setBuffer(const uint8_t* data, size_t size)
    {
        data_ = data;
        size_ = size;
        position_ = 0;
    }

    // The next unread byte (the end of the buffer when the position is past it).
    const uint8_t* getCurrentPtr() const { return data_ ? data_ + (position_ < size_ ? position_ : size_) : nullptr; }
    size_t getPosition() const { return position_; }
    size_t getSize() const { return size_; }

    uint8_t readByte()
    {
        if (position_ < size_) return data_[position_++];
        reportOverrun("read", position_, size_);
        return 0;
    }

    int16_t readShort()
    {
        if (position_ + 1 < size_) return static_cast<int16_t>(takeU16le());
        reportOverrun("read short", position_ + 1, size_);
        return 0;
    }

    uint16_t readUShort()
    {
        if (position_ + 1 < size_) return takeU16le();
        reportOverrun("read ushort", position_ + 1, size_);
        return 0;
    }

    uint16_t readUShortBE()
    {
        if (position_ + 1 < size_) {
            const uint8_t* p = data_ + position_;
            position_ += 2;
            return static_cast<uint16_t>(p[0] << 8 | p[1]);
        }
        reportOverrun("read ushort BE", position_ + 1, size_);
        return 0;
    }

    // Three bytes, bit 23 extended as the sign.
    int32_t readInt24()
    {
        if (position_ + 2 < size_) {
            const int32_t v = peekInt24();
            position_ += 3;
            return v;
        }
        reportOverrun("read int24", position_ + 2, size_);
        return 0;
    }

    // A 24-bit value stored in a 4-byte field: three bytes are read and the
    // fourth skipped, whether or not it is present.
    int32_t readInt24Padded()
    {
        if (position_ + 3 <= size_) {
            const int32_t v = peekInt24();
            position_ += 4;
            return v;
        }
        reportOverrun("read int24", position_ + 2, size_);
        return 0;
    }

    int32_t readInt32()
    {
        if (position_ + 3 < size_) return static_cast<int32_t>(takeU32le());
        reportOverrun("read int32", position_ + 3, size_);
        return 0;
    }

    uint32_t readUInt32()
    {
        if (position_ + 3 < size_) return takeU32le();
        reportOverrun("read uint32", position_ + 3, size_);
        return 0;
    }

    uint32_t readUInt32BE()
    {
        if (position_ + 3 < size_) {
            const uint8_t* p = data_ + position_;
            position_ += 4;
            return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
        }
        reportOverrun("read uint32 BE", position_ + 3, size_);
        return 0;
    }

    // Unsigned 8.8 fixed point whose fraction counts 255ths, so a low byte of
    // 0xFF adds exactly 1.
    float readFixed8_8()
    {
        if (position_ + 1 < size_) {
            const uint16_t v = takeU16le();
            return static_cast<float>(v >> 8) + static_cast<float>(v & 0xFF) / 255.0f;
        }
        reportOverrun("read ushort", position_ + 1, size_);
        return 0.0f;
    }

    // Signed 24.8 fixed point, fraction in 255ths; the fraction is added to the
    // (arithmetically shifted) whole part also when that part is negative.
    float readFixed24_8()
    {
        if (position_ + 3 < size_) {
            const int32_t v = static_cast<int32_t>(takeU32le());
            return static_cast<float>(v >> 8) + static_cast<float>(v & 0xFF) / 255.0f;
        }
        reportOverrun("read int32", position_ + 3, size_);
        return 0.0f;
    }

    // Advances n bytes. Asked for more than is left, it stops on the last byte
    // of the buffer rather than at its end; with nothing left it does nothing.
    void skip(size_t n)
    {
        if (position_ >= size_) return;
        const size_t left = size_ - position_;
        position_ += n <= left ? n : left - 1;
    }

    // Steps back n bytes, never before the start.
    void moveBack(int32_t n)
    {
        if (n <= 0 || position_ == 0) return;
        const size_t back = static_cast<size_t>(n);
        position_ = back > position_ ? 0 : position_ - back;
    }

    // The byte at the cursor; 0 at the very end (silently) and past it.
    uint8_t peekByte() const
    {
        if (position_ < size_) return data_[position_];
        if (position_ > size_) reportOverrun("peek", position_, size_);
        return 0;
    }

    // The byte after the one at the cursor; 0 when there is none.
    uint8_t peekNextByte() const
    {
        if (position_ + 1 < size_) return data_[position_ + 1];
        if (position_ + 1 > size_) reportOverrun("peek", position_, size_);
        return 0;
    }

    // Up to n bytes, cut silently to what is left.
    std::vector<uint8_t> readBytes(size_t n);
    // Copies up to n bytes into dest; reports a request that runs past the end
    // and leaves the rest of dest untouched.
    void readInto(uint8_t* dest, size_t n);
    // A fixed field of n bytes: all of them consumed, NUL bytes dropped wherever they stand.
    std::string readString(size_t n);
    // A NUL-terminated text of at most n characters; the terminator (or, after
    // n characters, the byte that stands in its place) is consumed too.
    std::string readStringZ(size_t n);

private:
    uint16_t takeU16le()
    {
        const uint8_t* p = data_ + position_;
        position_ += 2;
        return static_cast<uint16_t>(p[0] | p[1] << 8);
    }

    uint32_t takeU32le()
    {
        uint32_t v;
        std::memcpy(&v, data_ + position_, 4);
        position_ += 4;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        v = __builtin_bswap32(v);
#endif
        return v;
    }

    int32_t peekInt24() const
    {
        const uint8_t* p = data_ + position_;
        const uint32_t v = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
        return static_cast<int32_t>(p[2] & 0x80 ? v | 0xFF000000u : v);
    }

    // Prints "ByteStream: Attempt to <what> past end of stream (a >= b)".
    [[gnu::cold]] static void reportOverrun(const char* what, size_t a, size_t b);

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t position_ = 0;
};
