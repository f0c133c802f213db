// Writes a seed corpus of intelligence files into the folder given as argument.
#include "support/HostileFileWriter.h"
#include "support/IntelWriter.h"
#include "support/SeedCorpus.h"

using namespace vftest;

int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;
    IntelNumbers n;
    n.baseValue = 0x280;
    n.firstPoint = {0x100, 0x200, 0x300};
    n.integerValues = {1000, 5000, 300, 2000, 8000, 3000};
    n.flagByte = 1;
    corpus.add("intel", intelFile(n, 0x0105));
    corpus.add("no-version", intelFile(n));
    // A chunk claiming more than any buffer, after another chunk of a FORM
    // claiming 64 MB: it runs to the end of what is there, not past it.
    corpus.add("claim-after-chunk", hostile::chunkClaimingAfterChunk({"INTL"}, "VERS", {0, 1}, "NUMS", {1, 0}));
    return corpus.finish();
}
