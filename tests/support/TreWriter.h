#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vftest {

// Writes TRE archives: a count, an unused word, 74-byte directory entries
// (flag, 65-byte NUL-padded path, offset, size), then the files' bytes in the
// order they were added. Knobs make damaged directories.
class TreWriter {
public:
    static constexpr size_t headerSize = 8;
    static constexpr size_t entrySize = 74;

    // A file whose bytes are stored after the directory.
    TreWriter& file(const std::string& path, const std::vector<uint8_t>& bytes, uint8_t flag = 0);
    TreWriter& file(const std::string& path, const std::string& text, uint8_t flag = 0);
    // A directory entry with offset and size written as given, no bytes of its own.
    TreWriter& rawEntry(const std::string& path, uint32_t offset, uint32_t size, uint8_t flag = 0);
    // The count to write instead of the number of entries.
    TreWriter& count(uint32_t n);

    size_t entryCount() const { return entries_.size(); }
    // Where entry i's bytes start in build()'s output (its written offset).
    uint32_t offsetOf(size_t i) const;
    std::vector<uint8_t> build() const;

private:
    struct Entry {
        std::string path;
        uint8_t flag = 0;
        std::vector<uint8_t> bytes;
        std::optional<uint32_t> offset;  // raw entries
        uint32_t size = 0;
    };
    std::vector<Entry> entries_;
    std::optional<uint32_t> count_;
};

} // namespace vftest
