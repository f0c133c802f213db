#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ByteStream;

// One file of a TRE archive. It points into the archive's bytes and owns
// nothing; the path is the 65 stored characters plus a terminating NUL.
struct TreEntry {
    uint8_t flag = 0;
    char path[66] = {};
    size_t size = 0;
    const uint8_t* data = nullptr;
};

// The directory of one TRE archive held in memory: a count, an unused word,
// then 74-byte entries (flag, 65-byte DOS-style path, offset, size). The
// archive borrows its bytes from the asset manager's file cache and owns its
// entries; an entry's data always lies inside the archive's bytes.
class TreArchive {
public:
    static constexpr size_t headerSize = 8;
    static constexpr size_t entrySize = 74;
    static constexpr size_t pathSize = 65;

    TreArchive() = default;
    TreArchive(const TreArchive&) = delete;
    TreArchive& operator=(const TreArchive&) = delete;

    // Records name and bytes and reads the directory. A count larger than the
    // bytes can hold is cut to the entries that at least begin inside them;
    // an entry whose bytes pass the archive's end is clipped to the end.
    void parse(const std::string& name, const uint8_t* data, size_t size);
    // Reads one 74-byte directory entry.
    void readEntry(ByteStream& stream, TreEntry& entry) const;

    // In directory order; stable addresses once parsed.
    std::vector<TreEntry> entries;
    std::string name;
    const uint8_t* data = nullptr;
    size_t size = 0;
};
