/*
 * Finds a timbre record by walking the directory from its first entry in 6-byte steps, giving up
 * at the end marker or when no whole entry is left. It returns a pointer into the bank's own bytes
 * only after the record's 16-bit length has been checked against the file size.
 */
#include "audio/TimbreBank.h"

namespace {

constexpr size_t kEntrySize = 6;
constexpr uint8_t kEndOfDirectory = 0xFF;

}  // namespace

const uint8_t* TimbreBank::findTimbre(uint8_t bank, uint8_t patch) const
{
    if (!data) return nullptr;
    for (size_t at = 0; at + kEntrySize <= size; at += kEntrySize) {
        const uint8_t* entry = data + at;
        if (entry[1] == kEndOfDirectory) return nullptr;
        if (entry[0] != patch || entry[1] != bank) continue;
        // 64-bit sums: the offset is a full 32-bit value from the file.
        const uint64_t offset = static_cast<uint64_t>(entry[2]) | static_cast<uint64_t>(entry[3]) << 8 |
                                static_cast<uint64_t>(entry[4]) << 16 | static_cast<uint64_t>(entry[5]) << 24;
        if (offset + 2 > size) return nullptr;
        const uint64_t length = static_cast<uint64_t>(data[offset] | data[offset + 1] << 8);
        if (offset + length > size) return nullptr;
        return data + offset;
    }
    return nullptr;
}
