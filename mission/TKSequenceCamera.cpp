/*
 * Plays one world camera program through a program player started on the subject's plane, copying
 * the player's eye, aim and up on each tick. Once the player reports the end, each tick posts a
 * view request on the bus for the view its hand-off name maps to.
 */
#include "mission/TKSequenceCamera.h"

#include "engine/EventBus.h"
#include "mission/CameraViewRequest.h"
#include "formats/CompProgram.h"
#include "mission/TKMissionActors.h"

#include <memory>

// Names match exactly, case included; any other name gets kDefaultHandoffView.
const std::unordered_map<std::string, int> cameraViewIds = {
    {"COCKPIT", 0},
    {"CHASE", 1},
    {"TARGET", 6},
};

TKSequenceCamera::TKSequenceCamera(const CompProgram* compProgram) : program(compProgram) {}

TKSequenceCamera::~TKSequenceCamera() = default;

int TKSequenceCamera::handoffViewId(const std::string& handoff)
{
    const auto it = cameraViewIds.find(handoff);
    return it == cameraViewIds.end() ? kDefaultHandoffView : it->second;
}

const std::string& TKSequenceCamera::name() const
{
    return program ? program->name : emptyName();
}

void TKSequenceCamera::activate(TKMissionActors* subject, TKMissionActors* /*target*/)
{
    // No subject, or one without a plane, starts the player with a null plane.
    player.start(program, subject ? subject->plane : nullptr);
}

void TKSequenceCamera::tick(float dt, Vector3& eye, Vector3& aim, Vector3& up)
{
    const int status = player.tick(dt);
    eye = player.eyePosition();
    aim = player.aimPoint();
    up = player.upVector();
    if (status == CameraProgramPlayer::kStatusEnded) {
        // Only the view id is filled in; the name, number and both actors are left empty.
        EventBus::instance()->post(std::make_unique<CameraViewRequest>(
            handoffViewId(player.handoffName()), std::string(), 0, nullptr, nullptr));
    }
}
