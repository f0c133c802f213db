// Writes a seed corpus of XMIDI files into the folder given as argv[1].
#include "support/SeedCorpus.h"
#include "support/XmidiWriter.h"

using namespace vftest;

int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;

    XmidiSequence tune;
    // Three bank and patch pairs, one of them using the highest bank, 127.
    tune.timbres = std::vector<std::pair<uint8_t, uint8_t>>{{0, 0}, {5, 0}, {36, 127}};
    // The tune nests a loop of count 3 on channel 1 around notes on channels 1 and 9, then sends
    // controllers, a sysex and an end of track.
    tune.events = XmidiEvents()
                      .tempo(400000)
                      .timeSignature(3, 2)
                      .controller(1, 7, 100)
                      .program(1, 5)
                      .loopStart(1, 3)
                      .note(1, 60, 100, 20)
                      .note(9, 36, 90, 5)
                      .wait(30)
                      .bend(1, 0, 80)
                      .loopEnd(1)
                      .controller(2, 110, 127)
                      .note(2, 67, 80, 40)
                      .wait(50)
                      .controller(2, 110, 0)
                      .controller(1, 64, 127)
                      .sysex({1, 2, 3})
                      .wait(200)
                      .endOfTrack()
                      .bytes();
    XmidiSequence endless;
    // A loop of count 0 around one note, closed with controller 118 on channel 3, and with no
    // end-of-track event.
    endless.events = XmidiEvents().loopStart(3, 0).note(3, 50, 70, 3).wait(4).controller(3, 118, 0).loopEnd(3).bytes();

    // One sequence with its timbre list; then two sequences in one file; then a catalogue of both,
    // in the reverse order.
    corpus.add(XmidiWriter::single(tune.events, *tune.timbres));
    corpus.add(XmidiWriter::file({tune, endless}));
    corpus.add(XmidiWriter::catalogue({endless, tune}));
    return corpus.finish();
}
