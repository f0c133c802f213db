/*
 * Builds CD images in memory, writes them as TK.DAT in a temp folder, and checks what
 * AssetManager::loadIso makes of them. The checks cover the lines it logs, the root directory it
 * records, which files it caches, and the messages it prints when descriptors, directory sectors
 * or file extents are damaged. Each DiscFixture points the asset manager at an empty data folder.
 * A name found by loadFile therefore came from the image, while a miss falls through to the folder
 * and prints a failure. Images use 2352-byte raw sectors, so cut points are counted in 2352s.
 */
#include <gtest/gtest.h>

#include "data/AssetManager.h"
#include "support/AssetLog.h"
#include "support/DiscImageWriter.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace AssetManagerDiscImage_test {

using namespace vftest;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

namespace {

// The i / 2048 term makes each 2048-byte stretch differ from the one before, so bytes taken from
// the wrong sector change the result.
Bytes pattern(size_t n, uint8_t seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7 + i / 2048);
    return b;
}

// Null reads as "<null>", so a missing file still compares as a string.
std::string text(const FileData* f)
{
    return f ? std::string(reinterpret_cast<const char*>(f->data), f->size) : "<null>";
}

std::string text(const TreEntry* e)
{
    return e ? std::string(reinterpret_cast<const char*>(e->data), e->size) : "<null>";
}

// A working folder with an empty data folder and room for an image.
struct DiscFixture {
    // Collects the asset manager's log lines for the checks on what was cached.
    AssetLog log;
    TempDir dir;
    std::string base = (dir.path() / "assets").string();
    std::string image = (dir.path() / "TK.DAT").string();
    AssetManager assets;

    DiscFixture()
    {
        fs::create_directories(base);
        // The data folder exists but stays empty unless a test writes into it.
        assets.setBaseFolder(base);
    }
    void write(const Bytes& bytes) { dir.write("TK.DAT", bytes); }

    // Loads the image, capturing what it prints.
    bool load(std::string* err = nullptr, std::string* out = nullptr)
    {
        OutputCapture cap;
        const bool ok = assets.loadIso(image);
        // Stopped before reading, so the strings handed back hold everything loadIso printed.
        cap.stop();
        if (err) *err = cap.err();
        if (out) *out = cap.out();
        return ok;
    }
    // The cached bytes of a name, or "<null>", without touching the folder's messages.
    std::string cached(const std::string& name)
    {
        // The capture swallows the folder's "Failed to open file" message when the name is not
        // cached.
        OutputCapture cap;
        return text(assets.loadFile(name));
    }
};

} // namespace

TEST(AssetManagerDiscImage, RootFilesAreCachedWithTheirExactBytes)
{
    DiscFixture f;
    const Bytes big = pattern(5000, 3);  // 2048 + 2048 + 904
    f.write(DiscImageWriter()
                .file("EMPTY.BIN", Bytes{})
                .file("SMALL.BIN", pattern(100, 1))
                .file("BIG.BIN", big)
                .directory("SUBDIR")
                .build());
    std::string err;
    ASSERT_TRUE(f.load(&err));
    EXPECT_EQ(err, "");

    const auto log = f.log.lines();
    // One header line plus one line per file, with no line for the directory; the set comparison
    // leaves the order of the file lines open.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "Reading ISO Image");
    EXPECT_EQ(std::set<std::string>(log.begin() + 1, log.end()),
              (std::set<std::string>{"Caching EMPTY.BIN", "Caching SMALL.BIN", "Caching BIG.BIN"}));

    const auto& root = f.assets.getDiscDirectory();
    EXPECT_EQ(root.size(), 6u);  // ".", "..", three files, one directory
    // The "." and ".." records are keyed by their one-byte identifiers 0 and 1.
    EXPECT_TRUE(root.at(std::string(1, '\0')).isDirectory);
    EXPECT_TRUE(root.at(std::string(1, '\1')).isDirectory);
    EXPECT_TRUE(root.at("SUBDIR").isDirectory);
    EXPECT_EQ(root.at("BIG.BIN").size, 5000u);

    // The folder is empty: every hit comes from the image.
    OutputCapture cap;
    const FileData* got = f.assets.loadFile("BIG.BIN");
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(Bytes(got->data, got->data + got->size), big);
    const Bytes small = pattern(100, 1);
    EXPECT_EQ(text(f.assets.loadFile("SMALL.BIN")), std::string(small.begin(), small.end()));
    ASSERT_NE(f.assets.loadFile("EMPTY.BIN"), nullptr);
    EXPECT_EQ(f.assets.loadFile("EMPTY.BIN")->size, 0u);
    // loadFile then tries the folder, which prints the failure checked below.
    EXPECT_EQ(f.assets.loadFile("SUBDIR"), nullptr);  // directories are not cached
    cap.stop();
    EXPECT_EQ(cap.err(), "Failed to open file: " + f.base + "/SUBDIR\n");
}

TEST(AssetManagerDiscImage, ArchivesInTheImageAreUsedWithoutTheFolder)
{
    DiscFixture f;
    const std::string path = "..\\..\\DATA\\GAMEFLOW\\MAINMENU.PAK";
    f.write(DiscImageWriter()
                .file("BIGTRE.TRE", TreWriter().file(path, "from the disc").build())
                .file("LILTRE.TRE", TreWriter().file("..\\..\\DATA\\L", "l").build())
                .file("VOCLIST.TRE", TreWriter().file("..\\..\\DATA\\V", "v").build())
                .build());
    // A different archive of the same name in the folder must not be read.
    f.dir.write("assets/BIGTRE.TRE", TreWriter().file(path, "from the folder").build());

    ASSERT_TRUE(f.load());
    OutputCapture cap;
    // Each archive is taken from the image, so the folder's BIGTRE.TRE with other content is never
    // read and nothing is printed.
    f.assets.loadTreArchives({"BIGTRE.TRE", "LILTRE.TRE", "VOCLIST.TRE"});
    cap.stop();
    EXPECT_EQ(cap.out() + cap.err(), "");
    EXPECT_EQ(text(f.assets.getEntryByName(path)), "from the disc");
    EXPECT_EQ(text(f.assets.getEntryByName("..\\..\\DATA\\V")), "v");
    EXPECT_TRUE(f.assets.getDiscDirectory().empty());  // the mount forgets the disc directory
}

TEST(AssetManagerDiscImage, RootDirectoryOverSeveralSectors)
{
    DiscFixture f;
    DiscImageWriter w;
    // 70 records of 46 bytes do not fit one 2048-byte sector; the writer
    // zero-fills the end of the first and goes on in the second.
    for (int i = 0; i < 70; ++i) w.file("FILE" + std::to_string(100 + i) + ".DATA", "#" + std::to_string(i));
    // LAST.BIN starts a sector of its own after the 70 records.
    w.breakSector().file("LAST.BIN", "last");
    f.write(w.build());
    ASSERT_TRUE(f.load());
    for (int i = 0; i < 70; ++i) EXPECT_EQ(f.cached("FILE" + std::to_string(100 + i) + ".DATA"), "#" + std::to_string(i));
    EXPECT_EQ(f.cached("LAST.BIN"), "last");
}

TEST(AssetManagerDiscImage, ImageAndDescriptorFailures)
{
    struct Row {
        const char* what;
        std::function<Bytes()> image;  // null: no image at all
        std::string err;               // with {} standing for the image path
    };
    const auto twoSectorRoot = [] {
        DiscImageWriter w;
        w.file("A", "a").breakSector().file("B", "b");
        return w;
    };
    const std::vector<Row> rows = {
        {"no image", nullptr, "Failed to open ISO file: {}\n"},
        {"descriptor type 2", [] { return DiscImageWriter().file("A", "a").descriptorType(2).build(); },
         "Ce n'est pas un Primary Volume Descriptor valide.\nFailed to extract file index from ISO file: {}\n"},
        {"identifier CD002", [] { return DiscImageWriter().file("A", "a").identifier("CD002").build(); },
         "Ce n'est pas un Primary Volume Descriptor valide.\nFailed to extract file index from ISO file: {}\n"},
        {"image ends inside sector 16",
         [] {
             Bytes b = DiscImageWriter().file("A", "a").build();
             // Sector 16 starts at 16 * 2352; 2000 bytes into it, the raw sector is incomplete.
             b.resize(16 * 2352 + 2000);
             return b;
         },
         "Erreur de lecture du secteur RAW du volume descriptor.\nFailed to extract file index from ISO file: {}\n"},
        {"root directory's second sector cut short",
         [&] {
             Bytes b = twoSectorRoot().build();
             // Here the root spans sectors 18 and 19. Keeping only 100 bytes of sector 19 fails
             // the root's second sector, numbered 1 in the message.
             b.resize(19 * 2352 + 100);
             return b;
         },
         "Erreur lors de la lecture du secteur 1 du répertoire racine.\nFailed to extract file list from ISO file: {}\n"},
        {"root extent far past the image", [&] { return twoSectorRoot().rootExtent(0xFFFFFFFFu).build(); },
         "Erreur lors de la lecture du secteur 0 du répertoire racine.\nFailed to extract file list from ISO file: {}\n"},
        {"root size of 4 GiB", [&] { return twoSectorRoot().rootSize(0xFFFFFFFFu).build(); },
         // the image has 23 sectors: root at 18 and 19, sub-directory 20, files 21 and 22
         "Erreur lors de la lecture du secteur 5 du répertoire racine.\nFailed to extract file list from ISO file: {}\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DiscFixture f;
        if (row.image) f.write(row.image());
        std::string err;
        EXPECT_FALSE(f.load(&err));
        std::string expected = row.err;
        // Replaces every {} with the image path.
        for (size_t at; (at = expected.find("{}")) != std::string::npos;) expected.replace(at, 2, f.image);
        EXPECT_EQ(err, expected);
        // A failed load leaves no directory and caches nothing, so "A" is not found.
        EXPECT_TRUE(f.assets.getDiscDirectory().empty());
        EXPECT_EQ(f.cached("A"), "<null>");
    }
}

TEST(AssetManagerDiscImage, FileWithAShortLastSectorIsLeftOut)
{
    DiscFixture f;
    Bytes image = DiscImageWriter().file("SMALL.BIN", "small").file("BIG.BIN", pattern(5000, 9)).build();
    // BIG.BIN's 5000 bytes take three sectors. Removing 1000 bytes from the end cuts the third, so
    // the message names firstSector + 2.
    image.resize(image.size() - 1000);  // the last sector of BIG.BIN is cut
    f.write(image);

    std::string err;
    // A file that can't be read is skipped, and the load still succeeds.
    ASSERT_TRUE(f.load(&err));
    const uint32_t first = f.assets.getDiscDirectory().at("BIG.BIN").firstSector;
    EXPECT_EQ(err, "Failed to read sector " + std::to_string(first + 2) + " from ISO.\n");
    EXPECT_EQ(f.cached("SMALL.BIN"), "small");
    EXPECT_EQ(f.cached("BIG.BIN"), "<null>");
}

TEST(AssetManagerDiscImage, NamesAreKeptVerbatimWithTheirVersionSuffix)
{
    DiscFixture f;
    // The ";1" suffix stays part of the name. "BIGTRE.TRE;1" comes from the image, while plain
    // "BIGTRE.TRE" misses the cache and is read from the folder.
    f.write(DiscImageWriter().file("BIGTRE.TRE;1", "from the disc").build());
    f.dir.write("assets/BIGTRE.TRE", std::string("from the folder"));
    ASSERT_TRUE(f.load());
    EXPECT_EQ(f.cached("BIGTRE.TRE;1"), "from the disc");
    EXPECT_EQ(f.cached("BIGTRE.TRE"), "from the folder");
}

TEST(AssetManagerDiscImage, ANewImageRetiresEarlierRecordsWithoutFreeingThem)
{
    DiscFixture f;
    f.dir.write("assets/PALETTE.IFF", std::string("first read"));
    // Read from the folder and cached before any image is loaded.
    const FileData* before = f.assets.loadFile("PALETTE.IFF");
    ASSERT_NE(before, nullptr);

    f.write(DiscImageWriter().file("OTHER.BIN", "x").build());
    ASSERT_TRUE(f.load());
    // The record leaves the cache, yet its bytes stay readable through the old pointer.
    EXPECT_EQ(text(before), "first read");  // still valid for whoever holds it

    f.dir.write("assets/PALETTE.IFF", std::string("second read"));
    // The cache no longer has the name, so the new folder contents are read.
    EXPECT_EQ(f.cached("PALETTE.IFF"), "second read");  // the cache forgot it
}

TEST(AssetManagerDiscImage, DamagedRecordsAndExtents)
{
    struct Row {
        const char* what;
        std::function<void(DiscImageWriter&)> damage;  // between GOOD and AFTER
        bool afterCached;
        std::string err;  // {} stands for the image's sector count
        std::function<void(DiscImageWriter&)> append = nullptr;
    };
    Bytes shortRecord = DiscImageWriter::record("SHORT", 30, 1, false);
    shortRecord[0] = 20;  // a length below the record's own fields
    Bytes longName = DiscImageWriter::record("NAME", 30, 1, false);
    longName[32] = 30;  // a name running past the record's end
    // GOOD is read in every row. After a record with a bad length or name, AFTER is expected to be
    // missing; after a zero-filled sector it is still cached.
    const std::vector<Row> rows = {
        {"record shorter than its fields", [&](DiscImageWriter& w) { w.rawRecord(shortRecord); }, false, ""},
        {"name past the record's end", [&](DiscImageWriter& w) { w.rawRecord(longName); }, false, ""},
        {"a whole sector of zeros", [](DiscImageWriter& w) { w.breakSector().rawRecord(Bytes(2048, 0)); }, true, ""},
        {"extent far past the image",
         [](DiscImageWriter& w) { w.file("FAR", pattern(10, 0), {0x7FFFFFFFu, std::nullopt}); }, true,
         "Failed to read sector 2147483647 from ISO.\n"},
        {"extent at the 32-bit limit",
         [](DiscImageWriter& w) { w.file("FAR", pattern(5000, 0), {0xFFFFFFFFu, std::nullopt}); }, true,
         "Failed to read sector 4294967295 from ISO.\n"},
        {"size of 4 GiB", [](DiscImageWriter& w) { w.file("HUGE", pattern(10, 0), {std::nullopt, 0xFFFFFFFFu}); },
         true, "Failed to read sector {} from ISO.\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DiscFixture f;
        DiscImageWriter w;
        w.file("GOOD", "good");
        row.damage(w);
        w.file("AFTER", "after");
        const Bytes image = w.build();
        f.write(image);
        std::string err;
        ASSERT_TRUE(f.load(&err));
        std::string expected = row.err;
        if (const size_t at = expected.find("{}"); at != std::string::npos)
            expected.replace(at, 2, std::to_string(image.size() / 2352));
        EXPECT_EQ(err, expected);
        EXPECT_EQ(f.cached("GOOD"), "good");
        EXPECT_EQ(f.cached("AFTER"), row.afterCached ? "after" : "<null>");
    }
}

TEST(AssetManagerDiscImage, RandomDamageToDescriptorAndDirectoryEnds)
{
    DiscImageWriter w;
    for (int i = 0; i < 6; ++i) w.file("F" + std::to_string(i), pattern(static_cast<size_t>(i) * 900, 1));
    const Bytes good = w.build();
    const size_t pvd = DiscImageWriter::userData(16);
    const size_t root = DiscImageWriter::userData(DiscImageWriter::rootSector);

    // Fixed seed: the 150 damaged images are the same on every run.
    std::mt19937 rng(1337);
    for (int round = 0; round < 150; ++round) {
        Bytes bad = good;
        for (int k = 0; k < 6; ++k) {
            // Each round changes six bytes. Each lands either in the 40 bytes starting 150 into
            // the volume descriptor or in the first 400 bytes of the root directory.
            const size_t at = (rng() & 1) ? pvd + 150 + rng() % 40 : root + rng() % 400;
            bad[at] = static_cast<uint8_t>(rng());
        }
        // Every tenth round also truncates the image to a random length.
        if (round % 10 == 0) bad.resize(rng() % bad.size());
        DiscFixture f;
        f.write(bad);
        // The load's result is not checked; the test only requires that every file cached matches
        // its directory record's size.
        f.load();
        for (const auto& [name, record] : f.assets.getDiscDirectory())
            if (const FileData* data = f.assets.loadFile(name); data && !record.isDirectory) {
                ASSERT_EQ(data->size, record.size);
            }
    }
}

}  // namespace AssetManagerDiscImage_test
