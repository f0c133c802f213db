/*
 * Builds the byte images of music test data: a transition record written field by field, fake
 * tracks, and set archives that nest a PAK of transition tracks ahead of the tune tracks.
 */
#include "support/MusicBankWriter.h"

#include "support/ByteWriter.h"
#include "support/PakWriter.h"

namespace vftest {

Bytes TransitionRecord::bytes() const
{
    ByteWriter w;
    w.u8(static_cast<uint32_t>(cycleLengths.size()));
    // A tune with no start entry gets 0, so startEntries may be shorter than cycleLengths.
    for (size_t t = 0; t < cycleLengths.size(); ++t) w.u8(cycleLengths[t]).u8(t < startEntries.size() ? startEntries[t] : 0);
    w.bytes(table);
    w.u8(static_cast<uint32_t>(lists.size()));
    // Each list goes out as its length minus one, then its bytes: the list {5, 6, 7} gives 2, 5,
    // 6, 7.
    for (const auto& list : lists) w.u8(static_cast<uint32_t>(list.size() - 1)).bytes(list);
    return w.take();
}

Bytes MusicBankWriter::pak(const std::vector<Bytes>& entries)
{
    return PakWriter::of(entries);
}

Bytes MusicBankWriter::track(uint8_t tag)
{
    return {'F', 'O', 'R', 'M', tag};
}

Bytes MusicBankWriter::transitionSet(const std::vector<Bytes>& transitionTracks, const std::vector<Bytes>& tuneTracks)
{
    std::vector<Bytes> entries{pak(transitionTracks)};
    entries.insert(entries.end(), tuneTracks.begin(), tuneTracks.end());
    return pak(entries);
}

}  // namespace vftest
