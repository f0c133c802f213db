// Writes a seed corpus of PAK archives into the folder given as argv[1].
#include "support/DclWriter.h"
#include "support/PakWriter.h"
#include "support/SampleData.h"
#include "support/SeedCorpus.h"

#include <vector>

using namespace vftest;

int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;
    // A twelve-byte archive written by hand.
    corpus.add({0x0C, 0, 0, 0, 0x08, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD});
    // Six entries of different kinds in one archive: 200 bytes of runs stored plain, an empty
    // plain entry with the extra argument 7, 600 bytes of LZW-coded text, a DCL-compressed entry
    // given its size of 500, and two raw entries.
    const std::vector<uint8_t> mixed = PakWriter()
                                           .plain(sampleData(SampleKind::Runs, 200, 1))
                                           .plain({}, 7)
                                           .lzw(sampleData(SampleKind::Text, 600, 2))
                                           .imploded(DclWriter::compress(sampleData(SampleKind::Mixed, 500, 3)), 500)
                                           .raw(0x60, {1, 0, 0, 0})
                                           .raw(0x20, {1, 2})
                                           .build();
    corpus.add(mixed);
    // The same archive, passed as a whole through packLz.
    corpus.add(PakWriter::packLz(mixed));
    // An LZW entry whose encoder resets every 300 codes, over 2000 bytes of runs.
    corpus.add(PakWriter().lzw(sampleData(SampleKind::Runs, 2000, 4), {.resetEvery = 300}).build());
    return corpus.finish();
}
