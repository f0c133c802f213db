// Music files and their transitions records come from game data: any bytes
// must load into sets whose tunes and transitions the tune sequencer can then
// play through without reading outside what was loaded.
//
// Input: a 16-bit little-endian length, that many bytes of music file, and
// the rest as its transitions file.
#include "audio/AdLibDriver.h"
#include "audio/HXMusic.h"
#include "audio/TKMusicSequencer.h"
#include "audio/XMidiSequencer.h"
#include "data/LZBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Damaged archives and sets report themselves on standard output.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const size_t musicSize = std::min<size_t>(data[0] | data[1] << 8, size - 2);
    const uint8_t* music = data + 2;
    const uint8_t* transitions = music + musicSize;
    const size_t transitionsSize = size - 2 - musicSize;

    HXMusic store(nullptr);
    const std::string path = "COMBAT.ADL";
    const std::string transitionsPath = "COMBAT.DAT";
    const std::vector<MusicSet*> sets = store.readMusicFile(path, music, musicSize, &transitionsPath, transitions, transitionsSize);
    store.timbreBank = {data, size};

    AdLibDriver driver;
    driver.reset([](uint16_t, uint8_t) {});
    XMidiSequencer xmidi;
    xmidi.init(&driver);
    TKMusicSequencer tunes;
    tunes.init(&xmidi, store.timbreBank);
    int played = 0;
    for (const MusicSet* set : sets) {
        // A few sets are enough to reach every path; many would only slow the run.
        if (!set->hasTransitions || ++played > 3) continue;
        tunes.setBank(set);
        for (int request = 0; request < 6; ++request) {
            tunes.requestTune(request * 7 % std::max(1, set->tuneCount));
            for (int step = 0; step < 40; ++step) {
                tunes.update();
                for (int s = 0; s < 6; ++s) xmidi.service();
            }
        }
        tunes.stop(true);
        for (int step = 0; step < 25; ++step) tunes.update();
    }
    tunes.setBank(nullptr);
    lzwDecodeCache().clear();
    return 0;
}
