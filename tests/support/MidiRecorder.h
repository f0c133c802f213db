#pragma once
#include "audio/AdLibDriver.h"

#include <cstdint>
#include <vector>

namespace vftest {

// An AdLib driver that also records every MIDI message it is sent, with the
// number of ticks it had seen by then, before playing it as usual.
class MidiRecorder : public AdLibDriver {
public:
    struct Message {
        uint8_t status;
        uint8_t data1;
        uint8_t data2;
        int tick;

        bool operator==(const Message& other) const
        {
            return status == other.status && data1 == other.data1 && data2 == other.data2;
        }
    };

    void midiEvent(uint8_t status, uint8_t data1, uint8_t data2) override;
    void tick() override;

    // Messages whose status is `status` (all channels when `anyChannel`).
    std::vector<Message> withStatus(uint8_t status, bool anyChannel = false) const;
    // Ticks at which a note on (velocity not 0) or a note off came for the key.
    std::vector<int> noteOnTicks(uint8_t key) const;
    std::vector<int> noteOffTicks(uint8_t key) const;
    void clear() { messages.clear(); }

    std::vector<Message> messages;
    int ticks = 0;
};

}  // namespace vftest
