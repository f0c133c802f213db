/*
 * Damages TRE archives on disk for tests. Each function works on a full in-memory copy of the
 * file: it parses the directory with TreArchive to find entries by path, changes either their data
 * bytes or their size field, and then writes the whole file back. cutFileAtHalf only shortens the
 * file and does not parse it.
 */
#include "support/DamagedArchive.h"

#include "data/TreArchive.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

namespace vftest {

namespace {

void writeBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes)
{
    // Truncates first, so the file ends up exactly `bytes`.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

void cutFileAtHalf(const std::filesystem::path& file)
{
    // Integer division: a 101-byte file keeps 50 bytes.
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
}

void zeroArchiveEntry(const std::filesystem::path& archive, const std::string& path)
{
    std::vector<uint8_t> bytes = readFileBytes(archive);
    TreArchive tre;
    tre.parse(archive.filename().string(), bytes.data(), bytes.size());
    for (const TreEntry& entry : tre.entries)
        if (path == entry.path) std::fill_n(bytes.begin() + (entry.data - bytes.data()), entry.size, uint8_t{0});
    writeBytes(archive, bytes);
}

void cutArchiveEntryAtHalf(const std::filesystem::path& archive, const std::string& path)
{
    std::vector<uint8_t> bytes = readFileBytes(archive);
    TreArchive tre;
    tre.parse(archive.filename().string(), bytes.data(), bytes.size());
    for (size_t i = 0; i < tre.entries.size(); ++i) {
        if (path != tre.entries[i].path) continue;
        // Only the directory's size changes: the entry's data bytes stay where they were.
        const uint32_t half = static_cast<uint32_t>(tre.entries[i].size / 2);
        // The size is the last field of the entry's directory record.
        const size_t field = TreArchive::headerSize + (i + 1) * TreArchive::entrySize - 4;
        // Little-endian: a 1001-byte entry gets half 500, written F4 01 00 00.
        for (size_t b = 0; b < 4; ++b) bytes[field + b] = static_cast<uint8_t>(half >> (8 * b));
    }
    writeBytes(archive, bytes);
}

} // namespace vftest
