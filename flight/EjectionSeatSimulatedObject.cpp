/*
 * On each tick, fades the rocket's push and hands verticalStep the push of before the fade, net of
 * gravity.
 */
#include "flight/EjectionSeatSimulatedObject.h"

#include "formats/HXEntity.h"
#include "render/SceneRenderer.h"

#include <algorithm>

EjectionSeatSimulatedObject::EjectionSeatSimulatedObject()
    : seatEntity(readEntity(kSeatPath)), pilotInSeatEntity(readEntity(kPilotPath))
{
    mass = kMass;
}

EjectionSeatSimulatedObject::~EjectionSeatSimulatedObject() = default;

void EjectionSeatSimulatedObject::simulate(int tps)
{
    const float a = rocketAcceleration;
    // The push falls by kRocketFade times the tick's step and never goes below 0.
    rocketAcceleration = std::max(0.0f, a - kRocketFade * stepSeconds(tps));
    // The mass cancels out: (a * m - m * g) / m = a - g, so at launch the net is 50 - kGravity.
    verticalStep(tps, (a * mass - mass * kGravity) / mass);
}

void EjectionSeatSimulatedObject::render()
{
    const Vector3 upright{0.0f, -1.5f, 0.0f};
    renderer->drawEntityAt(seatEntity.get(), position, upright);
    // The pilot is drawn only while the seat climbs, that is while velocity.y is positive.
    if (velocity.y > 0.0f) renderer->drawEntityAt(pilotInSeatEntity.get(), position, upright);
}
