// Timbre banks come from game data: every timbre they hold, whatever its
// length word, list offsets and commands, must install and play without the
// driver reading outside what it cached.
#include "audio/AdLibDriver.h"

#include <cstddef>
#include <cstdint>

namespace {

// Plays each timbre in turn as a melodic note, a percussion note and under
// pitch bend, then lets its effects and release run.
void play(AdLibDriver& driver, uint8_t bank, uint8_t patch, uint8_t channel)
{
    const uint8_t melodic = static_cast<uint8_t>(1 + channel % 8);
    driver.midiEvent(0xB0 | melodic, 114, bank);
    driver.midiEvent(0xC0 | melodic, patch, 0);
    driver.midiEvent(0x90 | melodic, 60, 100);
    driver.midiEvent(0x90 | 9, patch, 90);
    for (int t = 0; t < 30; ++t) driver.tick();
    driver.midiEvent(0xE0 | melodic, 127, 127);
    driver.midiEvent(0xB0 | melodic, 1, 100);
    driver.midiEvent(0xB0 | melodic, 64, 127);
    driver.midiEvent(0x80 | melodic, 60, 0);
    for (int t = 0; t < 30; ++t) driver.tick();
    driver.midiEvent(0xB0 | melodic, 64, 0);
    driver.midiEvent(0x80 | 9, patch, 0);
    for (int t = 0; t < 90; ++t) driver.tick();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AdLibDriver driver;
    uint32_t sink = 0;
    driver.reset([&sink](uint16_t reg, uint8_t value) { sink += reg ^ value; });
    for (uint8_t c = 1; c <= 9; ++c) {
        driver.midiEvent(0xB0 | c, 7, 127);
        driver.midiEvent(0xB0 | c, 11, 127);
        driver.midiEvent(0xE0 | c, 0, 64);
    }
    // The bank's directory: 6-byte entries (patch, bank, offset) up to a bank of 0xFF.
    int played = 0;
    for (size_t at = 0; at + 6 <= size && played < 64; at += 6) {
        const uint8_t patch = data[at];
        const uint8_t bank = data[at + 1];
        if (bank == 0xFF) break;
        const uint32_t offset = static_cast<uint32_t>(data[at + 2] | data[at + 3] << 8 | data[at + 4] << 16) |
                                static_cast<uint32_t>(data[at + 5]) << 24;
        if (offset >= size) continue;
        driver.installTimbre(bank, patch, data + offset, size - offset);
        driver.installTimbre(AdLibDriver::kPercussionBank, patch & 0x7F, data + offset, size - offset);
        play(driver, bank, patch, static_cast<uint8_t>(played));
        ++played;
    }
    volatile uint32_t keep = sink;
    (void)keep;
    return 0;
}
