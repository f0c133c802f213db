// Writes a seed corpus of aircraft object files into the folder given as argv[1].
#include "support/PlaneRig.h"
#include "support/SeedCorpus.h"

using namespace vftest;

// Builds four aircraft object files from AircraftSpec values and adds each to the seed corpus
// under its own name, returning 2 when the corpus folder is unusable and finish's result
// otherwise.
int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;

    AircraftSpec flying;
    flying.jdyn.liftGain = 2.0;
    flying.jdyn.fuelFlow = 1.0;
    flying.jdyn.rollingFriction = 10.0;
    corpus.add("flying", aircraftFile(flying));

    AircraftSpec damaged = flying;
    damaged.damage = {{30, "ENGINE", "FUSELAGE"}, {20, "LWING", "LEFT"}, {20, "RWING", "RIGHT"},
                      {10, "ELEVATOR", "TAIL"}, {10, "RUDDER", "TAIL"}, {10, "AILERON", "LEFT"}};
    corpus.add("damage", aircraftFile(damaged));

    // Copied from the flying spec, so only lift gain is overwritten here: fuel flow and rolling
    // friction stay at 1.0 and 10.0.
    AircraftSpec extreme = flying;
    extreme.mass = 1;
    extreme.thrust = 0x7FFFFF;
    extreme.stability = 8000000.0;
    extreme.jdyn.liftGain = 8000000.0;
    extreme.jdyn.stallAlpha = 255;
    extreme.jdyn.fullRollSpeed = 0.0;
    corpus.add("extreme", aircraftFile(extreme));

    AircraftSpec bare;
    bare.withThrs = bare.withAtmo = bare.withStbl = false;
    bare.jdynBytes = 40;
    corpus.add("bare", aircraftFile(bare));
    return corpus.finish();
}
