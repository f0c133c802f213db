// Writes a seed corpus of texture packs into the folder given as argv[1].
#include "support/AreaWriter.h"
#include "support/PakWriter.h"
#include "support/SeedCorpus.h"

using namespace vftest;

int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;
    // The empty entry between full ones gives a slot with no data at all.
    corpus.add("mixed.pak", PakWriter::of({textureEntry(64, 64, 3), {}, textureEntry(3, 3, 1, 6), textureEntry(32, 32, 9)}));
    // Zero sizes, a one-byte entry and a 65535 by 65535 entry mark the edges of the header's
    // range.
    corpus.add("edges.pak", PakWriter::of({textureEntry(0, 0), textureEntry(0, 9, 0, 0), textureEntry(2, 2, 0, 0), {7},
                                             textureEntry(65535, 65535, 0, 4)}));
    // One compressed entry beside one plain entry.
    corpus.add("lzw.pak", PakWriter().lzw(textureEntry(16, 16, 200)).plain(textureEntry(1, 1, 1)).build());
    return corpus.finish();
}
