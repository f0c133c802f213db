/*
 * Counts the decoy's life down by one tick's share of a second, and on draws cycles through the
 * animation frames of its weapon object.
 */
#include "flight/DumbSimulatedObject.h"

#include "formats/HXEntity.h"
#include "render/SceneRenderer.h"

#include <algorithm>

DumbSimulatedObject::DumbSimulatedObject()
{
    mass = kMass;
    setLifeLeft(kLife);
}

void DumbSimulatedObject::simulate(int tps)
{
    ticksPerSecond = tps;
    // std::max treats a tps of 0 or less as 1, so there is no division by zero and each call then
    // takes a full second. At 30 tps the 5-second life lasts about 150 calls.
    setLifeLeft(lifeLeft() - 1.0f / static_cast<float>(std::max(tps, 1)));
    if (lifeLeft() < 0.0f) active = false;
}

void DumbSimulatedObject::render()
{
    // An object without frames has nothing to show (and nothing to count by).
    if (!weapon || weapon->animationFrames.empty()) return;
    const auto frames = static_cast<int32_t>(weapon->animationFrames.size());
    // The pre-increment passes 12 on the 13th draw, so the frame changes once every 13 draws.
    if (++frameTicks > kDrawsPerFrame) {
        frameTicks = 0;
        frameIndex = (frameIndex + 1) % frames;
    }
    // Puts the index back to 0 if the frame list has shrunk below it.
    if (frameIndex < 0 || frameIndex >= frames) frameIndex = 0;
    renderer->drawBillboard(position, weapon->animationFrames[static_cast<size_t>(frameIndex)].get(), 1.0f, 1.0f);
}
