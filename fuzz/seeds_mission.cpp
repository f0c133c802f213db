// Writes a seed corpus of mission files into the folder given as argument.
#include "support/ByteWriter.h"
#include "support/HostileFileWriter.h"
#include "support/MissionWriter.h"
#include "support/SeedCorpus.h"

#include <vector>

using namespace vftest;

int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;

    // The player and enemy parts are built here so that both can go into the parts list of the
    // full mission.
    const MissionPartRecord player = scriptedPart(0, "F16", {0, 1, 255, 255});
    MissionPartRecord enemy = scriptedPart(1, "MIG29", {255, 255, 255, 255}, 0);
    // Only the third parameter of the enemy is changed after construction.
    enemy.parameters[2] = 255;
    const MissionSceneRecord scene = missionScene(0, {1, 0xFFFF, 0}, {1});

    MissionWriter full;
    full.version(1).info("seed").tune(2).name("m1").world("WORLD1");
    // Three areas, with letters S, C and B. The third has an empty list and the largest extents.
    full.areas({{'S', "BASE", 0, 0, 0, 5000, 0, {1}, 0}, {'C', "CANYON", 100, -100, 0, 9000, 8000, {1, 2, 3}, 0},
                {'B', "BORDER", 0, 0, 10, 60000, 60000, {}, 0}});
    // The second spot starts with 0xFFFF and has negative coordinates. The message list includes
    // an empty string between "Go" and "Done".
    full.spots({{0, 1, 10, 20, 30, 2}, {0xFFFF, 0, -5, -5, 0, 0}}).messages({"Go", "", "Done"}).flags({1, 2, 3});
    full.cast({"PLAYER", "ENEMY1"}).programs({{{1, 5}, {2, 3}}, {}, {{0, 7}}}).parts({player, enemy});
    full.team({0}).scenes({scene}).numbers({1, 2}).chunk("LOAD", {1}).chunk("CACH", {});
    corpus.add("mission", full.build());
    // A mission made of nothing but an empty FLAG chunk.
    corpus.add("empty-flags", MissionWriter().chunk("FLAG", {}).build());
    // Each chunk here is only a few bytes long: a 4-byte AREA beginning with 'X', a 2-byte MSGS
    // and a 3-byte PROG.
    corpus.add("bad-area", MissionWriter().chunk("AREA", {'X', 1, 'S', 'A'}).chunk("MSGS", {'a', 'b'}).chunk("PROG", {1, 2, 0}).build());
    // Small files whose FORMs claim 64 MB, once, side by side and nested.
    corpus.addClaimingForms("claims-info", {"MISN", "INFO"}, {'a', 'b', 'c', 'd'});
    // Each call names the FORM path to nest and the payload placed at its innermost level. The
    // part and scene paths get payloads of 62 and 28 bytes of value 1.
    corpus.addClaimingForms("claims-name", {"MISN", "NAME"}, {'a', 'b', 'c', 'd'});
    corpus.addClaimingForms("claims-parts", {"MISN", "PART"}, std::vector<uint8_t>(62, 1));
    corpus.addClaimingForms("claims-scene", {"MISN", "PLAY", "SCNE"}, std::vector<uint8_t>(28, 1));
    // 256 missions side by side, each part list claiming 256 KB.
    corpus.add("small-claims", hostile::smallClaimsSideBySide({"MISN", "PART"}, std::vector<uint8_t>(62, 1)));
    // The value returned by finish becomes the exit status.
    return corpus.finish();
}
