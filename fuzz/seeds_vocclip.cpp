// Writes a seed corpus of sound clips into the folder given as argument.
#include "support/HostileFileWriter.h"
#include "support/SeedCorpus.h"
#include "support/VocWriter.h"

using namespace vftest;

int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;
    corpus.add("tone", vocFile(squareWave(1000, 20)));
    corpus.add("blip", vocFile(squareWave(10, 10), 22050));
    // A few silence blocks: seconds of audio, played.
    corpus.add("pauses", hostile::silentVoc(2));
    // Less than a kilobyte of silence blocks claiming over half an hour: refused.
    corpus.add("long-silence", hostile::silentVoc(128));
    return corpus.finish();
}
