#include "data/TreArchive.h"

#include "data/ByteStream.h"

#include <algorithm>

void TreArchive::parse(const std::string& archiveName, const uint8_t* bytes, size_t length)
{
    name = archiveName;
    data = bytes;
    size = length;
    entries.clear();

    ByteStream stream(bytes, length);
    const uint32_t count = stream.readUInt32();
    stream.readUInt32();  // not used

    // The count comes from the file: never believe more entries than the
    // directory's bytes can start. A last entry cut short still reads as far
    // as it goes, with the byte stream's messages and zeros for the rest.
    const size_t room = length > headerSize ? (length - headerSize + entrySize - 1) / entrySize : 0;
    const size_t n = std::min<size_t>(count, room);
    entries.resize(n);
    for (TreEntry& entry : entries) readEntry(stream, entry);
}

void TreArchive::readEntry(ByteStream& stream, TreEntry& entry) const
{
    entry.flag = stream.readByte();
    if (stream.getPosition() + pathSize <= stream.getSize()) {
        stream.readInto(reinterpret_cast<uint8_t*>(entry.path), pathSize);
    } else {
        // Cut short: byte by byte, so the stream reports each missing byte.
        for (size_t i = 0; i < pathSize; ++i) entry.path[i] = static_cast<char>(stream.readByte());
    }
    entry.path[pathSize] = '\0';
    const uint32_t offset = stream.readUInt32();
    const uint32_t stored = stream.readUInt32();

    // Readers take size and data as given, so the entry must never reach
    // outside the archive: clip to its end (nothing left past it).
    const size_t start = std::min<size_t>(offset, size);
    entry.size = std::min<size_t>(stored, size - start);
    entry.data = data ? data + start : nullptr;
}
