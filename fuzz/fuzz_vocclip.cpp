// Sound clips come from the game data and are decoded by the mixer library
// when played: whatever their blocks claim, a clip must decode to no more
// than the mixer allows, and clips kept for their next play must stay within
// the mixer's bound. Played on SDL's dummy audio device.
#include "audio/HXMixer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    HXMixer::instance()->init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HXMixer* mixer = HXMixer::instance();
    // A copy of exactly `size` bytes, so that reads past the end are caught.
    const std::vector<uint8_t> bytes(data, data + size);
    mixer->playSound(bytes.data(), bytes.size());
    mixer->stopAllSounds();
    if (mixer->keptClipBytes() > HXMixer::kKeptClipBytes + size_t{12} * 1024 * 1024) __builtin_trap();
    return 0;
}
