// Writes a seed corpus of PKWare DCL streams into the folder given as argv[1].
#include "support/DclWriter.h"
#include "support/SampleData.h"
#include "support/SeedCorpus.h"
#include "support/StormDcl.h"

#include <vector>

using namespace vftest;

// Writes PKWare DCL streams to the seed corpus: one hand-written stream, one built token by token,
// three compressed at different bit widths, and a grid of Storm-imploded samples.
int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;
    corpus.add({0x00, 0x04, 0x82, 0x08, 0xCD, 0x11, 0xF0, 0x0F});
    corpus.add(DclWriter(6).literal('x').copy(518, 1).copy(2, 1).end().bytes());
    // The same mixed sample compressed at 4, 5 and 6 bits.
    for (const unsigned bits : {4u, 5u, 6u})
        corpus.add(DclWriter::compress(sampleData(SampleKind::Mixed, 3000, bits), bits));
    // 18 streams: two modes × three dictionary sizes × three sample kinds.
    for (const DclMode mode : {DclMode::Binary, DclMode::Ascii})
        for (const unsigned dictionary : {1024u, 2048u, 4096u})
            for (const SampleKind kind : {SampleKind::Text, SampleKind::Runs, SampleKind::Mixed})
                corpus.add(stormImplode(sampleData(kind, 2500, dictionary), mode, dictionary));
    return corpus.finish();
}
