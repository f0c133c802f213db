#include "game/Startup.h"

#include "audio/HXMixer.h"
#include "audio/SoundBank.h"
#include "data/AssetManager.h"
#include "formats/ConvAssetManager.h"
#include "game/GameHooks.h"
#include "support/OutputCapture.h"
#include "support/SyntheticDataSet.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

void runLoadingJob(Loader* loader)
{
    loader->start(loadGameData);
    while (!loader->isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool logHas(Loader* loader, const std::string& line)
{
    const std::vector<std::string> log = loader->getMessages();
    return std::find(log.begin(), log.end(), line) != log.end();
}

TEST(LoadGameData, SetsTheFoldersAndPathsAndRunsToTheEndWithoutData)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    vftest::TempDir dir;
    vftest::ScopedChdir inDir(dir.path());
    AssetManager* assets = AssetManager::instance();
    assets->setBaseFolder("./assets");
    Loader* loader = Loader::instance();
    vftest::OutputCapture capture;
    runLoadingJob(loader);
    capture.stop();

    EXPECT_EQ(loader->getProgress(), 100.0f);
    EXPECT_TRUE(logHas(loader, "Finished loading."));
    EXPECT_NE(capture.err().find("Failed to open ISO file: ./TK.DAT"), std::string::npos) << capture.err();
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
    for (const auto& [name, entries] : set.archives)
        EXPECT_EQ(std::count(lines.begin(), lines.end(),
                             "Loaded TRE " + name + " with " + std::to_string(entries) + " entries."),
                  1)
            << name;
    EXPECT_TRUE(logHas(loader, "Finished loading."));
    // The recording sink must not outlive `lines`.
    AssetManager::setLogSink([](const std::string& line) { Loader::instance()->addMessage(line); });
    EXPECT_NE(AssetManager::instance()->getEntryByName("..\\..\\DATA\\MOUSE.SHP"), nullptr);
    EXPECT_NE(AssetManager::instance()->getEntryByName("..\\..\\DATA\\GAMEFLOW\\MAINMENU.PAK"), nullptr);
}

} // namespace
