// Writes the seed corpus of fuzz_gameflowrun into the folder given as
// argument: campaigns whose effect lists nest, suspend, pick missions, change
// the career and show scenes.
#include "support/GameFlowWriter.h"
#include "support/SeedCorpus.h"

#include <vector>

using vftest::GameFlowSpec;
using vftest::GameFlowWriter;

// Builds two campaigns from GameFlowSpec values, writes each with GameFlowWriter and adds the
// result to the corpus under a file name.
int main(int argc, char** argv)
{
    vftest::SeedCorpus corpus(argc, argv);
    // When the corpus cannot be set up from the arguments, the program exits with status 2 before
    // writing any seed.
    if (!corpus.ok()) return 2;

    GameFlowSpec spec;
    // Each list is a sequence of byte pairs. The three lists are built once so that the missions
    // below can reuse them in several places.
    const GameFlowSpec::Pairs nested = {{10, 1}, {9, 2}, {6, 3}, {30, 0}, {7, 3}, {30, 0}, {31, 0},
                                        {32, 4}, {37, 0}, {31, 0}, {31, 0}, {30, 0}, {31, 0}, {31, 0}};
    const GameFlowSpec::Pairs asking = {{0, 1}, {0, 2}, {20, 0}, {12, 0}, {13, 1}, {30, 0}, {15, 0}, {31, 0},
                                        {21, 0}, {22, 0}, {31, 0}};
    const GameFlowSpec::Pairs sundry = {{34, 1}, {34, 9}, {18, 0}, {18, 7}, {1, 5}, {1, 6}, {2, 33}, {8, 4},
                                        {29, 0}, {38, 2}, {3, 1}, {4, 0}, {200, 9}, {25, 0}, {19, 0}, {23, 0}};
    // The first mission carries the nested list, and its entries reuse the asking and sundry lists
    // at a deeper level. The second and third missions carry asking and sundry alone, so the same
    // lists are also read at the top level.
    spec.missions = {
        {0, 0, nested, {{5, 0, {{1, 0, asking, {}}, {2, 0, sundry, {{1, 3}}}}}, {6, 0, {{3, 0, {{1, 5}}, {}}}}}},
        {1, 0, asking, {}},
        {2, 0, sundry, {}},
    };
    spec.maps = {{0, 0, {2, 4}, std::vector<GameFlowSpec::Point>{{10, 20, "Base"}, {300, 150, "Target"}}}};
    spec.missionFiles = {"TEMPLATE", "MISSION1"};
    spec.changes = {{1, 0, {{0, 1, 0, 2}, {2, 3, 1, 5}}, GameFlowSpec::Amount{2, -1}, GameFlowSpec::Amount{0, 300},
                     {{0, 0, 12}, {1, 8, -4}, {2, 9, 1}}}};
    // This call and the one for deep.iff are the only two places that write seeds, each under its
    // own name.
    corpus.add("campaign.iff", GameFlowWriter::write(spec));

    // Deeper nesting than any campaign holds.
    GameFlowSpec deep;
    GameFlowSpec::Pairs ifs;
    // Even values of i give a first byte of 10 and odd values give 9, and the second byte is i
    // itself. The loop yields {10,0}, {9,1}, …, {9,39}: 20 pairs of each kind.
    for (int i = 0; i < 40; ++i) ifs.push_back({static_cast<uint8_t>(i % 2 ? 9 : 10), static_cast<uint8_t>(i)});
    ifs.push_back({6, 1});
    // i % 3 is zero for every third value of i, so the first bytes run 30, 31, 31 repeatedly. Over
    // 45 pairs that gives 15 pairs starting with 30 and 30 pairs starting with 31.
    for (int i = 0; i < 45; ++i) ifs.push_back({static_cast<uint8_t>(i % 3 ? 31 : 30), 0});
    deep.missions = {{0, 0, ifs, {}}};
    corpus.add("deep.iff", GameFlowWriter::write(deep));
    // The value returned by finish becomes the exit status of the program.
    return corpus.finish();
}
