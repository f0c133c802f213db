/*
 * Builds a raw-sector CD image in ISO 9660 layout for tests. Items are queued in call order, and
 * build() lays out the root directory twice, first to count its sectors and then with the file
 * extents that follow from that count. It then stamps a sync and header on every sector and writes
 * the primary volume descriptor at sector 16 and the terminator at 17. The root directory, a
 * one-sector subdirectory and the files follow, each written into the user-data part of
 * consecutive sectors. userDataOf reads that part back.
 */
#include "support/DiscImageWriter.h"

#include "support/ByteWriter.h"

#include <algorithm>
#include <cstring>

namespace vftest {

namespace {

size_t sectorsFor(size_t bytes)
{
    // Rounds up, and a zero-byte file takes no sectors.
    return (bytes + DiscImageWriter::userDataSize - 1) / DiscImageWriter::userDataSize;
}

void both32(ByteWriter& w, uint32_t v)
{
    w.u32le(v).u32be(v);
}

} // namespace

DiscImageWriter& DiscImageWriter::file(const std::string& name, const std::vector<uint8_t>& bytes,
                                       const FileOptions& opt)
{
    items_.push_back({Item::File, name, bytes, opt});
    return *this;
}

DiscImageWriter& DiscImageWriter::file(const std::string& name, const std::string& text)
{
    return file(name, std::vector<uint8_t>(text.begin(), text.end()));
}

DiscImageWriter& DiscImageWriter::directory(const std::string& name)
{
    items_.push_back({Item::Directory, name, {}, {}});
    return *this;
}

DiscImageWriter& DiscImageWriter::rawRecord(const std::vector<uint8_t>& bytes)
{
    items_.push_back({Item::Raw, "", bytes, {}});
    return *this;
}

DiscImageWriter& DiscImageWriter::breakSector()
{
    items_.push_back({Item::Break, "", {}, {}});
    return *this;
}

DiscImageWriter& DiscImageWriter::descriptorType(uint8_t type)
{
    type_ = type;
    return *this;
}

DiscImageWriter& DiscImageWriter::identifier(const std::string& id)
{
    id_ = id;
    return *this;
}

DiscImageWriter& DiscImageWriter::rootExtent(uint32_t sector)
{
    rootExtent_ = sector;
    return *this;
}

DiscImageWriter& DiscImageWriter::rootSize(uint32_t bytes)
{
    rootSize_ = bytes;
    return *this;
}

std::vector<uint8_t> DiscImageWriter::record(const std::string& name, uint32_t extent, uint32_t size, bool directory)
{
    ByteWriter w;
    // 33 fixed bytes plus the name, rounded up to even: a 7-character name gives 40, an
    // 8-character one 42.
    const size_t length = (33 + name.size() + 1) & ~size_t{1};
    w.u8(static_cast<uint32_t>(length)).u8(0);
    both32(w, extent);
    both32(w, size);
    w.fill(7);  // recording date
    // 0x02 is the directory flag; the two zeros are the unit size and gap size.
    w.u8(directory ? 0x02 : 0x00).u8(0).u8(0);
    w.u16le(1).u16be(1);  // volume sequence number
    w.u8(static_cast<uint32_t>(name.size())).str(name);
    w.fill(length - w.size());
    return w.take();
}

std::vector<uint8_t> DiscImageWriter::build() const
{
    // Lay out the root directory first to know how many sectors it takes.
    // Extents are filled in once the files' places are known, so the layout
    // is done twice with the same record lengths.
    const auto layoutDirectory = [&](const std::vector<uint32_t>& extents, uint32_t subdirSector) {
        std::vector<uint8_t> dir;
        const auto put = [&](const std::vector<uint8_t>& rec) {
            const size_t used = dir.size() % userDataSize;
            // A record that would cross a sector boundary starts at the next sector, zero-padding
            // the rest; records are never split.
            if (used != 0 && used + rec.size() > userDataSize) dir.resize(dir.size() + (userDataSize - used), 0);
            dir.insert(dir.end(), rec.begin(), rec.end());
        };
        // The names \0 and \1 are ISO 9660's self and parent entries, both pointing at the root.
        put(record(std::string(1, '\0'), rootSector, 0, true));
        put(record(std::string(1, '\1'), rootSector, 0, true));
        size_t k = 0;
        for (const Item& item : items_) {
            switch (item.kind) {
            case Item::File: {
                // extent and size overrides change only this record: the file's bytes are still
                // written at the computed extent.
                const uint32_t extent = item.opt.extent ? *item.opt.extent : extents[k];
                const uint32_t size = item.opt.size ? *item.opt.size : static_cast<uint32_t>(item.bytes.size());
                put(record(item.name, extent, size, false));
                ++k;
                break;
            }
            case Item::Directory:
                // Every directory item points at the same single subdirectory sector.
                put(record(item.name, subdirSector, static_cast<uint32_t>(userDataSize), true));
                break;
            case Item::Raw:
                put(item.bytes);
                break;
            case Item::Break:
                // Pads to the next sector boundary; it does nothing when already on one.
                if (dir.size() % userDataSize) dir.resize(dir.size() + (userDataSize - dir.size() % userDataSize), 0);
                break;
            }
        }
        return dir;
    };

    size_t fileCount = 0;
    for (const Item& item : items_) fileCount += item.kind == Item::File;
    // Record lengths depend only on names and raw bytes, so zero extents give the same length as
    // the final layout.
    std::vector<uint8_t> dir = layoutDirectory(std::vector<uint32_t>(fileCount, 0), 0);
    // At least one sector even for an empty layout; a 2.5-sector directory takes 3.
    const uint32_t dirSectors = static_cast<uint32_t>(std::max<size_t>(1, sectorsFor(dir.size())));
    const uint32_t subdirSector = rootSector + dirSectors;
    std::vector<uint32_t> extents;
    // Files start after the subdirectory sector and are packed back to back, in queue order.
    uint32_t next = subdirSector + 1;
    for (const Item& item : items_) {
        if (item.kind != Item::File) continue;
        extents.push_back(next);
        next += static_cast<uint32_t>(sectorsFor(item.bytes.size()));
    }
    dir = layoutDirectory(extents, subdirSector);
    const uint32_t totalSectors = next;

    std::vector<uint8_t> image(static_cast<size_t>(totalSectors) * rawSectorSize, 0);
    for (uint32_t s = 0; s < totalSectors; ++s) {
        uint8_t* raw = image.data() + static_cast<size_t>(s) * rawSectorSize;
        // raw[0] and raw[11] stay zero from the image's initialisation.
        std::memset(raw + 1, 0xFF, 10);  // sync pattern 00 FF*10 00
        // The 150 matches the standard two-second offset of CD addresses; at 75 frames per second,
        // sector 0 becomes 00:02:00.
        const uint32_t lba = s + 150;      // header: minute, second, frame in BCD, mode 1
        const auto bcd = [](uint32_t v) { return static_cast<uint8_t>((v / 10) << 4 | (v % 10)); };
        raw[12] = bcd(lba / 75 / 60);
        raw[13] = bcd(lba / 75 % 60);
        raw[14] = bcd(lba % 75);
        raw[15] = 1;
    }
    const auto putUser = [&](uint32_t sector, const uint8_t* bytes, size_t n) {
        // Fills consecutive sectors, userDataSize bytes each, skipping every sector's header.
        for (size_t done = 0; done < n; done += userDataSize, ++sector)
            std::memcpy(image.data() + userData(sector), bytes + done, std::min(userDataSize, n - done));
    };

    ByteWriter pvd;
    // Fields follow the ISO 9660 primary volume descriptor in order: system and volume
    // identifiers, volume size, set size, sequence number, 2048-byte blocks and a 10-byte path
    // table size, which places the root record at byte 156.
    pvd.u8(type_).fixed(id_, 5).u8(1).u8(0);
    pvd.fixed("LINUX", 32, ' ').fixed("VANTORFALL", 32, ' ').fill(8);
    both32(pvd, totalSectors);
    pvd.fill(32);
    pvd.u16le(1).u16be(1).u16le(1).u16be(1).u16le(2048).u16be(2048);
    both32(pvd, 10);
    pvd.fill(16);  // path table locations (not used)
    // Overrides let tests point the root record anywhere; by default it covers all directory
    // sectors.
    const std::vector<uint8_t> root = record(std::string(1, '\0'), rootExtent_ ? *rootExtent_ : rootSector,
                                             rootSize_ ? *rootSize_ : dirSectors * static_cast<uint32_t>(userDataSize),
                                             true);
    pvd.bytes(root);
    putUser(16, pvd.data().data(), pvd.size());

    ByteWriter terminator;
    terminator.u8(255).str("CD001").u8(1);
    putUser(17, terminator.data().data(), terminator.size());

    putUser(rootSector, dir.data(), dir.size());
    // The subdirectory holds only its own self record.
    const std::vector<uint8_t> self = record(std::string(1, '\0'), subdirSector, userDataSize, true);
    putUser(subdirSector, self.data(), self.size());
    size_t k = 0;
    for (const Item& item : items_)
        if (item.kind == Item::File) putUser(extents[k++], item.bytes.data(), item.bytes.size());
    return image;
}

std::vector<uint8_t> DiscImageWriter::userDataOf(const std::vector<uint8_t>& image, uint32_t first)
{
    std::vector<uint8_t> out;
    // Starts at the user data of sector `first` and concatenates every later sector's user data; a
    // last sector cut short yields only what remains.
    for (size_t at = static_cast<size_t>(first) * rawSectorSize + userDataOffset; at < image.size();
         at += rawSectorSize) {
        const size_t n = std::min(userDataSize, image.size() - at);
        out.insert(out.end(), image.begin() + static_cast<std::ptrdiff_t>(at),
                   image.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    return out;
}

} // namespace vftest
