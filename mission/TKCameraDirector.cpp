#include "mission/TKCameraDirector.h"

#include "engine/EventBus.h"
#include "mission/CameraViewChanged.h"
#include "mission/CameraViewRequest.h"
#include "mission/MissionUpdateEvent.h"
#include "formats/HXWorld.h"
#include "mission/CameraProgramPlayer.h"
#include "mission/TKChaseCamera.h"
#include "mission/TKNullCamera.h"
#include "mission/TKRotaCamera.h"
#include "mission/TKSequenceCamera.h"
#include "mission/TKTargetCamera.h"

namespace {

const char* const kPlayerSubject = "PLAYER";
const char* const kViewChangedName = "camera-start";

} // namespace

TKCameraDirector::TKCameraDirector() : fallback_(std::make_unique<TKNullCamera>())
{
    current_ = fallback_.get();
    subscription_ = static_cast<int64_t>(
        EventBus::instance()->subscribe<CameraViewRequest, MissionUpdateEvent>(
            [this](const EventMessage& message) { onEvent(message); }));
}

TKCameraDirector::~TKCameraDirector()
{
    if (subscription_ != -1) EventBus::instance()->unsubscribe(static_cast<uint64_t>(subscription_));
    subscription_ = -1;
    cameras_.clear();
    fallback_.reset();
}

void TKCameraDirector::buildCameras(const HXWorld* world, TKMissionActors* playerActor)
{
    world_ = world;
    player_ = playerActor;
    if (!world) return;
    for (const CameraRecord& record : world->cameras) {
        std::unique_ptr<TKOrbitCamera> camera;
        switch (record.kind) {
        case kCameraChase:
            camera = std::make_unique<TKChaseCamera>(&record);
            break;
        case kCameraRotate:
            camera = std::make_unique<TKRotaCamera>(&record);
            break;
        case kCameraTarget:
            camera = std::make_unique<TKTargetCamera>(&record);
            break;
        default:  // cockpit, victim and weapon records make no camera
            break;
        }
        if (!camera) continue;
        camera->traceEnabled = traceEnabled;
        cameras_.push_back(std::move(camera));
    }
    for (const CompProgram& program : world->programs) {
        if (traceEnabled) program.dump();
        auto camera = std::make_unique<TKSequenceCamera>(&program);
        camera->player.traceEnabled = traceEnabled;
        cameras_.push_back(std::move(camera));
    }
}

void TKCameraDirector::onEvent(const EventMessage& message)
{
    if (const auto* request = dynamic_cast<const CameraViewRequest*>(&message)) {
        handleViewRequest(*request);
    } else if (const auto* update = dynamic_cast<const MissionUpdateEvent*>(&message)) {
        current_->tick(update->frameDelta, eye_, aim_, up_);
    }
}

void TKCameraDirector::handleViewRequest(const CameraViewRequest& request)
{
    if (!request.name.empty()) {
        for (const std::unique_ptr<TKProceduralCamera>& camera : cameras_) {
            if (camera->name() != request.name) continue;
            activate(camera.get(), request.subject ? request.subject : player_, request.target);
            return;
        }
        // A camera the world does not have: the view stays as it is.
        return;
    }
    if (request.kind != 0) {
        for (const std::unique_ptr<TKProceduralCamera>& camera : cameras_) {
            if (camera->kind() != request.kind) continue;
            TKMissionActors* chosen = request.subject ? request.subject : resolveSubject(camera->subjectName());
            activate(camera.get(), chosen, request.target);
            return;
        }
    }
    current_ = fallback_.get();
    viewId_ = request.viewId;
}

TKMissionActors* TKCameraDirector::resolveSubject(const std::string& name) const
{
    return name == kPlayerSubject ? player_ : nullptr;
}

void TKCameraDirector::activate(TKProceduralCamera* camera, TKMissionActors* subject, TKMissionActors* target)
{
    if (camera != current_ || subject != subject_ || target != target_) camera->activate(subject, target);
    // A camera that follows its subject shows from the frame it is chosen
    // in: its place and aim, taken without moving it on, replace the last
    // camera's. A paused flight sends no updates, and its picture would stay
    // on the last camera's place (the world's origin, below the ground,
    // before any update came) until the flight went on. A camera program's
    // steps wait for the flight's own time.
    if (camera->kind() != TKSequenceCamera::kKind) camera->tick(0.0f, eye_, aim_, up_);
    current_ = camera;
    subject_ = subject;
    target_ = target;
    viewId_ = kDirectorView;
    postViewChanged();
}

void TKCameraDirector::postViewChanged()
{
    EventBus::instance()->post(std::make_unique<CameraViewChanged>(kDirectorView, kViewChangedName));
}

uint8_t TKCameraDirector::currentKind() const
{
    return current_->kind();
}

float TKCameraDirector::fov() const
{
    return current_->fov();
}
