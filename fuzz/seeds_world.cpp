// Writes a seed corpus of world files (and bare camera programs) into the
// folder given as argument.
#include "support/ByteWriter.h"
#include "support/SeedCorpus.h"
#include "support/WorldWriter.h"

#include <vector>

using namespace vftest;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes program()
{
    ByteWriter w;
    // Fields that go after each opcode-like byte: signed 32- and 16-bit values, then a name padded
    // to 8 bytes.
    w.u8(1).i32le(512).u8(4).i32le(-256).i16le(90).i16le(-45).i16le(0).u8(7).fixed("PLAYER", 8);
    w.u8(13).i32le(256).i32le(512).i32le(768).u8(9).u8(0).u8(30).u8(29).i32le(1).i32le(2).i32le(3).i32le(4);
    w.u8(254).fixed("COCKPIT", 8);
    CompHeader h = CompHeader::named("INTRO");
    h.firstWord = 3;
    h.secondLong = -9;
    // Wrapped as a COMP body named INTRO, with header values 3 and -9.
    return compBody(h, w.take());
}

} // namespace

int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;

    CameraFields chase = CameraFields::named("CHASE", "PLAYER");
    chase.valueA = 0xA80;
    chase.fov = 0x3C00;
    // Three parameters, one of them negative; the cockpit below carries just one.
    chase.parameters = {2560, 2561, -256};
    CockpitFields cockpit = CockpitFields::named("COCKPIT", "PLAYER", "F16CKPT");
    cockpit.parameters = {2560};
    CockpitFields shortCockpit = CockpitFields::named("K", "P", "X");
    // Single-letter names and no second value give the smallest cockpit record.
    shortCockpit.hasValueB = false;

    WorldWriter full;
    // The full world holds the plain chunks, an area, a start camera, every camera kind, two
    // cockpits and the program.
    full.chunk("INFO", Bytes{1, 0}).chunk("HORZ", Bytes(6, 1)).area("CANYON").chunk("LGHT", Bytes(12, 7));
    full.start("CHASE").chase(chase).camera("VICT", cameraBody(CameraFields::named("VICTIMCAM", "ENEMY"), false));
    full.camera("ROTA", cameraBody(CameraFields::named("ROTATE", "PLAYER"), false)).cockpit(cockpit).cockpit(shortCockpit);
    full.program(program());
    corpus.add("world", full.build());
    corpus.add("area-only", WorldWriter().area("DESERT").build());
    // The same program on its own, outside any world.
    corpus.add("program", program());
    // Camera bodies of 4 bytes and of 1 byte, far shorter than the writer's own bodies.
    corpus.add("short-camera", WorldWriter().camera("CHAS", Bytes{'A', 0, 1, 2}).camera("CKPT", Bytes{'B'}).build());
    // Small files whose FORMs claim 64 MB, once, side by side and nested.
    corpus.addClaimingForms("claims-camera", {"WRLD", "CAMR", "CHAS"}, cameraBody(CameraFields::named("C", "S"), true));
    // The same claim, wrapped around the COMP program instead of a camera body.
    corpus.addClaimingForms("claims-program", {"WRLD", "CAMR", "COMP"}, program());
    return corpus.finish();
}
