#pragma once
#include "support/ObjectWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vftest {

// The shapes, flight records and sounds of the synthetic data set's flight:
// an aircraft with a fuselage, wings, a tailplane and a fin, a tank with a
// hull, a turret and a gun, and the aircraft's dynamics complete enough for
// its flight model to pitch, roll and yaw. The aircraft points along -z
// (the model's forward), y up, wings along x.

// The aircraft's and the tank's bodies (objfile::blocksPoly), their
// colours the entries given and the next ones (canopy, wings, tail; turret, gun).
Bytes syntheticAircraftPoly(uint8_t colour);
// The same body with each part's colour given.
Bytes syntheticAircraftPoly(uint8_t fuselage, uint8_t canopy, uint8_t wings, uint8_t tail);
Bytes syntheticTankPoly(uint8_t colour);
// A missile: a thin body with fins.
Bytes syntheticMissilePoly(uint8_t colour);

// The aircraft's FORM DYNM: mass, stability, drag, thrust and the JDYN
// record, with the stability, lift and pitch gains a flight model needs to
// answer the stick and the rudder.
Bytes syntheticAircraftDynamics();
// The values of its JDYN record.
objfile::JdynValues syntheticAircraftJdyn();
inline constexpr int32_t kSyntheticAircraftMass = 9000;
inline constexpr double kSyntheticAircraftStability = 2.0;
// Its parasite drag (ATMO), which bounds its speed on full throttle.
inline constexpr double kSyntheticAircraftDrag = 2.0;

// The aircraft's JETP object form: objfile::aircraftObjt's, with the
// dynamics above.
Bytes syntheticAircraftObjt(const std::string& explosion, const std::string& destroyedName, const std::string& child,
                            const std::vector<objfile::Weapon>& weapons,
                            const std::vector<objfile::Point>& hardpoints = {});

// The flight's sound effects ("DSOUNDFX.PAK"): one set of clips, each a
// square wave of its own pitch, so that a listener can tell them apart.
// Entries the flight plays: the bomb (0), the explosion (2), the missile
// (6), rockets (8), the engine low (23) and high (24) loops, its start (25)
// and stop (28).
std::vector<uint8_t> syntheticSoundEffects();
inline constexpr int kSyntheticEffectCount = 30;
// The period in samples at 10 000 samples a second of effect `entry`.
int syntheticEffectPeriod(int entry);
inline constexpr const char* kSyntheticSoundEffectsPath = "..\\..\\DATA\\SOUND\\DSOUNDFX.PAK";

} // namespace vftest
