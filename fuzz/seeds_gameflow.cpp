// Writes the seed corpus of fuzz_gameflow into the folder given as argument.
#include "support/ByteWriter.h"
#include "support/GameFlowWriter.h"
#include "support/IffWriter.h"
#include "support/SeedCorpus.h"

#include <vector>

using vftest::GameFlowSpec;
using vftest::GameFlowWriter;
using vftest::IffWriter;
using Bytes = std::vector<uint8_t>;

// Writes game-flow IFF files into the seed corpus: a full campaign built from a GameFlowSpec and
// its first half, bodies at their minimum sizes, forms placed where they do not belong, and files
// whose forms claim 64 MB. Returns 2 when the corpus folder is unusable.
int main(int argc, char** argv)
{
    vftest::SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;

    GameFlowSpec spec;
    // Two missions: the first has three entries in its first list and one nested group; the second
    // has an empty nested list.
    spec.missions = {
        {0, 1, {{3, 0}, {13, 1}, {38, 2}}, {{4, 0, {{5, 0, {{0, 7}, {22, 0}}, {{1, 20}, {2, 21}}}, {6, 0, {{8, 3}}, {}}}}}},
        {1, 0, {{9, 4}, {30, 0}, {31, 0}}, {}},
    };
    spec.maps = {{0, 0, {2, 4, 8}, std::vector<GameFlowSpec::Point>{{10, 20, "Base"}, {300, 150, "Target"}}}};
    spec.loadLists = {{1, 2, 3}};
    spec.missionFiles = {"TEMPLATE", "MISSION1", "M2"};
    spec.prtlNames = {"PARTIAL01"};
    spec.wings = {{0, 0, {1, 2, 3}}};
    // One change record with its own list, two amounts (one of them negative) and a last list of
    // signed values.
    spec.changes = {{1, 0, {{0, 1, 0, 2}, {2, 3, 1, 5}}, GameFlowSpec::Amount{0, 250}, GameFlowSpec::Amount{2, -1000},
                     {{0, 0, 12}, {1, 8, -4}}}};
    const Bytes full = GameFlowWriter::write(spec);
    corpus.add("campaign.iff", full);
    // Cut at half its length, so the outer form claims more bytes than the file holds.
    corpus.add("cut.iff", Bytes(full.begin(), full.begin() + full.size() / 2));

    // Bodies at and around their minimum sizes.
    corpus.add("edges.iff",
               IffWriter()
                   .form("GAME", IffWriter().form("MISS", IffWriter().chunk("EFCT", Bytes{1, 2, 3}).chunk("INFO", Bytes{9})))
                   .form("WRLD", IffWriter().form("MAPS", IffWriter().chunk("DATA", Bytes{200, 1, 0, 2}).chunk("SPED", Bytes{})))
                   .form("MLST", IffWriter().chunk("DATA", Bytes(20, 'A')).chunk("PRTL", Bytes{'A', 'B', 'C', 0, 0, 0, 0, 0, 0}))
                   .form("STAT", IffWriter().form("CHNG", IffWriter()
                                                              .chunk("CASH", Bytes{0x02, 0x18, 0xFC, 0xFF})
                                                              .chunk("WEAP", Bytes{1, 2, 3, 4, 5, 6, 7})
                                                              .chunk("PILT", Bytes{0, 1, 2, 3})))
                   .take());
    // A scene form at the top level, and a mission body written as a plain chunk named GAME rather
    // than as a form.
    corpus.add("misplaced.iff", IffWriter()
                                    .form("SCEN", GameFlowWriter::scene({3, 0, {}}))
                                    .chunk("GAME", GameFlowWriter::mission({2, 0, {{1, 1}}, {}}).data())
                                    .take());
    // Small files whose FORMs claim 64 MB, once, side by side and nested.
    corpus.addClaimingForms("claims-effects", {"GAME", "MISS", "EFCT"}, Bytes{6, 1, 10, 5});
    return corpus.finish();
}
