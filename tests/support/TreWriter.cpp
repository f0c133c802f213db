/*
 * Builds TRE archives in memory: entries are recorded in order, then build() writes the header,
 * the directory and the stored files' bytes. offsetOf() repeats build()'s offset walk, so tests
 * can aim raw entries.
 */
#include "support/TreWriter.h"

#include "support/ByteWriter.h"

namespace vftest {

TreWriter& TreWriter::file(const std::string& path, const std::vector<uint8_t>& bytes, uint8_t flag)
{
    entries_.push_back({path, flag, bytes, std::nullopt, static_cast<uint32_t>(bytes.size())});
    return *this;
}

TreWriter& TreWriter::file(const std::string& path, const std::string& text, uint8_t flag)
{
    return file(path, std::vector<uint8_t>(text.begin(), text.end()), flag);
}

TreWriter& TreWriter::rawEntry(const std::string& path, uint32_t offset, uint32_t size, uint8_t flag)
{
    entries_.push_back({path, flag, {}, offset, size});
    return *this;
}

TreWriter& TreWriter::count(uint32_t n)
{
    count_ = n;
    return *this;
}

uint32_t TreWriter::offsetOf(size_t i) const
{
    // Stored bytes begin after the header and every directory entry: with two entries that is 8 +
    // 148 = 156.
    size_t at = headerSize + entrySize * entries_.size();
    for (size_t k = 0; k < entries_.size(); ++k) {
        if (entries_[k].offset) {
            // Raw entries answer with their given offset and take no room in the data.
            if (k == i) return *entries_[k].offset;
            continue;
        }
        if (k == i) return static_cast<uint32_t>(at);
        at += entries_[k].bytes.size();
    }
    // An index past the end gives the point where the data ends.
    return static_cast<uint32_t>(at);
}

std::vector<uint8_t> TreWriter::build() const
{
    ByteWriter w;
    w.u32le(count_ ? *count_ : static_cast<uint32_t>(entries_.size())).u32le(0);
    size_t at = headerSize + entrySize * entries_.size();
    for (const Entry& e : entries_) {
        const uint32_t offset = e.offset ? *e.offset : static_cast<uint32_t>(at);
        if (!e.offset) at += e.bytes.size();
        w.u8(e.flag).fixed(e.path, 65).u32le(offset).u32le(e.size);
    }
    for (const Entry& e : entries_)
        if (!e.offset) w.bytes(e.bytes);
    return w.take();
}

} // namespace vftest
