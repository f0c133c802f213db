#pragma once
#include "data/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CameraViewRequest;
class EventMessage;
class HXWorld;
class TKMissionActors;
class TKProceduralCamera;

// Owns the mission's procedural cameras (one per chase, rotating and target
// record of the world, one per camera program) and switches between them on
// the bus's view requests. While one of them is current the view id is 18
// and every mission update ticks it, writing the eye, aim point and up
// vector the in-flight activity then looks through; otherwise a fallback
// camera that never moves is current and the view id names one of the
// activity's own views.
//
// The mission makes the director first, so that it subscribes before
// everything else of the mission, and destroys it at its unload.
class TKCameraDirector {
public:
    // Makes the fallback current and subscribes to the process-wide bus.
    TKCameraDirector();
    // Unsubscribes, then deletes the cameras and the fallback.
    ~TKCameraDirector();
    TKCameraDirector(const TKCameraDirector&) = delete;
    TKCameraDirector& operator=(const TKCameraDirector&) = delete;

    // Makes the cameras of the world (null: none); activates nothing. Both
    // outlive the director.
    void buildCameras(const HXWorld* world, TKMissionActors* playerActor);
    void onEvent(const EventMessage& message);
    void handleViewRequest(const CameraViewRequest& request);
    // The player for "PLAYER", nobody for any other name.
    TKMissionActors* resolveSubject(const std::string& name) const;
    // Makes the camera current with that subject and target (restarting it
    // unless it already was, with both the same) and says so on the bus.
    void activate(TKProceduralCamera* camera, TKMissionActors* subject, TKMissionActors* target);
    void postViewChanged();

    uint8_t currentKind() const;
    TKMissionActors* subject() const { return subject_; }
    int32_t viewId() const { return viewId_; }
    float fov() const;
    Vector3& eyePosition() { return eye_; }
    Vector3& aimPoint() { return aim_; }
    Vector3& upVector() { return up_; }

    const std::vector<std::unique_ptr<TKProceduralCamera>>& cameras() const { return cameras_; }
    TKProceduralCamera* currentCamera() const { return current_; }
    TKProceduralCamera* fallbackCamera() const { return fallback_.get(); }
    TKMissionActors* target() const { return target_; }

    // The view id while a procedural camera is current.
    static constexpr int32_t kDirectorView = 18;

    // A developer's switch, off unless set before buildCameras: the camera
    // programs are listed as they are built, and their players and the
    // chase, rotating and target cameras trace.
    bool traceEnabled = false;

private:
    int64_t subscription_ = -1;
    const HXWorld* world_ = nullptr;
    TKMissionActors* player_ = nullptr;
    int32_t viewId_ = 0;
    Vector3 eye_;
    Vector3 aim_{0.0f, 0.0f, -1.0f};
    Vector3 up_{0.0f, 1.0f, 0.0f};
    std::vector<std::unique_ptr<TKProceduralCamera>> cameras_;
    std::unique_ptr<TKProceduralCamera> fallback_;
    TKProceduralCamera* current_ = nullptr;
    TKMissionActors* subject_ = nullptr;
    TKMissionActors* target_ = nullptr;
};
