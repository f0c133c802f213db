// XMIDI sequences come from game data: any bytes must register or be refused,
// and play for a while through the driver without reading outside the data
// and without a tick that never ends.
#include "audio/AdLibDriver.h"
#include "audio/XMidiSequencer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// A plain timbre so that notes reach the chip side too.
const std::vector<uint8_t> kTimbre = {14, 0, 0, 0x21, 0x10, 0xF0, 0x77, 0, 0, 0x21, 0, 0xF0, 0x77, 0};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Missing timbres are reported on standard output.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AdLibDriver driver;
    uint32_t sink = 0;
    driver.reset([&sink](uint16_t reg, uint8_t value) { sink += reg ^ value; });
    for (int patch = 0; patch < 128; ++patch) {
        driver.installTimbre(0, static_cast<uint8_t>(patch), kTimbre.data(), kTimbre.size());
        driver.installTimbre(127, static_cast<uint8_t>(patch), kTimbre.data(), kTimbre.size());
    }
    XMidiSequencer sequencer;
    sequencer.init(&driver);
    // The bytes are also a timbre bank: whatever the sequence lists is looked up there.
    const TimbreBank bank{data, size};
    int error = 0;
    const int first = sequencer.loadWithTimbres(bank, data, size, &error);
    const int second = sequencer.registerSequence(data, size, 1);
    sequencer.start(second);
    for (int tick = 0; tick < 3000; ++tick) {
        sequencer.service();
        if (tick == 500) sequencer.fade(first, 20, 300);
        if (tick == 1500) sequencer.stop(second);
    }
    sequencer.release(first);
    sequencer.release(second);
    volatile uint32_t keep = sink + static_cast<uint32_t>(sequencer.barCount(first));
    (void)keep;
    return 0;
}
