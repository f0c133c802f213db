/*
 * Assembles XMIDI data for tests in two layers. XmidiEvents appends event bytes to one growing
 * buffer through chainable calls; most calls end in raw(). XmidiWriter wraps finished event bytes
 * in IFF-style chunks. Each sequence becomes a FORM XMID with an optional TIMB chunk and an
 * optional EVNT chunk. catalogue() joins such forms in a CAT XMID, and file() puts a FORM XDIR
 * holding the sequence count before them. The counts inside TIMB and INFO are little-endian 16-bit
 * values.
 */
#include "support/XmidiWriter.h"

#include "support/ByteWriter.h"

namespace vftest {

std::vector<uint8_t> XmidiEvents::variableLength(uint32_t value)
{
    // The most significant group comes first, and every group but the last has its high bit set.
    // 200 becomes 0x81 0x48, and 0 becomes a single 0x00.
    std::vector<uint8_t> groups{static_cast<uint8_t>(value & 0x7F)};
    for (value >>= 7; value; value >>= 7) groups.insert(groups.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
    return groups;
}

XmidiEvents& XmidiEvents::wait(uint32_t ticks)
{
    // 300 ticks is written as 127, 127, 46. Exactly 127 is one byte, and no byte above 127 is ever
    // written.
    for (; ticks > 127; ticks -= 127) bytes_.push_back(127);
    if (ticks) bytes_.push_back(static_cast<uint8_t>(ticks));
    return *this;
}

XmidiEvents& XmidiEvents::interval(uint8_t ticks)
{
    bytes_.push_back(ticks);
    return *this;
}

XmidiEvents& XmidiEvents::note(uint8_t channel, uint8_t key, uint8_t velocity, uint32_t duration)
{
    // The note-on carries its length as a variable-length number right after the velocity, and no
    // note-off is written.
    bytes_.insert(bytes_.end(), {static_cast<uint8_t>(0x90 | channel), key, velocity});
    return raw(variableLength(duration));
}

XmidiEvents& XmidiEvents::controller(uint8_t channel, uint8_t number, uint8_t value)
{
    return raw({static_cast<uint8_t>(0xB0 | channel), number, value});
}

XmidiEvents& XmidiEvents::program(uint8_t channel, uint8_t program)
{
    return raw({static_cast<uint8_t>(0xC0 | channel), program});
}

XmidiEvents& XmidiEvents::bend(uint8_t channel, uint8_t lsb, uint8_t msb)
{
    return raw({static_cast<uint8_t>(0xE0 | channel), lsb, msb});
}

XmidiEvents& XmidiEvents::channelPressure(uint8_t channel, uint8_t value)
{
    return raw({static_cast<uint8_t>(0xD0 | channel), value});
}

XmidiEvents& XmidiEvents::keyPressure(uint8_t channel, uint8_t key, uint8_t value)
{
    return raw({static_cast<uint8_t>(0xA0 | channel), key, value});
}

XmidiEvents& XmidiEvents::tempo(uint32_t microsecondsPerQuarter)
{
    // Three bytes, most significant first: 500000 gives 0x07 0xA1 0x20.
    return meta(0x51, {static_cast<uint8_t>(microsecondsPerQuarter >> 16), static_cast<uint8_t>(microsecondsPerQuarter >> 8),
                       static_cast<uint8_t>(microsecondsPerQuarter)});
}

XmidiEvents& XmidiEvents::timeSignature(uint8_t beatsPerBar, uint8_t noteValuePower)
{
    // 24 and 8 are standard MIDI's clocks per metronome click and 32nd notes per quarter. They are
    // fixed here.
    return meta(0x58, {beatsPerBar, noteValuePower, 24, 8});
}

XmidiEvents& XmidiEvents::meta(uint8_t type, const std::vector<uint8_t>& data)
{
    // Layout is 0xFF, type, data length as a variable-length number, then the data. endOfTrack()
    // therefore gives FF 2F 00.
    raw({0xFF, type});
    raw(variableLength(static_cast<uint32_t>(data.size())));
    return raw(data);
}

XmidiEvents& XmidiEvents::sysex(const std::vector<uint8_t>& data)
{
    raw({0xF0});
    raw(variableLength(static_cast<uint32_t>(data.size())));
    return raw(data);
}

XmidiEvents& XmidiEvents::raw(const std::vector<uint8_t>& bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

namespace {

void chunk(ByteWriter& w, const char* tag, const std::vector<uint8_t>& body)
{
    // The size counts only the body, not the 4-byte tag or the 4-byte size itself. For a FORM or
    // CAT it therefore includes the 4-byte type that typed() puts first.
    w.str(tag).u32be(static_cast<uint32_t>(body.size())).bytes(body);
}

std::vector<uint8_t> typed(const char* type, const std::vector<uint8_t>& body)
{
    ByteWriter w;
    w.str(type).bytes(body);
    return w.take();
}

}  // namespace

std::vector<uint8_t> XmidiWriter::form(const XmidiSequence& sequence)
{
    ByteWriter body;
    // An absent optional omits TIMB. An empty list that is present still writes a TIMB holding
    // only a zero count.
    if (sequence.timbres) {
        ByteWriter timb;
        timb.u16le(static_cast<uint32_t>(sequence.timbres->size()));
        // Two pairs (1,0) and (5,1) give the body 02 00 01 00 05 01.
        for (auto [patch, bank] : *sequence.timbres) timb.u8(patch).u8(bank);
        chunk(body, "TIMB", timb.take());
    }
    // When withEvents is false the EVNT chunk is omitted even if events holds bytes, so a form can
    // hold only TIMB or nothing.
    if (sequence.withEvents) chunk(body, "EVNT", sequence.events);
    ByteWriter w;
    chunk(w, "FORM", typed("XMID", body.take()));
    return w.take();
}

std::vector<uint8_t> XmidiWriter::catalogue(const std::vector<XmidiSequence>& sequences)
{
    ByteWriter body;
    for (const XmidiSequence& s : sequences) body.bytes(form(s));
    ByteWriter w;
    chunk(w, "CAT ", typed("XMID", body.take()));
    return w.take();
}

std::vector<uint8_t> XmidiWriter::file(const std::vector<XmidiSequence>& sequences)
{
    ByteWriter info;
    // The count covers every sequence given, including those whose forms lack a TIMB or EVNT
    // chunk.
    info.u16le(static_cast<uint32_t>(sequences.size()));
    ByteWriter xdir;
    chunk(xdir, "INFO", info.take());
    ByteWriter w;
    chunk(w, "FORM", typed("XDIR", xdir.take()));
    w.bytes(catalogue(sequences));
    return w.take();
}

std::vector<uint8_t> XmidiWriter::single(const std::vector<uint8_t>& events, const std::vector<std::pair<uint8_t, uint8_t>>& timbres)
{
    XmidiSequence sequence;
    // An empty list means no TIMB at all here, so single() never writes the empty TIMB that form()
    // can.
    if (!timbres.empty()) sequence.timbres = timbres;
    sequence.events = events;
    return form(sequence);
}

}  // namespace vftest
