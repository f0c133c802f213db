#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vftest {

// Writes a raw disc image: 2352-byte Mode-1 sectors (sync, header, 2048 bytes
// of user data, zeroed error codes) holding an ISO-9660 file system with a
// primary volume descriptor at sector 16, a root directory ("." and "..",
// then the records in the order added) and the files' bytes. Records never
// cross a 2048-byte boundary. Knobs make damaged images.
class DiscImageWriter {
public:
    static constexpr size_t rawSectorSize = 2352;
    static constexpr size_t userDataOffset = 16;
    static constexpr size_t userDataSize = 2048;
    static constexpr uint32_t rootSector = 18;

    struct FileOptions {
        std::optional<uint32_t> extent;  // written instead of the file's real first sector
        std::optional<uint32_t> size;    // written instead of the file's real size
    };

    DiscImageWriter& file(const std::string& name, const std::vector<uint8_t>& bytes, const FileOptions& opt = {});
    DiscImageWriter& file(const std::string& name, const std::string& text);
    // A subdirectory record (its extent holds an empty directory).
    DiscImageWriter& directory(const std::string& name);
    // Bytes placed in the root directory as they are (damaged records); a
    // record that does not fit the rest of a sector starts the next one.
    DiscImageWriter& rawRecord(const std::vector<uint8_t>& bytes);
    // Starts the next root-directory record in a new sector.
    DiscImageWriter& breakSector();

    DiscImageWriter& descriptorType(uint8_t type);
    DiscImageWriter& identifier(const std::string& id);
    DiscImageWriter& rootExtent(uint32_t sector);
    DiscImageWriter& rootSize(uint32_t bytes);

    std::vector<uint8_t> build() const;

    // Byte offset of sector n's user data in build()'s output.
    static size_t userData(uint32_t sector) { return sector * rawSectorSize + userDataOffset; }
    // The sectors' user data of an image (from `first` on), the raw layout stripped.
    static std::vector<uint8_t> userDataOf(const std::vector<uint8_t>& image, uint32_t first);
    // A directory record: length 33 + name, rounded up to even.
    static std::vector<uint8_t> record(const std::string& name, uint32_t extent, uint32_t size, bool directory);

private:
    struct Item {
        enum Kind { File, Directory, Raw, Break } kind;
        std::string name;
        std::vector<uint8_t> bytes;
        FileOptions opt;
    };
    std::vector<Item> items_;
    uint8_t type_ = 1;
    std::string id_ = "CD001";
    std::optional<uint32_t> rootExtent_;
    std::optional<uint32_t> rootSize_;
};

} // namespace vftest
