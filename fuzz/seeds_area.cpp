// Writes a seed corpus of area files into the folder given as argv[1].
#include "support/AreaWriter.h"
#include "support/PakWriter.h"
#include "support/SeedCorpus.h"

#include <vector>

using namespace vftest;

int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;

    const auto hilly = [](int level, int block, int row, int column) {
        AreaVertexRecord v;
        v.height = static_cast<int16_t>((block * 37 + row * 11 + column * 5 + level) % 3000);
        v.type = static_cast<uint8_t>((block + row + column) % 8);
        v.shade = static_cast<uint8_t>(row * 3 + column);
        v.textureA = static_cast<uint8_t>((row + column) % 3 == 0 ? 255 : column);
        v.textureB = static_cast<uint8_t>(row);
        return v;
    };
    corpus.add("full.pak", AreaWriter().vertices(hilly).build());
    corpus.add("few_blocks.pak", AreaWriter().vertices(hilly).blockCount(0, 20).blockCount(1, 0).blockCount(2, 3).build());

    auto entries = AreaWriter().vertices(hilly).blockCount(1, 4).blockCount(2, 4).entries();
    entries.pop_back();
    corpus.add("six_entries.pak", AreaWriter::pak(entries));

    // Short block entries and averages.
    entries = AreaWriter().blockCount(0, 30).blockCount(1, 2).blockCount(2, 2).entries();
    entries[6].resize(101);
    std::vector<std::vector<uint8_t>> blocks;
    for (int b = 0; b < 30; ++b) {
        auto block = AreaWriter::blockEntry(20, [&](int r, int c) { return hilly(0, b, r, c); });
        block.resize(static_cast<size_t>(b) * 80);
        blocks.push_back(block);
    }
    entries[1] = AreaWriter::pak(blocks);
    corpus.add("short_blocks.pak", AreaWriter::pak(entries));

    corpus.add("packed.pak", PakWriter::packLz(AreaWriter().blockCount(0, 8).blockCount(1, 8).blockCount(2, 8).build()));
    return corpus.finish();
}
