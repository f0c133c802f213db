#pragma once
#include "data/Vector3.h"

#include <cstdint>
#include <string>

class TKMissionActors;

// A camera of the running mission that the camera director can make
// current: it follows a subject actor (and possibly a target) and writes an
// eye position, an aim point and an up vector on every tick.
class TKProceduralCamera {
public:
    TKProceduralCamera() = default;
    virtual ~TKProceduralCamera();
    TKProceduralCamera(const TKProceduralCamera&) = delete;
    TKProceduralCamera& operator=(const TKProceduralCamera&) = delete;

    virtual uint8_t kind() const = 0;
    virtual const std::string& name() const;
    // The actor the camera follows when a request names none.
    virtual const std::string& subjectName() const;
    // Degrees.
    virtual float fov() const;
    // Either actor may be null.
    virtual void activate(TKMissionActors* subject, TKMissionActors* target) = 0;
    // dt in seconds.
    virtual void tick(float dt, Vector3& eye, Vector3& aim, Vector3& up) = 0;

    static constexpr float kDefaultFov = 45.0f;

protected:
    // What name and subjectName answer for a camera without them.
    static const std::string& emptyName();
};
