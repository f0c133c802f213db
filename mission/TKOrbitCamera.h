#pragma once
#include "data/Matrix.h"
#include "mission/TKProceduralCamera.h"

struct CameraRecord;

// A camera of the world's records that circles its subject: the eye eases
// toward a point on the subject's view axis, at a distance set by the
// subject's size, and looks at the aim point. The chase, rotating and target
// cameras differ in their view axis and aim point.
class TKOrbitCamera : public TKProceduralCamera {
public:
    // The record lives in the mission's world, which outlives the camera.
    explicit TKOrbitCamera(const CameraRecord* record);

    uint8_t kind() const override;
    const std::string& name() const override;
    const std::string& subjectName() const override;
    float fov() const override;
    void activate(TKMissionActors* subject, TKMissionActors* target) override;
    void tick(float dt, Vector3& eye, Vector3& aim, Vector3& up) override;

    // The class tag of trace lines.
    virtual const char* logTag() const = 0;
    // Whether this camera traces; its own switch.
    bool debugEnabled() const { return traceEnabled; }
    // The point the camera looks at.
    virtual Vector3 aimPoint(const Vector3& subjectPosition) const;
    // Unit direction along which the eye is placed: eye = subject -
    // distance x axis.
    virtual Vector3 viewAxis(const Vector3& subjectPosition) const;

    // The eye eases this fraction of the way per second (times dt, at most
    // all of it).
    static constexpr float kEaseRate = 25.0f * 0.25f;
    static constexpr float kAimDistance = 10000.0f;
    // Size of a subject whose object has no box.
    static constexpr float kDefaultSubjectSize = 30.0f;

    // The subject's size: the diagonal of its object's box.
    static float subjectSize(const TKMissionActors* actor);

    const CameraRecord* record = nullptr;
    TKMissionActors* subject = nullptr;
    Matrix localRotation;
    float orbitDistance = 0.0f;
    Vector3 eyePosition;

    // This camera's trace of its activations and ticks on the standard
    // output: a developer's switch that nothing in the game sets. Each
    // camera, so each mission's, starts with it off.
    bool traceEnabled = false;
    // Ticks traced so far, numbering the tick lines.
    long tickTraceCount = 0;
};
