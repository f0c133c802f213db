/*
 * Collects entries in call order and lays them out only in build(): a size word, one
 * type-and-offset word per entry, then every entry's bytes back to back. The typed helpers only
 * shape an entry's bytes and all of them end in raw().
 */
#include "support/PakWriter.h"

#include "support/ByteWriter.h"

namespace vftest {

PakWriter& PakWriter::raw(uint8_t type, const std::vector<uint8_t>& bytes)
{
    entries_.push_back({type, bytes});
    return *this;
}

PakWriter& PakWriter::plain(const std::vector<uint8_t>& bytes, uint8_t type)
{
    return raw(type, bytes);
}

PakWriter& PakWriter::lzw(const std::vector<uint8_t>& decoded, const LzwWriter::Options& options)
{
    ByteWriter w;
    // The length word is written before the encoded stream.
    w.u32le(static_cast<uint32_t>(decoded.size())).bytes(LzwWriter::encode(decoded, options));
    return raw(0x20, w.take());
}

PakWriter& PakWriter::imploded(const std::vector<uint8_t>& stream, uint16_t expectedSize)
{
    ByteWriter w;
    w.u16le(expectedSize).u16le(0).bytes(stream);
    return raw(0x60, w.take());
}

std::vector<uint8_t> PakWriter::build() const
{
    ByteWriter w;
    // The first entry starts right after the size word and the table: with three entries that is 4
    // + 4 * 3 = 16.
    size_t offset = 4 + 4 * entries_.size();
    size_t total = offset;
    for (const Entry& e : entries_) total += e.bytes.size();
    w.u32le(static_cast<uint32_t>(total));
    for (const Entry& e : entries_) {
        // Only the low 24 bits of the offset are kept, with the type above them, so type 0x20 at
        // offset 16 gives the word 0x20000010.
        w.u32le(uint32_t{e.type} << 24 | static_cast<uint32_t>(offset & 0xFFFFFF));
        offset += e.bytes.size();
    }
    for (const Entry& e : entries_) w.bytes(e.bytes);
    return w.take();
}

std::vector<uint8_t> PakWriter::of(const std::vector<std::vector<uint8_t>>& entries)
{
    PakWriter writer;
    for (const auto& entry : entries) writer.plain(entry);
    return writer.build();
}

std::vector<uint8_t> PakWriter::packLz(const std::vector<uint8_t>& pak)
{
    ByteWriter w;
    // The four bytes after "LZ" are written as zero, and the whole built PAK is encoded as one
    // stream.
    w.str("LZ").u32le(0).bytes(LzwWriter::encode(pak));
    return w.take();
}

} // namespace vftest
