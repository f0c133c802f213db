// Writes a seed corpus of music files with transitions into the folder given
// as argv[1]: a 16-bit length, the music file, then its transitions file.
#include "support/ByteWriter.h"
#include "support/MusicBankWriter.h"
#include "support/SeedCorpus.h"
#include "support/XmidiWriter.h"

using namespace vftest;

namespace {

// Lays out one seed: the music size as a 16-bit little-endian value, then the music bytes, then
// the transitions bytes. Because the size is stored in 16 bits, it can only represent music up to
// 65535 bytes.
Bytes seed(const Bytes& music, const Bytes& transitions)
{
    ByteWriter w;
    w.u16le(static_cast<uint32_t>(music.size())).bytes(music).bytes(transitions);
    return w.take();
}

// Builds a one-track XMIDI tune with tempo 125000 and program 10 on channel 1. It then plays the
// key beats times, each note with velocity 100 and duration 10, followed by a wait of 15. For
// example, tune(60, 16) holds 16 notes.
Bytes tune(uint8_t key, uint8_t beats)
{
    XmidiEvents e;
    e.tempo(125000).program(1, 10);
    for (uint8_t b = 0; b < beats; ++b) e.note(1, key, 100, 10).wait(15);
    return XmidiWriter::single(e.endOfTrack().bytes(), {{10, 0}});
}

}  // namespace

int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;

    TransitionRecord record;
    // Three cycle lengths go with three start entries and a 3 × 3 table of 9 bytes. The two lists
    // hold hand-picked bytes.
    record.cycleLengths = {4, 2, 0};
    record.startEntries = {0, 1, 2};
    record.table = {255, 0, 1, 1, 255, 0, 0, 1, 255};
    record.lists = {{0x01, 0x81, 0x02, 0x00}, {0x82, 0x80, 0x05}};
    const Bytes set = MusicBankWriter::transitionSet({tune(80, 2), tune(82, 1)}, {tune(60, 16), tune(64, 8), tune(67, 4)});
    // The music file nests PAKs three deep. The transition set sits next to a PAK holding a tune
    // and a further PAK.
    const Bytes music = MusicBankWriter::pak({set, MusicBankWriter::pak({tune(50, 4), MusicBankWriter::pak({tune(52, 2)})})});
    // The transitions PAK holds the same record twice.
    corpus.add(seed(music, MusicBankWriter::pak({record.bytes(), record.bytes()})));

    TransitionRecord small;
    small.cycleLengths = {1, 1};
    small.startEntries = {0, 0};
    // Two cycles give a 2 × 2 table of 4 bytes.
    small.table = {255, 0, 0, 255};
    small.lists = {{0x01}};
    corpus.add(seed(MusicBankWriter::pak({MusicBankWriter::transitionSet({tune(90, 1)}, {tune(40, 3), tune(41, 3)})}),
                    MusicBankWriter::pak({small.bytes()})));
    // An empty transitions part, so the seed is just the 16-bit size followed by the music PAK of
    // two tunes.
    corpus.add(seed(MusicBankWriter::pak({tune(60, 4), tune(61, 4)}), {}));
    return corpus.finish();
}
