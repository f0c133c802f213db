// Writes a seed corpus of world files with every kind of camera record and
// camera programs using every opcode into the folder given as argument.
#include "support/ByteWriter.h"
#include "support/SeedCorpus.h"
#include "support/WorldWriter.h"

#include <vector>

using namespace vftest;
using Bytes = std::vector<uint8_t>;

namespace {

// Every timed action once, and every setting instruction, around the plane.
Bytes everyOpcode()
{
    ByteWriter w;
    w.u8(2).i32le(10).i32le(20).i32le(1000);             // eye
    w.u8(3);                                             // level
    w.u8(5).i16le(1).i16le(2).i16le(3);                  // rotation rate
    w.u8(6).i32le(256).i32le(0).i32le(0);                // velocity
    w.u8(7).fixed("PLAYER", 8);
    w.u8(10).i32le(1).i32le(2).i32le(3);                 // anchor
    w.u8(18).i32le(0).i32le(0).i32le(2560);              // anchor offset
    w.u8(9).i32le(100 * 256);                            // orbit distance
    w.u8(13).i32le(50 * 256).i32le(2 * 256).i32le(0).u8(1);
    w.u8(15).i16le(30).i16le(90);                        // approach turn
    w.u8(16).u8(17).i16le(0).i16le(0).i16le(45);         // plane's attitude, turned
    w.u8(1).i32le(256);                                  // hold 1 s
    w.u8(4).i32le(512).i16le(10).i16le(0).i16le(90);     // turn in 2 s
    w.u8(11).i32le(128);                                 // look at the anchor
    w.u8(12).i32le(50 * 256).u8(19);
    w.u8(20).i32le(256).u8(21).i32le(0).i32le(256).i32le(0).u8(22).i32le(128);
    w.u8(23).i32le(2).u8(24).u8(25).u8(26).u8(27).u8(28);
    w.u8(29).i32le(256).i32le(2560).i32le(0).i32le(2560);  // segment move
    w.u8(8).i32le(3 * 256);                              // endless motion
    w.u8(254).fixed("CHASE", 8);
    return compBody(CompHeader::named("STARTCAM"), w.take());
}

Bytes shortProgram(const char* name, const char* handoff)
{
    ByteWriter w;
    w.u8(14).i32le(0).i32le(-100).i32le(20).u8(1).i32le(128).u8(254).fixed(handoff, 8);
    return compBody(CompHeader::named(name), w.take());
}

} // namespace

int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;

    CameraFields chase = CameraFields::named("CHASE", "PLAYER");
    chase.fov = 60 * 256;
    CameraFields target = CameraFields::named("TARGET", "PLAYER");
    target.fov = 0;
    WorldWriter full;
    full.area("CANYON").start("STARTCAM").chase(chase);
    full.camera("ROTA", cameraBody(CameraFields::named("ROTATE", "ENEMY"), false));
    full.camera("TARG", cameraBody(target, false));
    full.camera("WEAP", cameraBody(CameraFields::named("WEAPON", "PLAYER"), false));
    full.program(everyOpcode()).program(shortProgram("FLYBY", "TARGET")).program(shortProgram("NOEND", "X"));
    corpus.add("cameras", full.build());
    corpus.add("program-only", WorldWriter().program(everyOpcode()).build());
    return corpus.finish();
}
