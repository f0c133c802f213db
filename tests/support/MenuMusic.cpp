/*
 * writeMenuBankMusic stores the timbre bank, a menu music PAK and a one-tune campaign PAK in a TRE
 * archive. prepareMountedMusic reads that music back through the process-wide asset manager, so
 * the archive has to be mounted between the two calls.
 */
#include "support/MenuMusic.h"

#include "audio/HXMixer.h"
#include "audio/HXMusic.h"
#include "data/AssetManager.h"
#include "support/OutputCapture.h"
#include "support/MusicBankWriter.h"
#include "support/MusicData.h"
#include "support/TreWriter.h"

#include <memory>

namespace vftest {

void writeMenuBankMusic(TreWriter& tre, int tunes, uint32_t ticks)
{
    std::vector<Bytes> menu;
    for (int n = 0; n < tunes; ++n)
        menu.push_back(noteTune(static_cast<uint8_t>(40 + n), ticks ? ticks : 60, ticks == 0));
    tre.file(HXMusic::kTimbreBankPath, sineTimbreBank())
        .file(HXMusic::kMenuMusicPath, MusicBankWriter::pak(menu))
        .file(HXMusic::kCampaignMusicPath, MusicBankWriter::pak({noteTune(90, 60, true)}));
}

void prepareMountedMusic(HXMixer& mixer)
{
    auto music = std::make_unique<HXMusic>(AssetManager::instance());
    // `quiet` lives until the function returns, so it covers what load() prints about the files
    // the tests leave out.
    OutputCapture quiet;
    music->load();
    // The mixer renders at 44100 Hz, in signed 16-bit samples, on 2 channels.
    mixer.prepareMusic(std::move(music), 44100, HXMixer::kFormatS16, 2);
}

} // namespace vftest
