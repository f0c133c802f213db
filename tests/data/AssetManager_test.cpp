/*
 * Checks an asset manager that mounts TRE archives from a base folder and reads loose files from
 * disk, comparing what it returns, what it prints and what it logs. Each test builds a fresh
 * temporary folder through AssetFolder, writes archives with TreWriter, then calls
 * loadTreArchives, getEntryByName or loadFile and compares the returned bytes through the text
 * helpers. Captured stdout and stderr and the AssetLog lines are compared as exact strings, so any
 * change of wording in the manager has to be mirrored here. Later tests cover caching, remounting,
 * changing folders, bare-name lookup on disk and the process-wide instance.
 */
#include <gtest/gtest.h>

#include "data/AssetManager.h"
#include "data/IffSaxLexer.h"
#include "support/AssetLog.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"

#include <algorithm>
#include <filesystem>
#include <string>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace AssetManager_test {

using namespace vftest;
namespace fs = std::filesystem;

namespace {

// Stored with backslashes and upper case as archive entries name their files;
// PathsMatchByteForByte builds its near misses by changing this exact spelling one way at a time.
const std::string menuPath = "..\\..\\DATA\\GAMEFLOW\\MAINMENU.PAK";
const std::string fontPath = "..\\..\\DATA\\FONTS\\HUDFONT.SHP";

// Copies an entry's bytes into a string so EXPECT_EQ compares contents; a null entry becomes
// "<null>", so a failed lookup shows up as a readable mismatch instead of a null dereference.
std::string text(const TreEntry* e)
{
    return e ? std::string(reinterpret_cast<const char*>(e->data), e->size) : "<null>";
}

// The same for loose-file records returned by loadFile.
std::string text(const FileData* f)
{
    return f ? std::string(reinterpret_cast<const char*>(f->data), f->size) : "<null>";
}

// A data folder with TRE archives and an asset manager reading from it.
struct AssetFolder {
    // Declared first, so the log sink exists before the manager is constructed and outlives it:
    // members are built in declaration order and destroyed in reverse.
    AssetLog log;
    TempDir dir;
    // Initialised from dir, which works only because dir is declared above it; moving this line up
    // would read a TempDir that is not yet constructed.
    std::string base = dir.path().string();
    AssetManager assets;

    AssetFolder() { assets.setBaseFolder(base); }
    // Writes the archive's built bytes into the temporary folder under name, where loadTreArchives
    // looks for it.
    void tre(const std::string& name, const TreWriter& w) { dir.write(name, w.build()); }
};

} // namespace

// Both archives hold menuPath; BIGTRE.TRE is mounted first, so its entry is kept and LILTRE.TRE's
// copy is reported as a duplicate, while LILTRE.TRE's other entry still mounts.
TEST(AssetManager, FirstMountedArchiveShadowsLaterOnes)
{
    AssetFolder f;
    f.tre("BIGTRE.TRE", TreWriter().file(menuPath, "from big"));
    f.tre("LILTRE.TRE", TreWriter().file(menuPath, "from lil").file(fontPath, "font"));

    OutputCapture cap;
    f.assets.loadTreArchives({"BIGTRE.TRE", "LILTRE.TRE"});
    cap.stop();

    // The two messages are separated by a newline but the second has none after it; the expected
    // text keeps exactly that.
    EXPECT_EQ(cap.out(), "Duplicate entry '" + menuPath + "' in TRE 'LILTRE.TRE'.\nERROR INSERTING name " + menuPath);
    EXPECT_EQ(cap.err(), "");
    EXPECT_EQ(text(f.assets.getEntryByName(menuPath)), "from big");
    EXPECT_EQ(text(f.assets.getEntryByName(fontPath)), "font");
    // The log has an "Inserted entry" line even for the duplicate that was turned away, and one
    // "Fetching entry" line per successful lookup, in call order.
    EXPECT_EQ(f.log.lines(), (std::vector<std::string>{
                              "Requesting BIGTRE.TRE",
                              "Loading TRE BIGTRE.TRE",
                              "Loaded TRE BIGTRE.TRE with 1 entries.",
                              "Inserted entry " + menuPath + " from TRE BIGTRE.TRE",
                              "Requesting LILTRE.TRE",
                              "Loading TRE LILTRE.TRE",
                              "Loaded TRE LILTRE.TRE with 2 entries.",
                              "Inserted entry " + menuPath + " from TRE LILTRE.TRE",
                              "Inserted entry " + fontPath + " from TRE LILTRE.TRE",
                              "Fetching entry " + menuPath,
                              "Fetching entry " + fontPath,
                          }));
}

TEST(AssetManager, FirstEntryWinsWithinOneArchive)
{
    AssetFolder f;
    // The same name twice inside a single archive follows the same rule as across archives: the
    // earlier entry stays.
    f.tre("BIGTRE.TRE", TreWriter().file(fontPath, "first").file(fontPath, "second"));
    OutputCapture cap;
    f.assets.loadTreArchives({"BIGTRE.TRE"});
    cap.stop();
    EXPECT_EQ(cap.out(), "Duplicate entry '" + fontPath + "' in TRE 'BIGTRE.TRE'.\nERROR INSERTING name " + fontPath);
    EXPECT_EQ(text(f.assets.getEntryByName(fontPath)), "first");
}

TEST(AssetManager, MissingArchiveIsReportedAndTheOthersMount)
{
    AssetFolder f;
    f.tre("BIGTRE.TRE", TreWriter().file(menuPath, "menu"));
    f.tre("LILTRE.TRE", TreWriter().file(fontPath, "font"));

    OutputCapture cap;
    f.assets.loadTreArchives({"BIGTRE.TRE", "LILTRE.TRE", "VOCLIST.TRE"});
    cap.stop();

    // The missing archive is named on stdout, while stderr carries the open failure with the full
    // path, base plus "/" plus the name; the other two archives still mount, giving two in
    // getArchives.
    EXPECT_EQ(cap.out(), "Unable to load asset 'VOCLIST.TRE' (Did you set the TK base folder ?).\n");
    EXPECT_EQ(cap.err(), "Failed to open file: " + f.base + "/VOCLIST.TRE\n");
    EXPECT_EQ(f.assets.getArchives().size(), 2u);
    EXPECT_EQ(text(f.assets.getEntryByName(menuPath)), "menu");
    EXPECT_EQ(text(f.assets.getEntryByName(fontPath)), "font");
}

TEST(AssetManager, PathsMatchByteForByte)
{
    AssetFolder f;
    f.tre("BIGTRE.TRE", TreWriter().file(menuPath, "menu"));
    f.assets.loadTreArchives({"BIGTRE.TRE"});
    // Taken after mounting, so the later size check isolates what the failed lookups log.
    const size_t linesBefore = f.log.lines().size();

    // Each name differs from the stored one in a single way: forward slashes, lower case, a
    // dropped last letter, a trailing space, the bare file name, and the empty string.
    const std::vector<std::string> misses = {
        "../../DATA/GAMEFLOW/MAINMENU.PAK",
        "..\\..\\data\\gameflow\\mainmenu.pak",
        "..\\..\\DATA\\GAMEFLOW\\MAINMENU.PA",
        "..\\..\\DATA\\GAMEFLOW\\MAINMENU.PAK ",
        "MAINMENU.PAK",
        "",
    };
    OutputCapture cap;
    for (const std::string& path : misses) EXPECT_EQ(f.assets.getEntryByName(path), nullptr) << path;
    cap.stop();
    EXPECT_EQ(cap.out() + cap.err(), "");
    EXPECT_EQ(f.log.lines().size(), linesBefore);  // a miss logs nothing

    EXPECT_EQ(text(f.assets.getEntryByName(menuPath)), "menu");
    // A hit, unlike the misses above, adds a "Fetching entry" line.
    EXPECT_EQ(f.log.lines().back(), "Fetching entry " + menuPath);
}

TEST(AssetManager, LoadFileReadsTheDiskOnceAndCaches)
{
    AssetFolder f;
    const fs::path file = f.dir.write("PALETTE.IFF", std::string("original"));

    const FileData* first = f.assets.loadFile("PALETTE.IFF");
    EXPECT_EQ(text(first), "original");
    // With the file gone, a non-null second result can only come from the cache.
    fs::remove(file);  // a second disk read would now fail
    const FileData* second = f.assets.loadFile("PALETTE.IFF");
    EXPECT_EQ(second, first);
    EXPECT_EQ(text(second), "original");
    // The cache hit still logs a "Requesting" line, so each call logs once whether or not it
    // touches the disk.
    EXPECT_EQ(f.log.lines(), (std::vector<std::string>{"Requesting PALETTE.IFF", "Requesting PALETTE.IFF"}));
}

// A failed load returns null and prints to stderr on every attempt, and is not remembered: once
// the file appears, the next call reads it.
TEST(AssetManager, FailedLoadIsReportedEveryTimeAndNotCached)
{
    AssetFolder f;
    for (int attempt = 0; attempt < 2; ++attempt) {
        OutputCapture cap;
        EXPECT_EQ(f.assets.loadFile("LATER.IFF"), nullptr);
        cap.stop();
        EXPECT_EQ(cap.err(), "Failed to open file: " + f.base + "/LATER.IFF\n");
    }
    f.dir.write("LATER.IFF", std::string("now here"));
    EXPECT_EQ(text(f.assets.loadFile("LATER.IFF")), "now here");
}

// An empty file gives a non-null record of size 0, which keeps "empty" apart from "missing", whose
// result is null.
TEST(AssetManager, EmptyFileGivesAnEmptyRecord)
{
    AssetFolder f;
    f.dir.write("EMPTY.IFF", std::string());
    const FileData* file = f.assets.loadFile("EMPTY.IFF");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->size, 0u);
}

TEST(AssetManager, RecordHoldsTheBytesActuallyRead)
{
    // A file whose reported length (0) is not what it holds.
    if (!fs::exists("/proc/self/status")) GTEST_SKIP() << "needs /proc";
    AssetFolder f;
    // The link is a bare name inside the base folder, so loadFile follows it; the record must take
    // its size from the bytes read, which begin with "Name:".
    fs::create_symlink("/proc/self/status", f.dir / "STATUS");
    const FileData* file = f.assets.loadFile("STATUS");
    ASSERT_NE(file, nullptr);
    EXPECT_GT(file->size, 0u);
    EXPECT_EQ(text(file).rfind("Name:", 0), 0u);
}

// Files are placed outside the base folder and in a subfolder of it; every name carrying a
// separator, a drive prefix, an absolute path, nothing, a dot entry or a folder name gives null,
// and the error quotes base plus "/" plus the name as passed.
TEST(AssetManager, OnlyBareNamesReachTheDisk)
{
    TempDir root;
    root.write("SECRET", std::string("outside"));
    root.write("assets/sub/INNER", std::string("nested"));
    AssetManager assets;
    // The base is the assets subfolder, so SECRET sits one level above it and INNER one level
    // below.
    const std::string base = (root.path() / "assets").string();
    assets.setBaseFolder(base);

    const std::vector<std::string> names = {
        "../SECRET", "..\\SECRET", "sub/INNER", "sub\\INNER", "C:SECRET", (root.path() / "SECRET").string(),
        "", ".", "..", "sub",
    };
    for (const std::string& name : names) {
        OutputCapture cap;
        EXPECT_EQ(assets.loadFile(name), nullptr) << name;
        cap.stop();
        EXPECT_EQ(cap.err(), "Failed to open file: " + base + "/" + name + "\n");
    }
}

// The archive is written in lower case but requested in upper case, and two loose files differ
// only in case.
TEST(AssetManager, BareNameIsFoundWhenItsCaseDiffersOnDisk)
{
    AssetFolder f;
    f.tre("bigtre.tre", TreWriter().file(menuPath, "menu"));
    f.dir.write("Mixed.Iff", std::string("mixed"));
    f.dir.write("MIXED.IFF", std::string("exact"));

    OutputCapture cap;
    f.assets.loadTreArchives({"BIGTRE.TRE"});
    cap.stop();
    EXPECT_EQ(cap.out() + cap.err(), "");
    EXPECT_EQ(text(f.assets.getEntryByName(menuPath)), "menu");
    EXPECT_EQ(text(f.assets.loadFile("MIXED.IFF")), "exact");  // the exact name comes first
    // With no exact match the first name in byte order wins: "MIXED.IFF" sorts before "Mixed.Iff"
    // because 'I' (0x49) comes before 'i' (0x69), so "exact" is returned.
    EXPECT_EQ(text(f.assets.loadFile("mixed.iff")), "exact");  // then the first in name order
}

// A second loadTreArchives call with another list replaces the entry table: A's font entry
// disappears and B's menu wins, yet a pointer handed out before keeps reading A's bytes.
TEST(AssetManager, RemountReplacesEntriesAndKeepsOldOnesReadable)
{
    AssetFolder f;
    f.tre("A.TRE", TreWriter().file(menuPath, "menu of A").file(fontPath, "font of A"));
    f.tre("B.TRE", TreWriter().file(menuPath, "menu of B"));
    f.assets.loadTreArchives({"A.TRE"});
    const TreEntry* oldFont = f.assets.getEntryByName(fontPath);
    ASSERT_NE(oldFont, nullptr);

    f.assets.loadTreArchives({"B.TRE"});
    EXPECT_EQ(f.assets.getEntryByName(fontPath), nullptr);
    EXPECT_EQ(text(f.assets.getEntryByName(menuPath)), "menu of B");
    EXPECT_EQ(text(oldFont), "font of A");  // handed out before: still valid

    // The archives' bytes stay cached, so a remount does not need the disk.
    fs::remove(f.dir / "A.TRE");
    // Captures stderr to show that mounting A.TRE again after its file was deleted reports no open
    // failure.
    OutputCapture cap;
    f.assets.loadTreArchives({"A.TRE"});
    cap.stop();
    EXPECT_EQ(cap.err(), "");
    EXPECT_EQ(text(f.assets.getEntryByName(fontPath)), "font of A");
}

// Changing folders forgets the cached files but keeps their records for
// whoever holds them. Going back and forth between two folders (or reading
// the same files again) keeps one record per name and contents: the record
// read before comes back instead of a new copy on every change.
TEST(AssetManager, ChangingFoldersBackAndForthKeepsOneRecordPerContents)
{
    TempDir root;
    root.write("one/BIGTRE.TRE", TreWriter().file(menuPath, "menu of one").build());
    root.write("one/PALETTE.IFF", std::string("palette"));
    root.write("two/BIGTRE.TRE", TreWriter().file(menuPath, "menu of two").build());
    root.write("two/PALETTE.IFF", std::string("palette"));  // the same bytes in both
    const std::string one = (root.path() / "one").string();
    const std::string two = (root.path() / "two").string();
    AssetManager assets;
    // Points the manager at a folder, mounts its archive with output swallowed, then loads the
    // archive and the palette as loose files; the pair of record pointers is what the checks
    // compare.
    const auto readBoth = [&](const std::string& folder) {
        assets.setBaseFolder(folder);
        OutputCapture quiet;
        assets.loadTreArchives({"BIGTRE.TRE"});
        return std::make_pair(assets.loadFile("BIGTRE.TRE"), assets.loadFile("PALETTE.IFF"));
    };
    const auto [treOne, paletteOne] = readBoth(one);
    const auto [treTwo, paletteTwo] = readBoth(two);
    ASSERT_NE(treOne, nullptr);
    ASSERT_NE(treTwo, nullptr);
    // Same name, different folder, different bytes: each needs its own record.
    EXPECT_NE(treTwo, treOne) << "another folder's file of the same name is read from its folder";
    // Identical bytes under the same name in another folder give back the record read first rather
    // than a copy.
    EXPECT_EQ(paletteTwo, paletteOne) << "the same bytes: the record read before";
    // Twenty alternations between the folders: every read must return one of the first pointers,
    // and the retired counts stay at 1 or below instead of growing with each change.
    for (int change = 0; change < 20; ++change) {
        const bool first = change % 2 == 0;
        const auto [tre, palette] = readBoth(first ? one : two);
        EXPECT_EQ(tre, first ? treOne : treTwo) << "change " << change;
        EXPECT_EQ(palette, paletteOne) << "change " << change;
        EXPECT_EQ(text(assets.getEntryByName(menuPath)), first ? "menu of one" : "menu of two") << "change " << change;
        EXPECT_LE(assets.retiredFileCount(), 1u) << "change " << change << ": only the other folder's archive";
        EXPECT_LE(assets.retiredArchiveCount(), 1u) << "change " << change;
    }
    // Every record handed out is still readable.
    EXPECT_EQ(text(paletteOne), "palette");
    // Comparing with the sizes on disk shows each archive record still holds all of its bytes
    // after the folder changes.
    EXPECT_EQ(text(treOne).size(), fs::file_size(root.path() / "one/BIGTRE.TRE"));
    EXPECT_EQ(text(treTwo).size(), fs::file_size(root.path() / "two/BIGTRE.TRE"));

    // A file whose bytes changed on disk is a new record; the old one stays.
    root.write("two/PALETTE.IFF", std::string("another palette"));
    // Switching away and back drops the cached files, so the next load rereads the palette and
    // sees the new bytes.
    assets.setBaseFolder(one);
    assets.setBaseFolder(two);
    const FileData* changed = assets.loadFile("PALETTE.IFF");
    EXPECT_NE(changed, paletteOne);
    EXPECT_EQ(text(changed), "another palette");
    EXPECT_EQ(text(paletteOne), "palette");
}

// No base folder gives null; setting one also sets the IFF base folder, which gains a trailing
// slash ("./assets" becomes "./assets/"), and a failed load joins the base and the name with "/".
TEST(AssetManager, BaseFolderIsAlsoTheIffBaseFolder)
{
    AssetManager assets;
    EXPECT_EQ(assets.getBaseFolder(), nullptr);
    assets.setBaseFolder("./assets");
    ASSERT_NE(assets.getBaseFolder(), nullptr);
    EXPECT_EQ(*assets.getBaseFolder(), "./assets");
    EXPECT_EQ(getAssetBaseFolder(), "./assets/");
    OutputCapture cap;
    assets.loadFile("BIGTRE.TRE");
    cap.stop();
    EXPECT_EQ(cap.err(), "Failed to open file: ./assets/BIGTRE.TRE\n");
}

TEST(AssetManager, WithoutABaseFolderNamesResolveInTheWorkingDirectory)
{
    TempDir dir;
    dir.write("HERE.IFF", std::string("here"));
    // With the working directory set to the temporary folder, a manager with no base folder finds
    // HERE.IFF by its bare name.
    const ScopedChdir cd(dir.path());
    AssetManager assets;
    EXPECT_EQ(text(assets.loadFile("HERE.IFF")), "here");
}

// instance returns the same pointer on each call, and its log reaches a sink created in the test:
// a failed load of a missing file logs only its "Requesting" line.
TEST(AssetManager, InstanceIsOneForTheProcessAndLogsToTheSink)
{
    AssetLog log;
    AssetManager* a = AssetManager::instance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(AssetManager::instance(), a);
    a->loadFile("NOWHERE.IFF");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Requesting NOWHERE.IFF"});
}

}  // namespace AssetManager_test
