/*
 * Prepares a test flight from the synthetic data set: it writes the set and points the shared
 * asset manager at it, sets up the display and renderer singletons with a stepped timer, and loads
 * the set's mission into a flight while capturing what it prints.
 */
#include "support/SyntheticFlight.h"

#include "data/AssetManager.h"
#include "display/PalettedDisplay.h"
#include "render/SceneRenderer.h"
#include "sortie/TKVantor.h"
#include "support/MissionFixture.h"
#include "support/OutputCapture.h"
#include "support/SyntheticDataSet.h"
#include "support/SyntheticGameFiles.h"

namespace vftest {

void mountSyntheticDataSet(const std::filesystem::path& folder)
{
    writeSyntheticDataSet(folder);
    AssetManager* assets = AssetManager::instance();
    assets->setBaseFolder(folder.string());
    OutputCapture quiet;
    assets->loadTreArchives({"BIGTRE.TRE"});
    // These folder paths are spelt exactly as the archive entries written by syntheticFlightFiles
    // name them.
    assets->objectsFolder = "..\\..\\DATA\\OBJECTS\\";
    assets->missionsFolder = "..\\..\\DATA\\MISSIONS\\";
    assets->intelFolder = "..\\..\\DATA\\INTEL\\";
    assets->txmPackPath = "..\\..\\DATA\\TXM\\TXMPACK.PAK";
    assets->accPackPath = "..\\..\\DATA\\TXM\\ACCPACK.PAK";
}

void setUpFlightDrawing(int width, int height)
{
    PalettedDisplay::instance()->init(width, height);
    SceneRenderer::instance()->init(width, height);
    // Each timer step advances 1/30 s, so one step is one frame at thirty frames a second.
    installSteppedTimer().nextDelta = 1.0f / 30.0f;
}

std::string startSyntheticFlight(TKVantor& flight, bool start)
{
    OutputCapture quiet;
    flight.init();
    flight.setMission(std::string(kSyntheticMissionName) + ".IFF");
    if (start) flight.start();
    // Capture is stopped before reading it, so the returned text holds everything init, setMission
    // and start printed.
    quiet.stop();
    return quiet.out() + quiet.err();
}

} // namespace vftest
