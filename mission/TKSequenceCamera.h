#pragma once
#include "mission/CameraProgramPlayer.h"
#include "mission/TKProceduralCamera.h"

#include <string>
#include <unordered_map>

struct CompProgram;

// The in-flight activity's views a camera program may hand over to, by the
// name its end instruction gives.
extern const std::unordered_map<std::string, int> cameraViewIds;

// One camera program of the world played around the subject's plane. When
// the program ends it asks for the view its end instruction names (the 3D
// cockpit for a name the activity does not know), on every tick until the
// director has switched.
class TKSequenceCamera : public TKProceduralCamera {
public:
    // The program lives in the mission's world, which outlives the camera.
    explicit TKSequenceCamera(const CompProgram* program);
    ~TKSequenceCamera() override;

    uint8_t kind() const override { return kKind; }
    const std::string& name() const override;
    void activate(TKMissionActors* subject, TKMissionActors* target) override;
    void tick(float dt, Vector3& eye, Vector3& aim, Vector3& up) override;

    // The view id a hand-off name stands for.
    static int handoffViewId(const std::string& name);

    static constexpr uint8_t kKind = 19;
    // The view of any name the activity does not know: the 3D cockpit.
    static constexpr int kDefaultHandoffView = 5;

    const CompProgram* program = nullptr;
    CameraProgramPlayer player;
};
