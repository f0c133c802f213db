#pragma once
#include <cstddef>
#include <cstdint>

// A view over the bytes of an AdLib timbre bank file: a directory of 6-byte
// entries (patch, bank, 32-bit little-endian offset of the record), closed by
// an entry whose bank is 0xFF, then records that begin with their own 16-bit
// length. Null and 0 when there is no bank.
struct TimbreBank {
    const uint8_t* data = nullptr;
    size_t size = 0;

    // The record of (bank, patch) from the first matching directory entry;
    // null when the bank is absent, the directory ends first, or the record
    // does not lie wholly inside the file.
    const uint8_t* findTimbre(uint8_t bank, uint8_t patch) const;
    // Bytes from a record to the end of the file (at least its own length).
    size_t bytesFrom(const uint8_t* record) const { return size - static_cast<size_t>(record - data); }
};
