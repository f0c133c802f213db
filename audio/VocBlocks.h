#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// The layout of a Creative Voice file that both its reader of lengths and
// its decoder walk: the magic that opens it, the block types, and the
// little-endian fields. Kept in one place so the two agree on what a clip is.
namespace VocBlocks {

inline constexpr char kMagic[] = "Creative Voice File\x1A";
inline constexpr size_t kMagicLength = sizeof kMagic - 1;

// Block types.
inline constexpr uint8_t kEnd = 0;
inline constexpr uint8_t kSound = 1;
inline constexpr uint8_t kContinue = 2;
inline constexpr uint8_t kSilence = 3;
inline constexpr uint8_t kExtended = 8;
inline constexpr uint8_t kNewSound = 9;

// An unsigned little-endian field of `bytes` bytes (at most 4).
inline uint32_t little(const uint8_t* p, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
    return value;
}

// Whether the bytes open with the magic and hold the offset of the first
// block that follows it.
inline bool hasHeader(const uint8_t* bytes, size_t size)
{
    return bytes && size >= kMagicLength + 2 && std::memcmp(bytes, kMagic, kMagicLength) == 0;
}

// Offset of the first block; only after hasHeader().
inline size_t firstBlock(const uint8_t* bytes)
{
    return little(bytes + kMagicLength, 2);
}

// Sample rate of a sound or silence block's time constant.
inline double rateOfTimeConstant(uint8_t constant)
{
    return 1000000.0 / (256 - constant);
}

// Sample rate of each channel of an extended block's time constant, which
// counts the frames of all channels together.
inline double rateOfExtended(uint32_t constant, int channels)
{
    return 256000000.0 / (65536 - constant) / channels;
}

} // namespace VocBlocks
