/*
 * Makes a one-timbre sine bank and single-note XMIDI tunes that use it, and gives the frequency a
 * key should sound at so a test can check the output.
 */
#include "support/MusicData.h"

#include "support/TimbreWriter.h"
#include "support/XmidiWriter.h"

#include <cmath>

namespace vftest {

std::vector<uint8_t> sineTimbreBank()
{
    return TimbreBankWriter().add(kSineTimbreBank, kSineTimbrePatch, StandardTimbre{}.bytes()).build();
}

std::vector<uint8_t> noteTune(uint8_t key, uint32_t ticks, bool forever)
{
    XmidiEvents e;
    e.program(1, kSineTimbrePatch).controller(1, 7, 127);
    if (forever) e.loopStart(1, 0);
    e.note(1, key, 127, ticks).wait(ticks);
    if (forever) e.loopEnd(1);
    return XmidiWriter::single(e.endOfTrack().bytes(), {{kSineTimbrePatch, kSineTimbreBank}});
}

double keyHertz(int key)
{
    // Key 69 gives 440 Hz; key 81, an octave higher, gives 880 Hz.
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

}  // namespace vftest
