/*
 * Plays an entity's animation frames as a billboard at a fixed point. step counts calls and
 * advances the frame, and draw shows the current frame until step marks the explosion done.
 */
#include "flight/Explosion.h"

#include "formats/HXEntity.h"
#include "render/SceneRenderer.h"

Explosion::Explosion(HXEntity* entity, const Vector3& position)
    : renderer(SceneRenderer::instance()), entity(entity), position(position), done(entity == nullptr)
{
}

void Explosion::animate()
{
    step();
    draw();
}

void Explosion::step()
{
    if (done) return;
    if (++ticks > kTicksPerFrame) {
        ++frame;
        ticks = 0;
    }
    // This check runs after the advance, so the step that leaves the last frame also suppresses
    // that call's drawing.
    if (frame < 0 || static_cast<size_t>(frame) >= entity->animationFrames.size()) done = true;
}

void Explosion::draw() const
{
    if (done || !renderer || frame < 0 || static_cast<size_t>(frame) >= entity->animationFrames.size()) return;
    renderer->drawBillboard(position, entity->animationFrames[static_cast<size_t>(frame)].get(), kSize, 1.0f);
}
