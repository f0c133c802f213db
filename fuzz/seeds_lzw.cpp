// Writes a seed corpus of LZW streams into the folder given as argv[1].
#include "support/GifLzw.h"
#include "support/LzwWriter.h"
#include "support/SampleData.h"
#include "support/SeedCorpus.h"

#include <vector>

using namespace vftest;

int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;
    // The first two seeds are literal byte streams written by hand.
    corpus.add({0x41, 0x84, 0x08, 0x24, 0x08});
    corpus.add({0x41, 0x84, 0x04, 0x04, 0, 0, 0, 0, 0, 0x86, 0x10, 0x01});
    // Writes codes 256, 256, 258 and 65, each 9 bits wide.
    corpus.add(LzwWriter().code(256, 9).code(256, 9).code(258, 9).code(65, 9).bytes());
    const LzwWriter::Options variants[] = {
        {}, {.literalOnly = true}, {.leadingReset = true}, {.resetEvery = 300}, {.endBlockEvery = 200},
        {.resetWhenFull = true}};
    // Six option sets times three sample kinds give 18 seeds. Each one encodes 1500 bytes
    // generated with seed 3.
    for (const LzwWriter::Options& options : variants)
        for (const SampleKind kind : {SampleKind::Text, SampleKind::Runs, SampleKind::Mixed})
            corpus.add(LzwWriter::encode(sampleData(kind, 1500, 3), options));
    corpus.add(LzwWriter::encode(sampleData(SampleKind::Text, 12000, 4)));  // past a full dictionary
    // 64 × 48 = 3072 bytes of mixed sample data, encoded as a 64 by 48 GIF picture. Only the LZW
    // stream is kept.
    corpus.add(gifEncode(sampleData(SampleKind::Mixed, 64 * 48, 5), 64, 48).stream);
    return corpus.finish();
}
