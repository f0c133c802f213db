#pragma once
#include "data/Vector3.h"
#include "engine/Timer.h"
#include "formats/MissionPart.h"
#include "support/ObjectWriter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class HXArea;
class HXEntity;
class TKJetpPlane;

namespace vftest {

// A frame timer whose every frame lasts the same time, installed as the
// process-wide timer: one simulate() call is then one tick of that length.
class FixedTimer : public Timer {
public:
    explicit FixedTimer(float delta) : delta_(delta) { recordFrame(delta); }
    void tick() override { recordFrame(delta_); }

private:
    float delta_;
};
void installFixedTimer(float delta = 1.0f / 30.0f);

// What an aircraft's object file says about its flight: the engine (THRS),
// mass (DYNM), stability (STBL), parasite drag (ATMO), flight-model record
// (JDYN) and damage diagram. A chunk can be left out to make a bad record.
struct AircraftSpec {
    int32_t mass = 9000;
    int32_t thrust = 100000;
    uint8_t militaryByte = 179;  // /256: 0.699
    uint8_t lapseByte = 128;     // /256: 0.5
    std::optional<uint8_t> ceilingByte = 231;  // hundreds of metres
    double stability = 2.0;
    double parasite = 0.02;
    objfile::JdynValues jdyn;
    std::vector<objfile::SystemPoints> damage;

    bool withDynm = true;
    bool withThrs = true;
    bool withStbl = true;
    bool withAtmo = true;
    bool withJdyn = true;
    // Cuts the JDYN chunk to this many bytes.
    std::optional<size_t> jdynBytes;
};

// The whole object file (FORM REAL with a JETP form) of that aircraft.
Bytes aircraftFile(const AircraftSpec& spec);
// The file read by the game's object reader.
std::unique_ptr<HXEntity> aircraftEntity(const AircraftSpec& spec);

// A plane over an area, flown from its entity through a mission part, as the
// mission loader sets one up: not on the ground unless asked, throttle 0.
// Unless `load` is false its coefficients are read at once, the lines the
// plane prints then swallowed.
struct PlaneRig {
    explicit PlaneRig(const AircraftSpec& spec, const Vector3& start = {0.0f, 1000.0f, 0.0f},
                      HXArea* area = nullptr, bool load = true);
    ~PlaneRig();

    // Runs n ticks.
    void run(int n);
    // Finite position, velocity and attitude.
    bool finite() const;

    std::unique_ptr<HXEntity> entity;
    MissionPart part;
    std::unique_ptr<TKJetpPlane> plane;
};

} // namespace vftest
