#include "flight/Explosion.h"

#include "formats/HXEntity.h"
#include "render/SceneRenderer.h"

Explosion::Explosion(HXEntity* entity, const Vector3& position)
    : renderer(SceneRenderer::instance()), entity(entity), position(position), done(entity == nullptr)
{
}

void Explosion::animate()
{
    if (done) return;
    if (++ticks > kTicksPerFrame) {
        ++frame;
        ticks = 0;
    }
    if (frame < 0 || static_cast<size_t>(frame) >= entity->animationFrames.size()) {
        done = true;
        return;
    }
    renderer->drawBillboard(position, entity->animationFrames[static_cast<size_t>(frame)].get(), kSize, 1.0f);
}
