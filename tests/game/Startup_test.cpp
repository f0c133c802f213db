/*
 * Runs loadGameData, the start-up loading job, on the Loader and checks what it leaves behind. It
 * checks the asset manager's folder and path fields, and which archives are mounted from the data
 * folder and from the TK.DAT disc image. It also checks what standard error says about that image,
 * and which unusable files are named to the player on the console and among the loader's notices.
 * Each test changes into a fresh temporary directory and points the asset manager at an assets
 * folder there. It then runs the job to the end with runLoadingJob before reading the log, notices
 * and singletons.
 */
#include "game/Startup.h"

#include "audio/HXMixer.h"
#include "audio/SoundBank.h"
#include "data/AssetManager.h"
#include "data/TreArchive.h"
#include "formats/ConvAssetManager.h"
#include "game/GameHooks.h"
#include "support/DamagedArchive.h"
#include "support/DiscImageWriter.h"
#include "support/GameRun.h"
#include "support/OutputCapture.h"
#include "support/SyntheticDataSet.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Starts the job and polls every millisecond until isDone, so every check after it sees the job's
// finished state.
void runLoadingJob(Loader* loader)
{
    loader->start(loadGameData);
    while (!loader->isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool logHas(Loader* loader, const std::string& line)
{
    // The log is copied and searched for an exact, whole-line match.
    const std::vector<std::string> log = loader->getMessages();
    return std::find(log.begin(), log.end(), line) != log.end();
}

TEST(LoadGameData, SetsTheFoldersAndPathsAndRunsToTheEndWithoutData)
{
    // setenv with overwrite 1 replaces any driver already set, and the variable stays set for the
    // rest of the process.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    vftest::TempDir dir;
    vftest::ScopedChdir inDir(dir.path());
    AssetManager* assets = AssetManager::instance();
    // ./assets does not exist in the fresh directory, so the job runs with no archive at all. It
    // still reaches 100% and its final message, and reports ./TK.DAT as unopenable.
    assets->setBaseFolder("./assets");
    Loader* loader = Loader::instance();
    vftest::OutputCapture capture;
    runLoadingJob(loader);
    capture.stop();

    EXPECT_EQ(loader->getProgress(), 100.0f);
    EXPECT_TRUE(logHas(loader, "Finished loading."));
    EXPECT_NE(capture.err().find("Failed to open ISO file: ./TK.DAT"), std::string::npos) << capture.err();
    // The folder and file fields hold these fixed backslash paths under DATA even with no data
    // found.
    EXPECT_EQ(assets->intelFolder, "..\\..\\DATA\\INTEL\\");
    EXPECT_EQ(assets->missionsFolder, "..\\..\\DATA\\MISSIONS\\");
    EXPECT_EQ(assets->objectsFolder, "..\\..\\DATA\\OBJECTS\\");
    EXPECT_EQ(assets->soundFolder, "..\\..\\DATA\\SOUND\\");
    EXPECT_EQ(assets->txmFolder, "..\\..\\DATA\\TXM\\");
    EXPECT_EQ(assets->gameflowFolder, "..\\..\\DATA\\GAMEFLOW\\");
    EXPECT_EQ(assets->gameflowIffPath, "..\\..\\DATA\\GAMEFLOW\\GAMEFLOW.IFF");
    EXPECT_EQ(assets->optShapesPakPath, "..\\..\\DATA\\GAMEFLOW\\OPTSHPS.PAK");
    EXPECT_EQ(assets->optPalettesPakPath, "..\\..\\DATA\\GAMEFLOW\\OPTPALS.PAK");
    EXPECT_EQ(assets->optFontIffPath, "..\\..\\DATA\\GAMEFLOW\\OPTFONT.IFF");
    EXPECT_EQ(assets->navMapIffPath, "..\\..\\DATA\\COCKPITS\\NAVMAP.IFF");
    EXPECT_EQ(assets->convShapesPakPath, "..\\..\\DATA\\GAMEFLOW\\CONVSHPS.PAK");
    EXPECT_EQ(assets->optionsIffPath, "..\\..\\DATA\\GAMEFLOW\\OPTIONS.IFF");
    EXPECT_EQ(assets->convDataIffPath, "..\\..\\DATA\\GAMEFLOW\\CONVDATA.IFF");
    EXPECT_EQ(assets->convPalettesPakPath, "..\\..\\DATA\\GAMEFLOW\\CONVPALS.PAK");
    EXPECT_EQ(assets->txmPackPath, "..\\..\\DATA\\TXM\\TXMPACK.PAK");
    EXPECT_EQ(assets->accPackPath, "..\\..\\DATA\\TXM\\ACCPACK.PAK");
    EXPECT_EQ(assets->convPakPath, "..\\..\\DATA\\GAMEFLOW\\CONV.PAK");
    // Even with nothing to load, the mixer, the conversation assets and the sound bank end up
    // initialised or loaded.
    EXPECT_TRUE(HXMixer::instance()->isInitialised());
    EXPECT_TRUE(ConvAssetManager::instance()->isInitialised());
    EXPECT_TRUE(SoundBank::instance()->isLoaded());
}

TEST(LoadGameData, MountsTheSyntheticDataSetAndLogsEachArchive)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    vftest::TempDir dir;
    vftest::ScopedChdir inDir(dir.path());
    const vftest::SyntheticDataSet set = vftest::writeSyntheticDataSet(dir / "assets");
    GameHooks::install();  // as start-up does: the asset manager logs to the loading screen
    // The loading screen keeps only its last lines, fewer than a data set
    // of many files logs: every line is also kept here on its way there.
    std::vector<std::string> lines;
    AssetManager::setLogSink([&lines](const std::string& line) {
        lines.push_back(line);
        Loader::instance()->addMessage(line);
    });
    AssetManager::instance()->setBaseFolder("./assets");
    Loader* loader = Loader::instance();
    runLoadingJob(loader);
    // Each archive of the set must be logged exactly once with its entry count; a missing or
    // repeated line fails under that archive's name.
    for (const auto& [name, entries] : set.archives)
        EXPECT_EQ(std::count(lines.begin(), lines.end(),
                             "Loaded TRE " + name + " with " + std::to_string(entries) + " entries."),
                  1)
            << name;
    EXPECT_TRUE(logHas(loader, "Finished loading."));
    // The recording sink must not outlive `lines`.
    AssetManager::setLogSink([](const std::string& line) { Loader::instance()->addMessage(line); });
    // Once mounted, entries of the set's archives are reachable by their full DATA-relative names.
    EXPECT_NE(AssetManager::instance()->getEntryByName("..\\..\\DATA\\MOUSE.SHP"), nullptr);
    EXPECT_NE(AssetManager::instance()->getEntryByName("..\\..\\DATA\\GAMEFLOW\\MAINMENU.PAK"), nullptr);
}

// Where the game's data comes from, and what start-up says about the disc
// image: its absence is news only when no archive was found either.
struct DataSource {
    const char* what;
    bool archiveInFolder;    // LILTRE.TRE in ./assets
    const char* image;       // "none", "good" (holding BIGTRE.TRE) or "broken"
    const char* expectedErr; // a line standard error must hold, or ""
    size_t archives;         // mounted in the end
};

// gtest prints a parameter through PrintTo, so failure messages show the case's description
// instead of its raw bytes.
void PrintTo(const DataSource& source, std::ostream* os) { *os << source.what; }

class LoadGameDataSources : public ::testing::TestWithParam<DataSource> {};

TEST_P(LoadGameDataSources, TheMissingDiscImageIsReportedOnlyWhenNoArchiveWasFound)
{
    const DataSource& source = GetParam();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    vftest::TempDir dir;
    vftest::ScopedChdir inDir(dir.path());
    vftest::TreWriter tre;
    // One single-entry archive serves both as LILTRE.TRE in the folder and as BIGTRE.TRE inside
    // the image, so each source found adds one mount.
    tre.file("..\\..\\DATA\\README.TXT", std::string("synthetic"));
    if (source.archiveInFolder) dir.write("assets/LILTRE.TRE", tre.build());
    const std::string image = source.image;
    if (image == "good") dir.write("TK.DAT", vftest::DiscImageWriter().file("BIGTRE.TRE", tre.build()).build());
    // A hundred bytes of x make a file that opens but holds no readable index. That gives the
    // different error this case expects.
    if (image == "broken") dir.write("TK.DAT", std::string(100, 'x'));
    AssetManager::instance()->setBaseFolder("./assets");
    vftest::OutputCapture capture;
    runLoadingJob(Loader::instance());
    capture.stop();

    const std::string& err = capture.err();
    // Searched with its newline so that only a whole line counts.
    const size_t said = err.find("Failed to open ISO file: ./TK.DAT\n");
    // When the missing-image line is expected, a second search from just past the first hit must
    // find no other Failed to open ISO file line. Otherwise that line must be absent and the
    // case's own line present.
    if (std::string(source.expectedErr) == "Failed to open ISO file: ./TK.DAT\n") {
        EXPECT_NE(said, std::string::npos) << err;
        EXPECT_EQ(err.find("Failed to open ISO file", said + 1), std::string::npos) << "said once\n" << err;
    } else {
        EXPECT_EQ(said, std::string::npos) << err;
        EXPECT_NE(err.find(source.expectedErr), std::string::npos) << err;
    }
    // For example, two mounts when both the folder archive and the image's archive are found, one
    // with either alone, none with neither.
    EXPECT_EQ(AssetManager::instance()->getArchives().size(), source.archives);
    EXPECT_TRUE(logHas(Loader::instance(), "Finished loading."));
}

// Cases are named by their index, since the descriptions hold spaces that test names cannot.
// PrintTo still shows the description on failure.
INSTANTIATE_TEST_SUITE_P(
    Sources, LoadGameDataSources,
    ::testing::Values(DataSource{"nothing", false, "none", "Failed to open ISO file: ./TK.DAT\n", 0},
                      DataSource{"an archive in the data folder", true, "none", "", 1},
                      DataSource{"the image alone", false, "good", "", 1},
                      DataSource{"the image and an archive", true, "good", "", 2},
                      DataSource{"a broken image beside an archive", true, "broken",
                                 "Failed to extract file index from ISO file: ./TK.DAT\n", 1}),
    [](const ::testing::TestParamInfo<DataSource>& info) { return std::to_string(info.index); });

} // namespace

namespace {

// Counts lines that begin with the file name and the fixed phrase. rfind from 0 tests only the
// prefix, so a line naming the file later in its text is not counted.
size_t linesNaming(const std::vector<std::string>& lines, const std::string& name)
{
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&name](const std::string& line) {
        return line.rfind(name + " is missing or damaged: ", 0) == 0;
    }));
}

} // namespace

// A file the game cannot do without that is missing or unreadable is named
// once, in a player's words, on the console and among the loader's notices
// (which the screen shows); with every file there, nothing is said.
TEST(LoadGameData, NamesEachFileItCannotUseOnceInAPlayersWords)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string gameflow = "..\\..\\DATA\\GAMEFLOW\\";
    const struct {
        const char* what;
        bool dataSet;
        std::vector<std::string> zeroed;  // entries of BIGTRE.TRE made unreadable
        std::vector<std::string> named;
        // Defaults to empty so that cases cutting nothing can leave it out of their braces.
        std::vector<std::string> cut = {};  // entries of BIGTRE.TRE cut at half
    } cases[] = {
        {"no data", false, {}, {"BIGTRE.TRE", "LILTRE.TRE", "VOCLIST.TRE"}},
        {"the data set", true, {}, {}},
        {"a damaged palette", true, {"..\\..\\DATA\\PALETTE\\PALETTE.IFF"}, {"PALETTE.IFF"}},
        // Its first half holds colours that are not black: the rest is lost all the same.
        {"a palette cut at half", true, {}, {"PALETTE.IFF"}, {"..\\..\\DATA\\PALETTE\\PALETTE.IFF"}},
        {"damaged menu archives", true, {gameflow + "OPTSHPS.PAK", gameflow + "OPTPALS.PAK"},
         {"OPTSHPS.PAK", "OPTPALS.PAK"}},
    };
    // Every name any case can produce. Each case checks all of them, so a name that must stay
    // silent is checked at zero.
    const std::vector<std::string> all = {"BIGTRE.TRE", "LILTRE.TRE", "VOCLIST.TRE",
                                          "PALETTE.IFF", "OPTSHPS.PAK", "OPTPALS.PAK"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vftest::TempDir dir;
        vftest::ScopedChdir inDir(dir.path());
        if (c.dataSet) vftest::writeSyntheticDataSet(dir / "assets");
        // Damage is done to the set's BIGTRE.TRE after it is written and before the job runs.
        for (const std::string& entry : c.zeroed) vftest::zeroArchiveEntry(dir / "assets/BIGTRE.TRE", entry);
        for (const std::string& entry : c.cut) vftest::cutArchiveEntryAtHalf(dir / "assets/BIGTRE.TRE", entry);
        // A folder of its own: the asset manager keeps files by the name they were read under.
        AssetManager::instance()->setBaseFolder((dir / "assets").string());
        Loader* loader = Loader::instance();
        vftest::OutputCapture capture;
        runLoadingJob(loader);
        capture.stop();

        const std::vector<std::string> notices = loader->getNotices();
        for (const std::string& name : all) {
            // The case's list gives 0 or 1 for each name, so a named file must appear exactly once
            // in the notices and on standard output, and never otherwise.
            const size_t expected = std::count(c.named.begin(), c.named.end(), name);
            EXPECT_EQ(linesNaming(notices, name), expected) << name;
            EXPECT_EQ(vftest::countOf(capture.out(), name + " is missing or damaged: "), expected) << name;
        }
        // Notices are the named lines plus one closing hint, and none when nothing is named. For
        // example, 3 + 1 = 4 with no data, and 2 + 1 = 3 for the damaged menu archives.
        EXPECT_EQ(notices.size(), c.named.empty() ? 0 : c.named.size() + 1);
        if (!c.named.empty()) {
            // The hint closes the notices and appears once on standard output, however many files
            // were named.
            const std::string hint = "Copy the game's files into ./assets, or its disc image TK.DAT beside the program.";
            EXPECT_EQ(notices.back(), hint);
            EXPECT_EQ(vftest::countOf(capture.out(), hint + "\n"), 1u);
        }
    }
}
