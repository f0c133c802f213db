#pragma once
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vftest {

// Builds an XMIDI event stream: intervals in 120 Hz ticks, notes that carry
// their duration, channel messages, meta events.
class XmidiEvents {
public:
    // Waits `ticks` (runs of interval bytes of at most 127); 0 writes nothing.
    XmidiEvents& wait(uint32_t ticks);
    // One interval byte as given (0 included).
    XmidiEvents& interval(uint8_t ticks);
    XmidiEvents& note(uint8_t channel, uint8_t key, uint8_t velocity, uint32_t duration);
    XmidiEvents& controller(uint8_t channel, uint8_t number, uint8_t value);
    XmidiEvents& program(uint8_t channel, uint8_t program);
    XmidiEvents& bend(uint8_t channel, uint8_t lsb, uint8_t msb);
    XmidiEvents& channelPressure(uint8_t channel, uint8_t value);
    XmidiEvents& keyPressure(uint8_t channel, uint8_t key, uint8_t value);
    // FOR (controller 116) with its count, NEXT (117) with its value.
    XmidiEvents& loopStart(uint8_t channel, uint8_t count) { return controller(channel, 116, count); }
    XmidiEvents& loopEnd(uint8_t channel, uint8_t value = 127) { return controller(channel, 117, value); }
    XmidiEvents& tempo(uint32_t microsecondsPerQuarter);
    XmidiEvents& timeSignature(uint8_t beatsPerBar, uint8_t noteValuePower);
    XmidiEvents& meta(uint8_t type, const std::vector<uint8_t>& data);
    XmidiEvents& sysex(const std::vector<uint8_t>& data);
    XmidiEvents& endOfTrack() { return meta(0x2F, {}); }
    XmidiEvents& raw(const std::vector<uint8_t>& bytes);

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    static std::vector<uint8_t> variableLength(uint32_t value);

private:
    std::vector<uint8_t> bytes_;
};

// One sequence: the timbres it lists as (patch, bank) pairs, and its events.
struct XmidiSequence {
    std::optional<std::vector<std::pair<uint8_t, uint8_t>>> timbres;  // no TIMB chunk when absent
    std::vector<uint8_t> events;
    bool withEvents = true;  // false leaves the EVNT chunk out
};

// XMIDI files, with big-endian sizes and no pad bytes.
class XmidiWriter {
public:
    // "FORM" of type "XMID" holding TIMB (when given) and EVNT.
    static std::vector<uint8_t> form(const XmidiSequence& sequence);
    // "CAT " of type "XMID" holding the sequences' FORMs.
    static std::vector<uint8_t> catalogue(const std::vector<XmidiSequence>& sequences);
    // A file as games ship them: a "FORM XDIR" holding the count, then the catalogue.
    static std::vector<uint8_t> file(const std::vector<XmidiSequence>& sequences);
    // A single sequence's file: a lone "FORM XMID".
    static std::vector<uint8_t> single(const std::vector<uint8_t>& events,
                                       const std::vector<std::pair<uint8_t, uint8_t>>& timbres = {});
};

}  // namespace vftest
