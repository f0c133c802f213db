/*
 * Pairs a chunk's bytes with how many leading bytes came from the file and a pointer to that
 * file's remaining padding allowance, which parts inherit.
 */
#include "data/IffChunk.h"

#include <algorithm>

IffChunk::IffChunk(const uint8_t* bytes, size_t length, size_t present, uint64_t* paddingLeft)
    : data(bytes), size(bytes ? length : 0), present_(std::min(present, bytes ? length : 0)), paddingLeft_(paddingLeft)
{
}

IffChunk IffChunk::whole(const uint8_t* data, size_t size)
{
    return IffChunk(data, size, size, nullptr);
}

size_t IffChunk::recordBytesFromFile(size_t recordSize) const
{
    if (recordSize == 0) return size;
    // Rounds up to whole records: 10 file bytes with 4-byte records give 3 records, 12 bytes.
    const size_t records = present_ / recordSize + (present_ % recordSize != 0 ? 1 : 0);
    return records > size / recordSize ? size : records * recordSize;
}

IffChunk IffChunk::part(size_t offset, size_t length) const
{
    if (!data || offset >= size) return IffChunk(nullptr, 0, 0, paddingLeft_);
    const size_t taken = std::min(length, size - offset);
    // A part starting past the file bytes has none from the file.
    const size_t present = present_ > offset ? present_ - offset : 0;
    return IffChunk(data + offset, taken, present, paddingLeft_);
}
