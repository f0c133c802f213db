// Writes a seed corpus of area files into the folder given as argv[1].
#include "support/AreaWriter.h"
#include "support/MeshWriter.h"
#include "support/PakWriter.h"
#include "support/SeedCorpus.h"

#include <vector>

using namespace vftest;

// Builds area archives with AreaWriter and adds them to the seed corpus: a full area, one with
// overlay meshes and placements, some with few blocks, entries cut short or dropped, and an
// LZ-packed one. The last two seeds reuse and then edit the writer's entry list before rebuilding
// the PAK.
int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;

    // Vertex values are pure arithmetic on the position: level 0, block 1, row 2, column 3 gives
    // height (37 + 22 + 15) % 3000 = 74, type 6, shade 9, textureA 3 and textureB 2; whenever row
    // + column is a multiple of 3, textureA is 255.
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

    // Overlay meshes and placements, on an area with few blocks so that the
    // fuzzer spends its time in them.
    MeshWriter runway;
    runway.vertex(-500, -40, 10).vertex(500, -40, 10).vertex(500, 40, 10).vertex(-500, 40, 10, 3, 128);
    MeshWriter::Triangle textured{0, 1, 2};
    textured.material = 3;
    textured.uv = {0, 0, 128, 0, 128, 128};
    // The third triangle refers to vertex 9, past the four vertices just written.
    runway.triangle(textured).triangle(0, 2, 3).triangle(0, 9, 2);
    runway.indexList({2, 1, 0, 0xFFFF, 3, 2, 2, 1}).grid(2, {0, 3, 4, 9});
    MeshWriter big;
    big.vertex(0, 0, 0).vertex(1, 0, 0).vertex(0, 1, 0);
    // 402 copies of one triangle, while the index list below refers to 401 and to 7.
    for (int i = 0; i < 402; ++i) big.triangle(0, 1, 2);
    big.indexList({2, 401, 7}).grid(1, {0});
    PlacementRecord tower;
    tower.name = "TOWER";
    tower.secondName = "TOWER2";
    tower.x = 1500;
    tower.y = -1000;
    tower.altitude = 0xFFFFFF;
    tower.fourthByte = 0x7F;
    tower.values = {1, 2, 3, 4};
    PlacementRecord runwayObject = tower;
    runwayObject.name = "RUNWAY01";
    std::vector<uint8_t> cutList = placementList({tower, runwayObject}, 9);
    // Drops the last 30 bytes, so the final placement list ends partway through.
    cutList.resize(cutList.size() - 30);
    // Few blocks per level, so parsing time goes into the meshes and placements.
    const auto sparse = AreaWriter().blockCount(0, 4).blockCount(1, 1).blockCount(2, 1);
    corpus.add("meshes_and_objects.pak",
               AreaWriter(sparse)
                   .meshes({runway.build(), {}, big.build(), MeshWriter().triangle(4, 5, 6).gridSide(300).build()})
                   .placements({placementList({tower, runwayObject}), {}, placementList({}), cutList})
                   .build());
    corpus.add("few_blocks.pak", AreaWriter().vertices(hilly).blockCount(0, 20).blockCount(1, 0).blockCount(2, 3).build());

    auto entries = AreaWriter().vertices(hilly).blockCount(1, 4).blockCount(2, 4).entries();
    // Drops the last entry before the entries are packed again.
    entries.pop_back();
    corpus.add("six_entries.pak", PakWriter::of(entries));

    // Short block entries and averages.
    entries = AreaWriter().blockCount(0, 30).blockCount(1, 2).blockCount(2, 2).entries();
    // Entry 6 is cut or padded to 101 bytes.
    entries[6].resize(101);
    std::vector<std::vector<uint8_t>> blocks;
    for (int b = 0; b < 30; ++b) {
        auto block = AreaWriter::blockEntry(20, [&](int r, int c) { return hilly(0, b, r, c); });
        // Each block gets b × 80 bytes (block 3 has 240), so block 0 is empty and the others are
        // cut or zero-padded depending on their length.
        block.resize(static_cast<size_t>(b) * 80);
        blocks.push_back(block);
    }
    entries[1] = PakWriter::of(blocks);
    corpus.add("short_blocks.pak", PakWriter::of(entries));

    corpus.add("packed.pak", PakWriter::packLz(AreaWriter().blockCount(0, 8).blockCount(1, 8).blockCount(2, 8).build()));
    return corpus.finish();
}
