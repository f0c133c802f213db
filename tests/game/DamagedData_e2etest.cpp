// The desktop program over a damaged copy of the synthetic data set, by real
// clicks on an X server of the test's own: START TRAINING, pressed once,
// when the training mission cannot be flown (its archive cut at half, its
// file zeroed or cut at half), shows the notice that names the file, as
// start-up does for a missing archive; the console keeps its own line. No
// flight starts; a click puts the notice away, the training menu is back,
// and its EXIT leads to the main menu.
#include "support/BuildPaths.h"
#include "support/CloseRequest.h"
#include "support/DamagedArchive.h"
#include "support/GameRun.h"
#include "support/GlWindow.h"
#include "support/ProcessRunner.h"
#include "support/SyntheticDataSet.h"
#include "support/SyntheticGameRun.h"
#include "support/SyntheticScreens.h"
#include "support/XTestInput.h"
#include "support/XWindowControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace DamagedData_e2etest {

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const char* const kTrainingMission = "..\\..\\DATA\\MISSIONS\\TEMPLATE.IFF";

struct Damage {
    const char* what;
    std::function<void(const fs::path& assets)> apply;
};

// The line the player reads, whichever way the file was lost.
const std::string kNotice = "TEMPLATE.IFF is missing or damaged: the mission cannot be flown.";

const Damage kDamages[] = {
    // The training mission's file lay in the half that is lost.
    {"the data archive cut at half", [](const fs::path& assets) { vftest::cutFileAtHalf(assets / "BIGTRE.TRE"); }},
    {"the training mission zeroed",
     [](const fs::path& assets) { vftest::zeroArchiveEntry(assets / "BIGTRE.TRE", kTrainingMission); }},
    {"the training mission cut at half",
     [](const fs::path& assets) { vftest::cutArchiveEntryAtHalf(assets / "BIGTRE.TRE", kTrainingMission); }},
};

// The notice: yellow lines over black, where the training menu's backdrop
// was.
bool showsNotice(const vftest::Image& window)
{
    if (window.empty() || !vftest::black(vftest::framePixel(window, 10, 100))) return false;
    size_t yellow = 0;
    for (int y = 0; y < window.height; y += 2)
        for (int x = 0; x < window.width; x += 2) {
            const vftest::Image::Pixel p = window.at(x, y);
            if (p[0] > 200 && p[1] > 150 && p[2] < 80) ++yellow;
        }
    return yellow > 200;
}

bool showsTrainingMenu(const vftest::Image& window)
{
    if (window.empty()) return false;
    const vftest::SyntheticRgb backdrop = {8, 14, 30};  // the training menu's colour 1
    const auto eightBit = [](int v) { return v * 255 / 63; };
    return vftest::near(vftest::framePixel(window, 10, 100), eightBit(backdrop.red), eightBit(backdrop.green),
                        eightBit(backdrop.blue), 6);
}

class DamagedTrainingMission : public vftest::SyntheticGameRun {
protected:
    void startTrainingOnce(const Damage& damage);
};

void DamagedTrainingMission::startTrainingOnce(const Damage& damage)
{
    SCOPED_TRACE(damage.what);
    damage.apply(dir / "assets");
    server.use();
    vftest::XTestInput input;
    ASSERT_TRUE(input.ok());
    vftest::XWindowControl x(server.display());
    const fs::path said = dir / "said.txt";

    enum Step { WaitingForTheMenu, ClickingTraining, WaitingForTraining, ClickingStart, WaitingForTheNotice,
                PuttingTheNoticeAway, WaitingForTrainingAgain, ClickingExit, WaitingForTheMenuAgain, Closing };
    const char* const stepNames[] = {"waiting for the menu", "clicking TRAINING", "waiting for the training menu",
                                     "clicking START TRAINING", "waiting for the notice",
                                     "putting the notice away", "waiting for the training menu again",
                                     "clicking EXIT", "waiting for the main menu again", "closing"};
    Step step = WaitingForTheMenu;
    int clickStep = 0;
    vftest::HeldKeyWatch held;
    vftest::CloseRequest close;
    unsigned long window = 0;
    vftest::Image lastImage;
    SteadyClock::time_point lastLook{};
    bool noticeShown = false;
    std::string out;

    // One click of a frame point, its steps spread over the watch's calls;
    // the next step once it is done.
    const auto click = [&](int fx, int fy, Step next) {
        if (input.clickFramePointStep(clickStep, window, fx, fy, &held, &x)) step = next;
    };

    vftest::ProcessOptions options = vftest::gameRunOptions(dir.path(), server.display());
    options.timeout = std::chrono::seconds(300);
    options.whileRunning = [&](int pid) {
        if (!fs::exists(dir / "default_bindings.cfg")) return true;
        window = x.findWindowOfProcess(pid);
        if (!window) return true;
        // A fresh picture four times a second is enough to follow the game.
        const SteadyClock::time_point now = SteadyClock::now();
        if (now - lastLook < milliseconds(250)) return true;
        lastLook = now;
        lastImage = x.capture(window);
        out = vftest::readWholeFile(said);
        switch (step) {
        case WaitingForTheMenu:
            // The intro runs its course: nothing is pressed to skip it.
            if (vftest::showsSyntheticMenu(lastImage)) step = ClickingTraining;
            return true;
        case ClickingTraining:
            click(150, 93, WaitingForTraining);  // the menu's TRAINING
            return true;
        case WaitingForTraining:
            if (showsTrainingMenu(lastImage)) step = ClickingStart;
            return true;
        case ClickingStart:
            click(80, 166, WaitingForTheNotice);  // START TRAINING, once
            return true;
        case WaitingForTheNotice:
            if (out.find(kNotice) != std::string::npos && showsNotice(lastImage)) {
                noticeShown = true;
                vftest::writePng(lastImage, vftest::buildDir() / "artefacts" /
                                                ("damaged_" + std::to_string(&damage - kDamages) + ".png"));
                step = PuttingTheNoticeAway;
            }
            return true;
        case PuttingTheNoticeAway:
            click(160, 100, WaitingForTrainingAgain);
            return true;
        case WaitingForTrainingAgain:
            if (showsTrainingMenu(lastImage)) step = ClickingExit;
            return true;
        case ClickingExit:
            click(190, 180, WaitingForTheMenuAgain);  // EXIT
            return true;
        case WaitingForTheMenuAgain:
            if (vftest::showsSyntheticMenu(lastImage)) step = Closing;
            return true;
        case Closing:
            return close.step(x, window, pid, now);
        }
        return true;
    };
    fs::create_directories(vftest::buildDir() / "artefacts");
    const vftest::ProcessResult result = vftest::runGameSaying(vftest::programPath("vantorfall"), options, said);
    out = vftest::readWholeFile(said);
    ASSERT_FALSE(result.timedOut) << "stuck " << stepNames[step] << "\n" << out << result.err;
    EXPECT_EQ(step, Closing) << stepNames[step];
    EXPECT_FALSE(close.unanswered()) << close.describe();
    EXPECT_TRUE(noticeShown);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Said once, with what to do about it; the console's own line stays.
    EXPECT_EQ(vftest::countOf(out, kNotice + "\n"), 1u) << out;
    EXPECT_NE(out.find("Copy the game's files into ./assets"), std::string::npos) << out;
    EXPECT_NE(result.err.find("Mission TEMPLATE.IFF cannot be flown: "), std::string::npos) << result.err;
    // No aircraft was built: no flight started.
    EXPECT_EQ(out.find("TKJetpPlane::loadFromEntity"), std::string::npos) << out;
}

TEST_F(DamagedTrainingMission, ArchiveCutAtHalf)
{
    startTrainingOnce(kDamages[0]);
}

TEST_F(DamagedTrainingMission, MissionZeroed)
{
    startTrainingOnce(kDamages[1]);
}

TEST_F(DamagedTrainingMission, MissionCutAtHalf)
{
    startTrainingOnce(kDamages[2]);
}

} // namespace

}  // namespace DamagedData_e2etest
