// Writes a seed corpus of scripted mission files into the folder given as
// argument.
#include "support/MissionWriter.h"
#include "support/SeedCorpus.h"

#include <vector>

using namespace vftest;

int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;

    const MissionPartRecord player = scriptedPart(0, "F16", {0, 1, 2, 255});
    // The wingman flies the same F16 as the player but takes a different list of four bytes and
    // has its last argument set to 0.
    MissionPartRecord wingman = scriptedPart(1, "F16", {3, 4, 2, 255}, 0);
    wingman.positionMode = 1;
    // The parameter list of the wingman is replaced entirely with eleven bytes.
    wingman.parameters = {0, 0, 1, 0, 0, 0x9C, 0xFF, 20, 0, 0x2C, 0x01};
    const MissionSceneRecord scene = missionScene(0, {5, 6, 0}, {1, 0, 9});
    // This scene takes -1 as its first argument, unlike the scene above, which takes 0. Its scene
    // byte is also set to 1 after construction.
    MissionSceneRecord anywhere = missionScene(-1, {0xFFFF, 99, 6}, {1});
    anywhere.sceneByte = 1;

    // Seven programs, each a list of byte pairs. The full mission, the no-flags seed and the
    // self-call seed each use programs from this file.
    const std::vector<MissionScriptPairs> programs = {
        {{16, 5}, {64, 5}, {72, 9}, {83, 1}, {8, 9}, {82, 2}, {128, 0}},
        {{160, 5}, {70, 3}, {162, 1}, {9, 1}, {165, 0}, {8, 3}, {2, 6}},
        {{147, 1}, {73, 4}, {16, 1}, {20, 0}, {8, 4}, {1, 0}},
        {{170, 255}, {182, 255}, {184, 255}, {185, 1}, {171, 0}},
        {{17, 1}, {79, 0}, {8, 1}, {35, 2}, {46, 200}, {80, 3}, {86, 4}, {85, 4}},
        {{144, 1}, {145, 1}, {146, 0}, {148, 1}, {149, 0}, {151, 0}, {152, 0}, {129, 0}},
        {{2, 6}, {69, 1}, {74, 7}, {75, 7}, {65, 9}, {8, 7}, {161, 0}, {166, 0}, {167, 0}, {190, 0}},
    };
    MissionWriter full;
    full.world("WORLD1").areas({{'S', "BASE", 0, 0, 0, 5000, 0, {1}, 0}}).spots({{0, 1, 10, 20, 30, 2}});
    // There are four flags, and the cast has two names that match the two parts added on the next
    // line.
    full.messages({"Go", "Done"}).flags({1, 2, 3, 4}).cast({"PLAYER", "WING"}).programs(programs);
    full.parts({player, wingman}).team({0}).scenes({scene, anywhere});
    corpus.add("scripted", full.build());
    // The no-flags seed has no world, areas, spots, messages, flags, team or scenes. It keeps only
    // the cast, the programs and the player part.
    corpus.add("no-flags", MissionWriter().cast({"PLAYER"}).programs(programs).parts({player}).build());
    // A single program with one flag. The pair {2, 0} appears twice before {85, 1}.
    corpus.add("self-call", MissionWriter().flags({0}).programs({{{2, 0}, {2, 0}, {85, 1}}}).parts({player}).build());
    return corpus.finish();
}
