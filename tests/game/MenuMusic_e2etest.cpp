// Both game builds run whole over the synthetic data set with SDL's disk
// audio driver: what the program plays is written to a file, read back here
// and measured. The intro plays its tune, then the menu gets the focus and
// plays its own, a note of A at 440 Hz from the data set's music bank,
// through the whole chain (tune bank, XMIDI sequencer, AdLib driver, OPL3
// emulator, mixer hook, device).
#include "support/AudioMeasure.h"
#include "support/GameRun.h"
#include "support/MusicData.h"
#include "support/PrivateXServer.h"
#include "support/SyntheticDataSet.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace MenuMusic_e2etest {

namespace {

constexpr double kRate = 44100;
// Measured in windows of 50 ms.
constexpr size_t kWindow = 2205;
// How much of the device's output (16-bit stereo) the menu gets before the
// window is closed: 2.5 s.
constexpr uintmax_t kMenuListenBytes = 44100 * 4 * 5 / 2;

uintmax_t bytesWritten(const std::filesystem::path& file)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

struct Heard {
    double menuSeconds = 0;  // windows at the menu tune's pitch
    double introSeconds = 0; // windows at the intro tune's pitch
    double menuLevel = 0;    // the loudest such window's RMS
    double lastPitch = 0;    // of the last window that sounded
};

bool near(double hz, int key)
{
    const double expected = vftest::keyHertz(key);
    return hz > expected * 0.99 && hz < expected * 1.01;
}

Heard listen(const std::vector<int16_t>& samples)
{
    Heard heard;
    for (size_t first = 0; first + kWindow <= samples.size() / 2; first += kWindow) {
        const vftest::AudioView window{samples.data() + 2 * first, kWindow, 2, 0};
        const double level = vftest::rms(window);
        if (level < 500) continue;
        const double hz = vftest::zeroCrossingFrequency(window, kRate);
        heard.lastPitch = hz;
        if (near(hz, vftest::kSyntheticMenuTuneKey)) {
            heard.menuSeconds += kWindow / kRate;
            heard.menuLevel = std::max(heard.menuLevel, level);
        } else if (near(hz, vftest::kSyntheticIntroTuneKey)) {
            heard.introSeconds += kWindow / kRate;
        }
    }
    return heard;
}

class MenuMusic : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.ok()) << server.error();
        dir.write("assets/config.ini", std::string("[Window]\nwidth=800\nheight=600\n[Input]\nbindings_file=none\n"));
        ASSERT_TRUE(vftest::installLoadingScreenFont(dir.path()))
            << "the loading screen's font (Debian package fonts-unifont)";
        vftest::writeSyntheticDataSet(dir / "assets");
    }

    vftest::PrivateXServer server{"1600x1200x24"};
    vftest::TempDir dir;
};

TEST_P(MenuMusic, TheMenuTuneIsHeardWhileTheMenuIsShown)
{
    const std::filesystem::path played = dir / "played.raw";
    vftest::ProcessOptions options = vftest::gameRunOptions(dir.path(), server.display());
    options.env["SDL_AUDIODRIVER"] = "disk";
    options.env["SDL_DISKAUDIOFILE"] = played.string();
    // Once the menu shows, the program is closed when the device has written
    // kMenuListen more of audio (the disk driver writes at the pace it
    // plays), or when the run's bound for the picture has passed.
    bool menuSeen = false;
    uintmax_t writtenAtMenu = 0;
    bool listenedLongEnough = false;
    const auto ready = [&](const vftest::Image& picture) {
        if (!menuSeen) {
            if (!vftest::showsSyntheticMenu(picture)) return false;
            menuSeen = true;
            writtenAtMenu = bytesWritten(played);
        }
        listenedLongEnough = bytesWritten(played) >= writtenAtMenu + kMenuListenBytes;
        return listenedLongEnough;
    };
    const vftest::ProcessResult result = vftest::runGameAndClose(GetParam(), options, server.display(), {}, ready);
    ASSERT_FALSE(result.timedOut) << result.out << result.err;
    EXPECT_TRUE(menuSeen) << "the menu never showed";
    EXPECT_TRUE(listenedLongEnough) << "the device wrote less than " << kMenuListenBytes
                                    << " bytes while the menu showed";
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(result.out.find("HXMusic: Could not find ..\\..\\DATA\\MIDGAMES\\AMUSIC.PAK"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("No music found"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("Erreur"), std::string::npos) << result.out;

    const std::vector<int16_t> samples = vftest::readRawSamples(played);
    ASSERT_GT(samples.size(), static_cast<size_t>(2 * kRate)) << "the device wrote less than a second";
    const Heard heard = listen(samples);
    EXPECT_GE(heard.menuSeconds, 1.5) << "the menu tune: A at 440 Hz; last pitch heard " << heard.lastPitch;
    // Well above the 500 that counts as sounding; the mixer's own tests pin
    // the exact level, which sits right at 3000 in the data set's tune.
    EXPECT_GT(heard.menuLevel, 2000);
    // Whether the device's first buffers are silent depends on when the audio
    // thread starts writing, against the intro's start: that races on a loaded
    // machine, so the order is checked through the tunes instead.
    EXPECT_GE(heard.introSeconds, 0.2) << "the intro's tune, before the menu's";
}

INSTANTIATE_TEST_SUITE_P(Builds, MenuMusic, ::testing::Values("vantorfall", "vantorfall_vr"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "vantorfall" ? std::string("Desktop")
                                                                            : std::string("Vr");
                         });

} // namespace

}  // namespace MenuMusic_e2etest
