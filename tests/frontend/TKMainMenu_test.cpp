#include "frontend/TKMainMenu.h"

#include "audio/HXMixer.h"
#include "audio/HXMusic.h"
#include "data/AssetManager.h"
#include "support/AudioMeasure.h"
#include "support/MusicBankWriter.h"
#include "support/MusicData.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"

#include <gtest/gtest.h>

namespace {

// A menu bank of 24 tunes, tune t a held note of key 40 + t.
std::unique_ptr<HXMusic> menuMusic(const vftest::TempDir& dir)
{
    std::vector<std::vector<uint8_t>> tunes;
    for (int t = 0; t < 24; ++t) tunes.push_back(vftest::noteTune(static_cast<uint8_t>(40 + t), 600));
    vftest::TreWriter tre;
    tre.file(HXMusic::kTimbreBankPath, vftest::sineTimbreBank());
    tre.file(HXMusic::kMenuMusicPath, vftest::MusicBankWriter::pak(tunes));
    dir.write("MUSIC.TRE", tre.build());
    AssetManager assets;
    assets.setBaseFolder(dir.path().string());
    assets.loadTreArchives({"MUSIC.TRE"});
    auto music = std::make_unique<HXMusic>(&assets);
    vftest::OutputCapture quiet;  // the other music files are absent
    music->load();
    return music;
}

TEST(TKMainMenuMusic, TheMenuPlaysTune23WhileFocusedAndFromItsStartEachTime)
{
    vftest::TempDir dir;
    HXMixer mixer;
    mixer.prepareMusic(menuMusic(dir), 44100, HXMixer::kFormatS16, 2);
    mixer.selectBank(2);
    TKMainMenu menu;
    menu.mixer = &mixer;

    menu.focus();
    EXPECT_EQ(mixer.music()->selectedBank, 0);
    EXPECT_EQ(mixer.currentTune(), TKMainMenu::kMenuTune);
    std::vector<int16_t> out(2 * 8820);
    HXMixer::musicCallback(&mixer, reinterpret_cast<uint8_t*>(out.data()), static_cast<int>(out.size() * 2));
    EXPECT_NEAR(vftest::zeroCrossingFrequency({out.data() + 2 * 2205, 6615, 2, 0}, 44100), vftest::keyHertz(63), 1.0);

    menu.focus();  // focused again without losing it: the tune goes on
    menu.unfocus();
    EXPECT_EQ(mixer.currentTune(), -1);
    EXPECT_FALSE(mixer.isMusicActive());
    menu.unfocus();
    menu.focus();
    EXPECT_EQ(mixer.currentTune(), TKMainMenu::kMenuTune);
    int starts = 0, stops = 0;
    for (const MusicEvent& e : mixer.eventLog()) {
        starts += e.type == MusicEvent::TuneStarted;
        stops += e.type == MusicEvent::MusicStopped;
    }
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(stops, 1);
}

} // namespace
