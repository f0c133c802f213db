#pragma once
#include "data/Vector3.h"

#include <cstdint>

class HXEntity;
class SceneRenderer;

// A short sprite animation at a fixed point: the frames of an explosion
// object shown one after the other as camera-facing squares. The running
// mission keeps the explosions in progress; the world pass animates each
// once per pass and drops the finished ones.
class Explosion {
public:
    // Calls a frame stays up after the first; the first stays one fewer.
    static constexpr int32_t kTicksPerFrame = 6;
    static constexpr float kSize = 50.0f;

    // Finished at once when there is no entity.
    Explosion(HXEntity* entity, const Vector3& position);

    // One step and its drawing; once past the last frame it is done and
    // draws nothing.
    void animate();
    // The step alone, and the drawing alone: a frame drawn more than once
    // (once per eye of a headset) steps once and draws each time.
    void step();
    void draw() const;

    SceneRenderer* renderer = nullptr;
    HXEntity* entity = nullptr;  // not owned
    int32_t ticks = 0;
    int32_t frame = 0;
    Vector3 position;
    bool done = false;
};
