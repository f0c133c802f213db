/*
 * Logs each MIDI message, stamped with the current tick count, before the AdLibDriver base plays
 * it. The query methods filter that log by status nibble or key.
 */
#include "support/MidiRecorder.h"

namespace vftest {

void MidiRecorder::midiEvent(uint8_t status, uint8_t data1, uint8_t data2)
{
    // A message is stamped with the ticks counted so far, so one sent before the first tick() has
    // tick 0.
    messages.push_back({status, data1, data2, ticks});
    AdLibDriver::midiEvent(status, data1, data2);
}

void MidiRecorder::tick()
{
    ++ticks;
    AdLibDriver::tick();
}

std::vector<MidiRecorder::Message> MidiRecorder::withStatus(uint8_t status, bool anyChannel) const
{
    std::vector<Message> found;
    for (const Message& m : messages)
        if (anyChannel ? (m.status & 0xF0) == (status & 0xF0) : m.status == status) found.push_back(m);
    return found;
}

std::vector<int> MidiRecorder::noteOnTicks(uint8_t key) const
{
    std::vector<int> found;
    for (const Message& m : messages)
        if ((m.status & 0xF0) == 0x90 && m.data1 == key && m.data2 != 0) found.push_back(m.tick);
    return found;
}

std::vector<int> MidiRecorder::noteOffTicks(uint8_t key) const
{
    std::vector<int> found;
    for (const Message& m : messages)
        if (((m.status & 0xF0) == 0x80 || ((m.status & 0xF0) == 0x90 && m.data2 == 0)) && m.data1 == key) found.push_back(m.tick);
    return found;
}

}  // namespace vftest
