/*
 * Loads game data files into a shared cache, mounts TRE archives into an index of entry paths, and
 * can instead read the root directory of a raw-sector CD image and cache every file in it. One
 * process-wide manager is created lazily under a mutex. loadFile reads a bare name from the base
 * folder, and cache() stores the bytes, reusing an identical retired record when there is one.
 * Changing folder, loading an image or remounting retires records and archives rather than freeing
 * them, so pointers handed out earlier stay valid and can be matched again later.
 */
#include "data/AssetManager.h"

#include "data/IffSaxLexer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Raw CD-ROM sectors: 2352 bytes, of which bytes 16 to 2063 are user data.
constexpr uint64_t rawSectorSize = 2352;
constexpr uint64_t userDataOffset = 16;
constexpr uint64_t userDataSize = 2048;
// ISO 9660 puts the primary volume descriptor at sector 16, and its root directory record at byte
// 156 of that descriptor.
constexpr uint64_t descriptorSector = 16;
constexpr size_t rootRecordOffset = 156;
constexpr size_t minRecordLength = 34;  // the fixed fields and a one-byte name

using RawSector = uint8_t[rawSectorSize];

// Reads the little-endian half of an ISO 9660 both-endian field: bytes 01 02 00 00 give 513.
uint32_t le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Rounds up to whole 2048-byte sectors: 0 bytes gives 0, 2048 gives 1 and 2049 gives 2. The sum is
// done in 64 bits, so sizes near 4 GB cannot wrap.
uint64_t sectorCount(uint32_t bytes)
{
    return (static_cast<uint64_t>(bytes) + userDataSize - 1) / userDataSize;
}

// Whole sectors present in the image.
uint64_t sectorsInImage(std::istream& image)
{
    // The flags are cleared first because an earlier short read may have set eof or fail, which
    // would make the seek fail. A failed tellg returns -1, which the end > 0 test turns into 0. A
    // trailing partial sector is not counted.
    image.clear();
    image.seekg(0, std::ios::end);
    const std::streamoff end = image.tellg();
    image.clear();
    return end > 0 ? static_cast<uint64_t>(end) / rawSectorSize : 0;
}

// The first sector of [first, first + count) that the image does not hold in
// full, or nothing when all are there.
std::optional<uint64_t> firstMissingSector(std::istream& image, uint64_t first, uint64_t count)
{
    // With 100 whole sectors, first 98 and count 5 need sector 103, so 100 is returned; first 120
    // returns 120. Both operands come from 32-bit values, so the sum cannot overflow.
    const uint64_t available = sectorsInImage(image);
    if (first + count <= available) return std::nullopt;
    return std::max(first, available);
}

// Only a full 2352-byte read counts, so a truncated last sector fails.
bool readRawSector(std::istream& image, uint64_t sector, RawSector& raw)
{
    image.clear();
    image.seekg(static_cast<std::streamoff>(sector * rawSectorSize));
    image.read(reinterpret_cast<char*>(raw), static_cast<std::streamsize>(rawSectorSize));
    return static_cast<uint64_t>(image.gcount()) == rawSectorSize;
}

// A name taken from game data must never reach outside the data folder.
bool isBareName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..") return false;
    // The separator set is built with an explicit length of 4 so that the NUL is part of it; a
    // plain literal would end at the NUL.
    return name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    // Folds only ASCII A to Z and ignores the locale.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// The file to open for a bare name: the exact name when it exists, else (on
// case-sensitive file systems) a file of the folder whose name differs only
// in case, as a Windows user's copy of the data may be named.
fs::path findOnDisk(const std::string& folder, const std::string& name)
{
    const fs::path exact = fs::path(folder + "/" + name);
    std::error_code ec;
    // If the existence check itself errors, the folder is scanned anyway. A scan error ends the
    // loop and the exact path comes back, so the open fails later.
    if (fs::exists(exact, ec)) return exact;
    std::optional<fs::path> match;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        // Among several case variants, the smallest name wins, so the choice does not depend on
        // directory order.
        if (equalsIgnoringCase(candidate, name) && (!match || candidate < match->filename().string()))
            match = it->path();
    }
    return match ? *match : exact;
}

// The bytes of a regular file, as many as could actually be read.
std::optional<std::vector<uint8_t>> readDiskFile(const fs::path& path)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::FILE* f = std::fopen(path.string().c_str(), "rb");
    if (!f) return std::nullopt;
    std::vector<uint8_t> bytes;
    // If the size cannot be taken or is 0, the presized read is skipped and the chunk loop reads
    // everything.
    const uintmax_t expected = fs::file_size(path, ec);
    size_t got = 0;
    if (!ec && expected > 0) {
        bytes.resize(static_cast<size_t>(expected));
        got = std::fread(bytes.data(), 1, bytes.size(), f);
    }
    // Drops the unread tail if the file shrank. An empty file gives an empty vector, not nothing.
    bytes.resize(got);
    // The file may have grown since its size was taken.
    uint8_t chunk[65536];
    while (size_t n = std::fread(chunk, 1, sizeof chunk, f)) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return bytes;
}

std::mutex& instanceMutex()
{
    static std::mutex m;
    return m;
}

} // namespace

namespace {

std::unique_ptr<AssetManager>& assetManagerHolder()
{
    static std::unique_ptr<AssetManager> holder;
    return holder;
}

AssetManager::LogSink& logSink()
{
    static AssetManager::LogSink sink;
    return sink;
}

} // namespace

// The first call creates the manager. Later calls return the same one until destroyInstance.
AssetManager* AssetManager::instance()
{
    std::unique_ptr<AssetManager>& holder = assetManagerHolder();
    const std::lock_guard<std::mutex> lock(instanceMutex());
    if (!holder) holder = std::make_unique<AssetManager>();
    return holder.get();
}

// Unlike instance(), this never creates a manager and returns null when there is none.
AssetManager* AssetManager::current()
{
    const std::lock_guard<std::mutex> lock(instanceMutex());
    return assetManagerHolder().get();
}

// The manager is moved out under the lock and destroyed after the lock is released, at the end of
// this function. Its destructor takes its own mutex without the instance mutex held.
void AssetManager::destroyInstance()
{
    std::unique_ptr<AssetManager> manager;
    {
        const std::lock_guard<std::mutex> lock(instanceMutex());
        manager = std::move(assetManagerHolder());
    }
}

// One sink serves every manager's log(). An empty sink turns logging off.
void AssetManager::setLogSink(LogSink sink)
{
    logSink() = std::move(sink);
}

AssetManager::AssetManager() = default;

AssetManager::~AssetManager()
{
    const std::lock_guard<std::mutex> lock(mutex);
    // The index is cleared before the archives because its keys view the entries' path strings
    // inside them.
    entryIndex.clear();
    archives.clear();
    retiredArchives.clear();
    fileCache.clear();
    retiredFiles.clear();
    discDirectory.clear();
}

void AssetManager::log(const std::string& line)
{
    if (const LogSink& sink = logSink()) sink(line);
}

void AssetManager::setBaseFolder(const std::string& path)
{
    // Files read from another folder are not this folder's files of the same
    // name: the cache forgets them (their holders keep them).
    if (baseFolder && *baseFolder != path) retireCachedFiles();
    baseFolder = std::make_unique<std::string>(path);
    setAssetBaseFolder(path);
}

std::string AssetManager::diskPath(const std::string& name) const
{
    // Before start-up sets a folder, names resolve against the working directory.
    return (baseFolder ? *baseFolder : std::string(".")) + "/" + name;
}

// A cache hit returns the same record without touching the disk. A name that is not bare is never
// read and yields nullptr. The error message shows the exact path even when a case variant was
// tried.
const FileData* AssetManager::loadFile(const std::string& name)
{
    log("Requesting " + name);
    if (const auto it = fileCache.find(name); it != fileCache.end()) return it->second.get();

    std::optional<std::vector<uint8_t>> bytes;
    if (isBareName(name)) bytes = readDiskFile(findOnDisk(baseFolder ? *baseFolder : ".", name));
    if (!bytes) {
        std::fprintf(stderr, "Failed to open file: %s\n", diskPath(name).c_str());
        return nullptr;
    }
    return cache(name, std::make_unique<FileData>(std::move(*bytes)));
}

void AssetManager::retireCachedFiles()
{
    // retiredFiles is a multimap, so one name can collect several retired records over successive
    // folder changes.
    for (auto& [name, record] : fileCache) retiredFiles.emplace(name, std::move(record));
    fileCache.clear();
}

// When a retired record under this name has the same size and bytes, that record is revived and
// the new copy is dropped. Reading the same file again after switching folders back therefore
// yields the old address, which archiveOf relies on to find the matching retired archive.
const FileData* AssetManager::cache(const std::string& name, std::unique_ptr<FileData> record)
{
    const auto [first, last] = retiredFiles.equal_range(name);
    for (auto it = first; it != last; ++it) {
        const FileData& old = *it->second;
        if (old.size != record->size || (old.size > 0 && std::memcmp(old.data, record->data, old.size) != 0)) continue;
        record = std::move(it->second);
        retiredFiles.erase(it);
        break;
    }
    auto& slot = fileCache[name];
    slot = std::move(record);
    return slot.get();
}

// The lookup is exact and case-sensitive. Only hits are logged.
const TreEntry* AssetManager::getEntryByName(const std::string& path)
{
    const auto it = entryIndex.find(std::string_view(path));
    if (it == entryIndex.end()) return nullptr;
    log("Fetching entry " + path);
    return it->second;
}

void AssetManager::unmount()
{
    // Entries handed out earlier point into these archives: keep them.
    for (auto& archive : archives) retiredArchives.push_back(std::move(archive));
    archives.clear();
    entryIndex.clear();
    discDirectory.clear();
}

std::unique_ptr<TreArchive> AssetManager::archiveOf(const std::string& name, const FileData& file)
{
    // Records are never freed, so the same bytes' address names the same
    // record: its archive, read before and retired since, comes back.
    const auto retired = std::find_if(retiredArchives.begin(), retiredArchives.end(), [&](const auto& archive) {
        // Name, data pointer and size must all match. A record revived by cache() keeps its
        // address, so its previously parsed archive is reused without parsing again.
        return archive->name == name && archive->data == file.data && archive->size == file.size;
    });
    if (retired != retiredArchives.end()) {
        std::unique_ptr<TreArchive> archive = std::move(*retired);
        retiredArchives.erase(retired);
        return archive;
    }
    auto parsed = std::make_unique<TreArchive>();
    parsed->parse(name, file.data, file.size);
    return parsed;
}

void AssetManager::loadTreArchives(const std::vector<std::string>& names)
{
    const std::lock_guard<std::mutex> lock(mutex);
    // Unmounting first means the index holds only the archives named in this call.
    unmount();
    for (const std::string& name : names) {
        const FileData* file = loadFile(name);
        // A missing file is reported and skipped, and the remaining archives still load.
        if (!file) {
            std::printf("Unable to load asset '%s' (Did you set the TK base folder ?).\n", name.c_str());
            continue;
        }
        log("Loading TRE " + name);
        const TreArchive& archive = *archives.emplace_back(archiveOf(name, *file));
        log("Loaded TRE " + name + " with " + std::to_string(archive.entries.size()) + " entries.");

        entryIndex.reserve(entryIndex.size() + archive.entries.size());
        for (const TreEntry& entry : archive.entries) {
            const std::string_view path(entry.path);
            // try_emplace keeps the entry of the archive loaded first, so a later archive cannot
            // shadow it. The keys view entry.path inside the archive, which is why archives are
            // retired rather than freed.
            const bool inserted = entryIndex.try_emplace(path, &entry).second;
            if (!inserted) std::printf("Duplicate entry '%s' in TRE '%s'.\n", entry.path, name.c_str());
            log("Inserted entry " + std::string(path) + " from TRE " + name);
            if (!inserted) std::printf("ERROR INSERTING name %s", entry.path);
        }
    }
}

bool AssetManager::loadIso(const std::string& path)
{
    // Records read before stay valid for whoever holds them; only the cache
    // forgets them, so later requests read the disk again.
    retireCachedFiles();
    discDirectory.clear();
    log("Reading ISO Image");

    std::ifstream image(path, std::ios::binary);
    if (!image) {
        std::fprintf(stderr, "Failed to open ISO file: %s\n", path.c_str());
        return false;
    }
    const std::optional<IsoVolumeDescriptor> descriptor = readPrimaryVolumeDescriptor(image);
    if (!descriptor) {
        std::fprintf(stderr, "Failed to extract file index from ISO file: %s\n", path.c_str());
        return false;
    }
    if (!readIsoRootDirectory(image, *descriptor)) {
        std::fprintf(stderr, "Failed to extract file list from ISO file: %s\n", path.c_str());
        return false;
    }
    // The image is closed here because readIsoFile opens its own stream for each file.
    image.close();

    // Files that fail to read are skipped silently, and the result is still true.
    for (const auto& [name, record] : discDirectory) {
        if (record.isDirectory) continue;
        std::unique_ptr<FileData> file = readIsoFile(record, path);
        if (!file) continue;
        log("Caching " + name);
        cache(name, std::move(file));
    }
    return true;
}

std::optional<IsoVolumeDescriptor> AssetManager::readPrimaryVolumeDescriptor(std::istream& image)
{
    RawSector raw;
    if (!readRawSector(image, descriptorSector, raw)) {
        std::fprintf(stderr, "Erreur de lecture du secteur RAW du volume descriptor.\n");
        return std::nullopt;
    }
    const uint8_t* user = raw + userDataOffset;
    // A primary volume descriptor has type 1 followed by the standard identifier "CD001".
    if (user[0] != 1 || std::string(reinterpret_cast<const char*>(user + 1), 5) != "CD001") {
        std::fprintf(stderr, "Ce n'est pas un Primary Volume Descriptor valide.\n");
        return std::nullopt;
    }
    const uint8_t* root = user + rootRecordOffset;
    // The root record holds its extent's first sector at byte 2 and its size at byte 10.
    return IsoVolumeDescriptor{le32(root + 2), le32(root + 10)};
}

bool AssetManager::readIsoRootDirectory(std::istream& image, const IsoVolumeDescriptor& descriptor)
{
    const uint64_t size = descriptor.rootSize;
    const uint64_t sectors = sectorCount(descriptor.rootSize);
    const auto reportSector = [](uint64_t index) {
        std::fprintf(stderr, "Erreur lors de la lecture du secteur %llu du répertoire racine.\n",
                     static_cast<unsigned long long>(index));
    };
    // Sizes come from the image: check them against it before allocating.
    if (const auto missing = firstMissingSector(image, descriptor.rootFirstSector, sectors)) {
        reportSector(*missing - descriptor.rootFirstSector);
        return false;
    }
    std::vector<uint8_t> dir;
    dir.reserve(static_cast<size_t>(sectors * userDataSize));
    RawSector raw;
    for (uint64_t i = 0; i < sectors; ++i) {
        if (!readRawSector(image, descriptor.rootFirstSector + i, raw)) {
            reportSector(i);
            return false;
        }
        dir.insert(dir.end(), raw + userDataOffset, raw + userDataOffset + userDataSize);
    }
    // The root is read in whole sectors and then trimmed to its declared size.
    dir.resize(static_cast<size_t>(size));

    uint64_t c = 0;
    while (c < size) {
        const uint8_t length = dir[c];
        if (length == 0) {
            // No further record in this sector; always moves forward.
            c = (c / userDataSize + 1) * userDataSize;
            continue;
        }
        if (c + length > size) break;
        // A record too short for its own fields ends the directory.
        const uint8_t* rec = dir.data() + c;
        // The name length sits at byte 32 and the name starts at byte 33, so a record must hold 33
        // + name length bytes.
        if (length < minRecordLength || 33u + rec[32] > length) break;
        IsoDirectoryRecord record;
        record.firstSector = le32(rec + 2);
        record.size = le32(rec + 10);
        record.isDirectory = (rec[25] & 0x02) != 0;
        // The one-byte entries for the directory itself and its parent carry the directory flag
        // (bit 1 of byte 25), so loadIso skips them. A repeated name keeps the last record.
        discDirectory[std::string(reinterpret_cast<const char*>(rec + 33), rec[32])] = record;
        c += length;
    }
    return true;
}

std::unique_ptr<FileData> AssetManager::readIsoFile(const IsoDirectoryRecord& record, const std::string& imagePath)
{
    std::ifstream image(imagePath, std::ios::binary);
    if (!image) {
        std::fprintf(stderr, "Failed to open ISO file: %s\n", imagePath.c_str());
        return nullptr;
    }
    const auto reportSector = [](uint64_t sector) {
        std::fprintf(stderr, "Failed to read sector %llu from ISO.\n", static_cast<unsigned long long>(sector));
    };
    const uint64_t sectors = sectorCount(record.size);
    // Unlike the root reader, this reports the absolute sector number.
    if (const auto missing = firstMissingSector(image, record.firstSector, sectors)) {
        reportSector(*missing);
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(record.size);
    RawSector raw;
    for (uint64_t i = 0; i < sectors; ++i) {
        const uint64_t sector = record.firstSector + i;
        if (!readRawSector(image, sector, raw)) {
            reportSector(sector);
            return nullptr;
        }
        // A 5000-byte file spans 3 sectors and takes 2048, 2048 and then 904 bytes. A size of 0
        // reads no sector and gives an empty record.
        const uint64_t take = std::min<uint64_t>(userDataSize, record.size - bytes.size());
        bytes.insert(bytes.end(), raw + userDataOffset, raw + userDataOffset + take);
    }
    return std::make_unique<FileData>(std::move(bytes));
}
