// Writes a seed corpus of timbre banks into the folder given as argv[1].
#include "support/SeedCorpus.h"
#include "support/TimbreWriter.h"

using namespace vftest;

int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;

    StandardTimbre plain;
    // Starts from the same defaults as plain, differing only in the two fields set below.
    StandardTimbre additive;
    additive.feedbackConnection = 0x0F;
    additive.transpose = -12;

    ExtendedTimbre held;
    held.kind = 1;
    // The effect slots of held fill at least five entries, and pitched's at least three; each one
    // sets its start value, attack list or release list.
    held.envelope = ExtendedTimbre::Envelope{0xF1F2, 0xE3E4, 0x1516, 0x2728};
    held.effects[1].attack = {TimbreCommand::ramp(20, 0x0400), TimbreCommand::jump(-4)};
    held.effects[2].start = 0xFC00;
    held.effects[2].release = {TimbreCommand::ramp(8, 0xF800), TimbreCommand::set(0)};
    held.effects[4].attack = {TimbreCommand::setBits(0x0100)};

    ExtendedTimbre pitched;
    pitched.kind = 2;
    pitched.duration = 40;
    // 600 << 6 = 38400.
    pitched.effects[0].start = 600 << 6;
    pitched.effects[0].attack = {TimbreCommand::ramp(30, 0xFFC0), TimbreCommand::jump(-4)};
    pitched.effects[2].start = 0xF000;
    pitched.effects[2].attack = {TimbreCommand::setBits(0x8000), TimbreCommand::ramp(10, 0x0100)};
    pitched.effects[0].release = {TimbreCommand::setBits(0x2800)};

    // Each seed is one bank: two standard timbres, then both extended kinds with an entry at 127,
    // 36.
    corpus.add(TimbreBankWriter().add(0, 0, plain.bytes()).add(0, 1, additive.bytes()).build());
    corpus.add(TimbreBankWriter().add(0, 5, held.bytes()).add(1, 6, pitched.bytes()).add(127, 36, plain.bytes()).build());
    // An extended timbre beside a raw entry carrying 0x7FFFFFF0, in a bank built without its end.
    corpus.add(TimbreBankWriter().add(0, 0, pitched.bytes()).addRawEntry(0, 1, 0x7FFFFFF0).withoutEnd().build());
    return corpus.finish();
}
