// An aircraft's object file is game data: whatever its flight-model records
// hold, a plane built from it must fly a few seconds (at full throttle with
// the stick over, then down onto an airfield and beside it) without a
// crash, a hang or undefined behaviour, whatever numbers come out.
#include "engine/EventBus.h"
#include "engine/Timer.h"
#include "flight/TKJetpPlane.h"
#include "formats/HXArea.h"
#include "formats/HXEntity.h"
#include "formats/MissionPart.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

class FrameTimer : public Timer {
public:
    FrameTimer() { recordFrame(1.0f / 30.0f); }
    void tick() override {}
};

HXArea* airfield = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Every plane prints its coefficients once.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    Timer::instance() = std::make_unique<FrameTimer>();
    airfield = new HXArea();
    AreaMesh runway;
    runway.minX = -100;
    runway.maxX = 100;
    runway.minY = -100;
    runway.maxY = 3000;
    airfield->meshes.push_back(runway);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HXEntity entity;
    entity.parse(data, size, "..\\..\\DATA\\OBJECTS\\FUZZ.IFF");
    MissionPart part;
    part.entity = &entity;
    const float fuel = entity.jetDynamics ? static_cast<float>(entity.jetDynamics->addedMass) : 0.0f;
    for (const float start : {0.0f, 800.0f}) {
        TKJetpPlane plane(airfield, static_cast<float>(entity.mass), fuel, static_cast<float>(entity.thrust_max_n),
                          {start > 0.0f ? 300.0f : 0.0f, start, 0.0f});
        plane.missionPart = &part;
        plane.throttle = 100;
        plane.stickX = -150;
        plane.stickY = 120;
        plane.rudderCommand = 10.0f;
        plane.velocity = {0.0f, -20.0f, -150.0f};
        for (int tick = 0; tick < 90; ++tick) {
            if (tick == 45) {
                plane.stickY = -150;
                plane.toggleFlaps();
                plane.toggleAirBrake();
            }
            plane.simulate();
        }
    }
    EventBus::instance()->clear();
    return 0;
}
