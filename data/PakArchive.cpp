#include "data/PakArchive.h"

#include "data/LZBuffer.h"
#include "data/PkwareExplode.h"

#include <algorithm>

namespace {

// Decompressed entries keep their data from byte 4 on; bytes 0 and 1 of an
// imploded entry give its expected size.
constexpr size_t kEntryHeaderSize = 4;
// "LZ" and four unused bytes precede the LZW stream of a packed PAK.
constexpr size_t kPackedHeaderSize = 6;

// True when the entry's bytes became a block of its own (an exploded one).
bool decompressEntry(PakEntry& entry)
{
    if (entry.type == PakArchive::kTypeLzw && entry.size > kEntryHeaderSize) {
        size_t decodedSize = 0;
        entry.data = LZBuffer::DecodeLZW(entry.data + kEntryHeaderSize, entry.size - kEntryHeaderSize, decodedSize);
        entry.size = entry.data ? decodedSize : 0;
        entry.type = 0;
    } else if (entry.type == PakArchive::kTypeImploded && entry.size > kEntryHeaderSize) {
        const int expected = entry.data[0] | entry.data[1] << 8;
        size_t explodedSize = 0;
        entry.data = pkwareDecompress(entry.data + kEntryHeaderSize, entry.size - kEntryHeaderSize, explodedSize);
        entry.size = explodedSize;
        if (explodedSize != static_cast<size_t>(expected))
            printf("Warning: PKWare decompression size mismatch: expected %d, got %zu\n", expected, explodedSize);
        entry.type = 0;
        return entry.data != nullptr;
    } else if (entry.type == PakArchive::kTypeImploded) {
        entry.data = nullptr;
        entry.size = 0;
        entry.type = PakArchive::kTypeEmptyImploded;
    }
    return false;
}

} // namespace

void PakArchive::parse(const char* name, const uint8_t* data, size_t size)
{
    parse(name, data, size, nullptr);
}

void PakArchive::parse(const char* name, const uint8_t* data, size_t size, std::shared_ptr<const void> bytesOwner)
{
    if (!data) size = 0;
    if (size >= kPackedHeaderSize && data[0] == 'L' && data[1] == 'Z') {
        size_t decodedSize = 0;
        data = LZBuffer::DecodeLZW(data + kPackedHeaderSize, size - kPackedHeaderSize, decodedSize);
        size = data ? decodedSize : 0;
    }
    name_ = name ? name : "";
    if (name_.size() > kMaxNameLength) name_.resize(kMaxNameLength);
    data_ = data;
    size_ = size;
    stream_.setBuffer(data_, size_);
    valid_ = false;
    readDirectory();
    contents_->bytesOwner = std::move(bytesOwner);
}

size_t PakArchive::getNumEntries() const
{
    return contents_ ? contents_->entries.size() : 0;
}

PakEntry* PakArchive::getEntry(size_t index) const
{
    return index < getNumEntries() ? &contents_->entries[index] : nullptr;
}

void PakArchive::readDirectory()
{
    // A fresh set: entries handed out earlier stay with their holders.
    contents_ = std::make_shared<Contents>();
    if (size_ < 4 || stream_.readUInt32() != size_) {
        printf("'%s' is not a PAK archive !.\n", name_.c_str());
        return;
    }
    valid_ = true;

    // The directory ends where the first entry begins; a first offset that
    // leaves no room for a word, or a buffer too short for one, means no
    // entries, and the count never exceeds the words the buffer holds.
    size_t count = 0;
    if (size_ >= 8) {
        ByteStream peek = stream_;
        const size_t firstOffset = peek.readUInt32() & 0xFFFFFF;
        if (firstOffset >= 4) count = std::min((firstOffset - 4) / 4, (size_ - 4) / 4);
    }

    // Offsets are clamped to the archive, so every entry lies inside it; an
    // entry whose successor starts before it is empty.
    std::vector<size_t> starts(count);
    std::vector<PakEntry>& entries = contents_->entries;
    entries.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t word = stream_.readUInt32();
        PakEntry& entry = entries[i];
        entry.type = static_cast<uint8_t>(word >> 24);
        entry.offset = word & 0xFFFFFF;
        starts[i] = std::min(entry.offset, size_);
        entry.data = data_ + starts[i];
    }
    for (size_t i = 0; i < count; ++i) {
        const size_t end = i + 1 < count ? starts[i + 1] : size_;
        entries[i].size = end > starts[i] ? end - starts[i] : 0;
    }

    for (PakEntry& entry : entries)
        if (decompressEntry(entry)) contents_->explodedBlocks.emplace_back(const_cast<uint8_t*>(entry.data));
}

std::vector<std::unique_ptr<uint8_t[]>> PakArchive::releaseEntries()
{
    std::vector<std::unique_ptr<uint8_t[]>> blocks;
    if (contents_) blocks = std::move(contents_->explodedBlocks);
    contents_.reset();
    return blocks;
}

void PakArchive::list(FILE* output) const
{
    fprintf(output, "Listing content of PAK archives '%s'\n", name_.c_str());
    for (size_t i = 0; i < getNumEntries(); ++i) {
        const PakEntry& entry = *getEntry(i);
        if (entry.size != 0)
            fprintf(output, "    Entry [%3zu] offset[0x%8zu] size: %zu bytes, type: %X.\n", i, entry.offset, entry.size,
                    entry.type);
        else
            fprintf(output, "    Entry [%3zu] offset[0x%8zu] size: %zu bytes, type: %X (DUPLICATE).\n", i, entry.offset,
                    entry.size, entry.type);
    }
}
