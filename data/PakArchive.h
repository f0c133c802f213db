#pragma once
#include "data/ByteStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// One entry of a PAK archive: plain bytes once the archive has decompressed it.
// A record that callers may point at other bytes; it lives as long as its
// archive's entries are kept (see PakArchive::keepEntries).
struct PakEntry {
    const uint8_t* data = nullptr;
    size_t size = 0;
    // 0 after a decompression (successful or not), 0xFF for an imploded entry
    // too short to hold data, otherwise the type stored in the directory.
    uint8_t type = 0;
    // Where the entry's stored bytes begin in the PAK, as the directory says.
    size_t offset = 0;
};

// A PAK archive: a 32-bit total size, then one 32-bit word per entry (type in
// the top byte, 24-bit offset of the entry's bytes below), then the entries'
// bytes. Type 0x20 entries are LZW-compressed and type 0x60 entries
// PKWare-imploded; both are decompressed when the archive is parsed. A whole
// PAK may itself be LZW-packed behind an "LZ" prefix.
//
// The archive borrows the buffer it is given. It owns its entry records and
// the blocks exploded for imploded entries, together, as one shared set:
// destroying or re-parsing the archive frees them unless a holder from
// keepEntries() still keeps them (shapes, fonts and sounds that point into
// the entries' bytes hold one). LZW-decoded blocks belong to the LZW cache.
class PakArchive {
public:
    PakArchive() = default;
    ~PakArchive() = default;
    PakArchive(const PakArchive&) = delete;
    PakArchive& operator=(const PakArchive&) = delete;

    // Unpacks an "LZ" prefix, keeps name, data and size, and reads the
    // directory.
    void parse(const char* name, const uint8_t* data, size_t size);
    // The same over bytes that `bytesOwner` keeps alive (an outer archive's
    // entries, for a PAK nested in one): the entries keep their owner, so
    // whoever keeps these entries keeps the bytes they point into.
    void parse(const char* name, const uint8_t* data, size_t size, std::shared_ptr<const void> bytesOwner);
    void readDirectory();

    size_t getNumEntries() const;
    PakEntry* getEntry(size_t index) const;
    const char* getName() const { return name_.c_str(); }
    bool isValid() const { return valid_; }

    // Keeps the current entries and their exploded blocks alive for as long
    // as the holder lives, whatever becomes of the archive. Empty before parse.
    std::shared_ptr<const void> keepEntries() const { return contents_; }

    // For a caller that keeps only the entries' bytes: hands over the
    // exploded blocks of imploded entries, which the caller then owns (LZW
    // blocks stay with the cache), and drops the entry records (unless a
    // holder keeps them). The archive has no entries afterwards.
    std::vector<std::unique_ptr<uint8_t[]>> releaseEntries();

    // One line per entry; its callers pass stdout.
    void list(FILE* output) const;

    static constexpr size_t kMaxNameLength = 511;
    static constexpr uint8_t kTypeLzw = 0x20;
    static constexpr uint8_t kTypeImploded = 0x60;
    static constexpr uint8_t kTypeEmptyImploded = 0xFF;

private:
    struct Contents {
        std::shared_ptr<const void> bytesOwner;  // what keeps the parsed bytes, when given
        std::vector<PakEntry> entries;  // never resized once read, so pointers stay valid
        // Blocks pkwareDecompress made for the entries.
        std::vector<std::unique_ptr<uint8_t[]>> explodedBlocks;
    };
    std::shared_ptr<Contents> contents_;
    bool valid_ = false;
    ByteStream stream_;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    std::string name_;
};
