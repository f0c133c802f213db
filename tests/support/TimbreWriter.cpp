/*
 * Lays out AdLib timbres and timbre banks as little-endian bytes for tests. Extended timbres carry
 * offsets to their own command lists, so the offset methods use listBytes to recompute the same
 * layout that bytes() writes. A bank's build() puts the directory first and the records after it.
 */
#include "support/TimbreWriter.h"

#include "support/ByteWriter.h"

namespace vftest {

std::vector<uint8_t> StandardTimbre::bytes() const
{
    ByteWriter w;
    w.u16le(14).u8(static_cast<uint8_t>(transpose));
    w.u8(modulator20).u8(modulator40).u8(modulator60).u8(modulator80).u8(modulatorE0);
    w.u8(feedbackConnection);
    w.u8(carrier20).u8(carrier40).u8(carrier60).u8(carrier80).u8(carrierE0);
    return w.take();
}

namespace {

size_t listBytes(const std::vector<TimbreCommand>& list)
{
    // Each command is 4 bytes; an empty list still takes one command's room, because bytes()
    // writes a placeholder command for it.
    return 4 * (list.empty() ? 1 : list.size());
}

}  // namespace

uint16_t ExtendedTimbre::attackListOffset(int k) const
{
    size_t at = headerSize();
    for (int j = 0; j < k; ++j) at += listBytes(effects[j].attack) + listBytes(effects[j].release);
    // Minus 2 because the timbre counts from after its length word: effect 0's attack list without
    // an envelope sits at byte 54 and is written as 52.
    return static_cast<uint16_t>(at - 2);
}

uint16_t ExtendedTimbre::releaseListOffset(int k) const
{
    return static_cast<uint16_t>(attackListOffset(k) + listBytes(effects[k].attack));
}

std::vector<uint8_t> ExtendedTimbre::bytes() const
{
    ByteWriter w;
    size_t total = headerSize();
    for (const Effect& e : effects) total += listBytes(e.attack) + listBytes(e.release);
    w.u16le(lengthOverride ? *lengthOverride : static_cast<uint16_t>(total));
    w.u8(static_cast<uint8_t>(transpose)).u8(kind).u16le(duration);
    // The length (2), transpose (1), kind (1) and duration (2) fields plus 8 effects of 6 bytes
    // give headerSize's 54; the envelope's 8 bytes make 62.
    for (int k = 0; k < 8; ++k) w.u16le(effects[k].start).u16le(attackListOffset(k)).u16le(releaseListOffset(k));
    if (envelope) {
        w.u16le(envelope->carrierAttack).u16le(envelope->modulatorAttack);
        w.u16le(envelope->carrierRelease).u16le(envelope->modulatorRelease);
    }
    auto writeList = [&w](const std::vector<TimbreCommand>& list) {
        if (list.empty()) w.u16le(0).u16le(0);
        for (const TimbreCommand& c : list) w.u16le(c.a).u16le(c.b);
    };
    for (const Effect& e : effects) {
        writeList(e.attack);
        writeList(e.release);
    }
    return w.take();
}

TimbreBankWriter& TimbreBankWriter::add(uint8_t bank, uint8_t patch, const std::vector<uint8_t>& timbre)
{
    entries_.push_back({bank, patch, timbre, std::nullopt});
    return *this;
}

TimbreBankWriter& TimbreBankWriter::addRawEntry(uint8_t bank, uint8_t patch, uint32_t offset)
{
    entries_.push_back({bank, patch, {}, offset});
    return *this;
}

TimbreBankWriter& TimbreBankWriter::withoutEnd()
{
    end_ = false;
    return *this;
}

std::vector<uint8_t> TimbreBankWriter::build() const
{
    ByteWriter w;
    // Records start after the whole directory: two entries plus the end entry take 18 bytes, so
    // the first record sits at 18.
    size_t offset = 6 * (entries_.size() + (end_ ? 1 : 0));
    for (const Entry& e : entries_) {
        w.u8(e.patch).u8(e.bank).u32le(e.offset ? *e.offset : static_cast<uint32_t>(offset));
        if (!e.offset) offset += e.timbre.size();
    }
    if (end_) w.u8(0).u8(0xFF).u32le(0);
    for (const Entry& e : entries_)
        if (!e.offset) w.bytes(e.timbre);
    return w.take();
}

}  // namespace vftest
