#pragma once
#include "data/TreArchive.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A whole file in memory. The asset manager owns every record and its bytes
// for the rest of the run.
struct FileData {
    explicit FileData(std::vector<uint8_t> contents)
        : bytes(std::move(contents)), data(bytes.data()), size(bytes.size()) {}
    FileData(const FileData&) = delete;
    FileData& operator=(const FileData&) = delete;

private:
    std::vector<uint8_t> bytes;

public:
    const uint8_t* const data;
    const size_t size;
};

// One record of the disc image's root directory.
struct IsoDirectoryRecord {
    bool isDirectory = false;
    uint32_t firstSector = 0;
    uint32_t size = 0;
};

// Where the root directory of a disc image lies (from its primary volume descriptor).
struct IsoVolumeDescriptor {
    uint32_t rootFirstSector = 0;
    uint32_t rootSize = 0;
};

// The one place where names become bytes. DOS-style paths are looked up among
// the entries of the mounted TRE archives; bare file names go through a file
// cache filled from the disc image or from the data folder. Progress lines go
// to the loading screen's log.
//
// Nothing handed out (file records, archives, entries) is ever released while
// the manager lives: readers keep pointers into them. A remount or a new disc
// image retires the old records instead of freeing them.
class AssetManager {
public:
    // The process-wide instance, created on first use.
    static AssetManager* instance();
    // The process-wide instance when one exists, else null; creates nothing.
    static AssetManager* current();
    // Destroys the process-wide instance (at exit).
    static void destroyInstance();

    // Where every manager's log lines go ("Requesting ..." and the like):
    // start-up points it at the loading screen's log. None by default, and
    // the lines are then dropped.
    using LogSink = std::function<void(const std::string& line)>;
    static void setLogSink(LogSink sink);

    AssetManager();
    ~AssetManager();
    AssetManager(const AssetManager&) = delete;
    AssetManager& operator=(const AssetManager&) = delete;

    // The data folder for disk reads; also the IFF reader's base folder.
    void setBaseFolder(const std::string& path);
    const std::string* getBaseFolder() const { return baseFolder.get(); }

    // A bare file name ("BIGTRE.TRE"), read once and cached. Anything that is
    // not a bare name (separators, drive colon, "..", empty) is not found.
    const FileData* loadFile(const std::string& name);
    // The entry of a DOS-style path, matched byte for byte; null when absent.
    const TreEntry* getEntryByName(const std::string& path);
    // Mounts the named archives in order (first entry of a path wins),
    // replacing what was mounted before.
    void loadTreArchives(const std::vector<std::string>& names);

    // Reads a raw Mode-1 disc image's root directory into the file cache.
    bool loadIso(const std::string& path);
    std::optional<IsoVolumeDescriptor> readPrimaryVolumeDescriptor(std::istream& image);
    bool readIsoRootDirectory(std::istream& image, const IsoVolumeDescriptor& descriptor);
    std::unique_ptr<FileData> readIsoFile(const IsoDirectoryRecord& record, const std::string& imagePath);

    const std::unordered_map<std::string, IsoDirectoryRecord>& getDiscDirectory() const { return discDirectory; }
    // Records and archives no longer in use but kept for whoever still holds
    // them (or what they hold).
    size_t retiredFileCount() const { return retiredFiles.size(); }
    size_t retiredArchiveCount() const { return retiredArchives.size(); }
    const std::vector<std::unique_ptr<TreArchive>>& getArchives() const { return archives; }

    // Data folders and fixed file paths, set by the loading job after mounting.
    std::string objectsFolder;
    std::string missionsFolder;
    std::string intelFolder;
    std::string soundFolder;
    std::string txmFolder;
    std::string gameflowFolder;
    std::string gameflowIffPath;
    std::string optionsIffPath;
    std::string optShapesPakPath;
    std::string optPalettesPakPath;
    std::string optFontIffPath;
    std::string convShapesPakPath;
    std::string convDataIffPath;
    std::string convPakPath;
    std::string convPalettesPakPath;
    std::string txmPackPath;
    std::string accPackPath;
    std::string navMapIffPath;
    std::string navMapExtraIffPath;

private:
    void log(const std::string& line);
    std::string diskPath(const std::string& name) const;
    void unmount();

    std::unique_ptr<std::string> baseFolder;
    std::unordered_map<std::string, std::unique_ptr<FileData>> fileCache;
    std::unordered_map<std::string, IsoDirectoryRecord> discDirectory;
    std::mutex mutex;
    // Keyed by views of the entries' own paths, which live as long as their
    // archives (the mounted or retired ones).
    std::unordered_map<std::string_view, const TreEntry*> entryIndex;
    std::vector<std::unique_ptr<TreArchive>> archives;
    // The archive of a file's record: the one read from that record before
    // when it is among the retired ones, else a new one.
    std::unique_ptr<TreArchive> archiveOf(const std::string& name, const FileData& file);
    // Moves every cached record to retiredFiles and empties the cache.
    void retireCachedFiles();
    // Puts a record just read into the cache under `name` and returns it.
    // When a retired record of that name holds the same bytes, that record
    // comes back instead and the new one is dropped.
    const FileData* cache(const std::string& name, std::unique_ptr<FileData> record);

    // Records and archives replaced by a new disc image or a remount; kept
    // so that pointers handed out earlier stay valid. A record read again
    // with the same bytes is taken back from here, so at most one record is
    // kept per name and contents: going back and forth between folders or
    // images does not add a copy each time. An archive is likewise taken
    // back when its record is mounted again.
    std::unordered_multimap<std::string, std::unique_ptr<FileData>> retiredFiles;
    std::vector<std::unique_ptr<TreArchive>> retiredArchives;
};
