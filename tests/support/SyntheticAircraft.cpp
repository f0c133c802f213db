#include "support/SyntheticAircraft.h"

#include "support/IffWriter.h"
#include "support/PakWriter.h"
#include "support/VocWriter.h"


namespace vftest {

using namespace objfile;

Bytes syntheticAircraftPoly(uint8_t colour)
{
    const auto c = [colour](int k) { return static_cast<uint8_t>(colour + k); };
    return syntheticAircraftPoly(colour, c(1), c(2), c(3));
}

Bytes syntheticAircraftPoly(uint8_t fuselage, uint8_t canopy, uint8_t wings, uint8_t tail)
{
    return blocksPoly({
        {0, 0, 0, 0.7, 0.7, 6.5, fuselage},        // fuselage, nose at -z
        {0, 0.6, -2.5, 0.45, 0.35, 1.2, canopy},   // canopy
        {0, -0.1, 0.5, 6.0, 0.15, 1.6, wings},     // wings
        {0, 0.1, 5.0, 2.4, 0.1, 0.8, wings},       // tailplane
        {0, 1.5, 5.0, 0.1, 1.5, 0.9, tail},        // fin
    });
}

Bytes syntheticTankPoly(uint8_t colour)
{
    const auto c = [colour](int k) { return static_cast<uint8_t>(colour + k); };
    return blocksPoly({
        {0, 0.6, 0, 1.8, 0.6, 3.2, colour},        // hull
        {-1.9, 0.4, 0, 0.3, 0.4, 3.0, c(3)},       // tracks
        {1.9, 0.4, 0, 0.3, 0.4, 3.0, c(3)},
        {0, 1.6, 0.3, 1.1, 0.45, 1.3, c(2)},       // turret
        {0, 1.6, -2.2, 0.15, 0.15, 1.6, c(2)},     // gun
    });
}

Bytes syntheticMissilePoly(uint8_t colour)
{
    return blocksPoly({
        {0, 0, 0, 0.15, 0.15, 1.5, colour},
        {0, 0, 1.2, 0.6, 0.05, 0.25, colour},
        {0, 0, 1.2, 0.05, 0.6, 0.25, colour},
    });
}

// The player's aircraft forgives a newcomer: the mission puts it in the air
// at 20 m/s, and its wing (a high lift gain, set at 5 degrees to the
// fuselage, stalling only past 30) carries it from there with the nose
// level while the engine gathers speed; its drag holds it near 270 m/s on
// full throttle. Left alone it climbs gently.
JdynValues syntheticAircraftJdyn()
{
    JdynValues values;
    values.fuelCapacity = 3000.0;
    values.fuelFlow = 0.5;
    values.rateLimit = 90.0;
    values.maxTurnRate = 30.0;
    values.stallAlpha = 30;
    values.wingIncidence = 5;
    values.pitchRateLimit = 15;
    values.fullRollSpeed = 100.0;
    values.liftGain = 8.0;
    values.pitchStickGain = 15;
    values.yawAuthority = 10;
    values.pitchLoadGain = 6;
    values.maxSpeed = 600;
    values.minSpeed = 60;
    values.cornerSpeed = 200;
    values.ceiling = 15000.0;
    return values;
}

Bytes syntheticAircraftDynamics()
{
    IffWriter dynamics;
    dynamics.chunk("DYNM", dynm(kSyntheticAircraftMass))
        .chunk("STBL", fixedValue(kSyntheticAircraftStability))
        .chunk("ATMO", fixedValue(kSyntheticAircraftDrag))
        .chunk("THRS", thrsShort(100000, 179, 128, 231))
        .chunk("JDYN", jdynValues(syntheticAircraftJdyn()));
    return dynamics.take();
}

Bytes syntheticAircraftObjt(const std::string& explosion, const std::string& destroyedName, const std::string& child,
                            const std::vector<Weapon>& weapons, const std::vector<Point>& hardpoints)
{
    return aircraftObjt(explosion, destroyedName, child, weapons, syntheticAircraftDynamics(), hardpoints);
}

int syntheticEffectPeriod(int entry)
{
    switch (entry) {
    case 23: return 100;  // engine low: 100 Hz
    case 24: return 50;   // engine high: 200 Hz
    case 6: return 16;    // missile: 625 Hz
    case 8: return 20;    // rockets: 500 Hz
    case 0: return 40;    // bomb: 250 Hz
    case 2: return 70;    // explosion: about 143 Hz
    default: return 30 + entry;
    }
}

std::vector<uint8_t> syntheticSoundEffects()
{
    PakWriter clips;
    for (int entry = 0; entry < kSyntheticEffectCount; ++entry) {
        // Half a second each; the engine's loops repeat it.
        const auto period = static_cast<size_t>(syntheticEffectPeriod(entry));
        clips.plain(vocFile(squareWave(5000 / period * period, period, 0x30)));
    }
    return PakWriter().plain(clips.build()).build();
}

} // namespace vftest
