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
    ticksPerSecond = tps;
    const float dt = 1.0f / static_cast<float>(std::max(tps, 1));
    const float a = rocketAcceleration;
    rocketAcceleration = std::max(0.0f, a - kRocketFade * dt);
    velocity.y += (a * mass - mass * kGravity) / mass * dt;
    previousPosition = position;
    position += velocity * dt;
    if (groundHeightAt(position.x, position.z) > position.y) active = false;
}

void EjectionSeatSimulatedObject::render()
{
    const Vector3 upright{0.0f, -1.5f, 0.0f};
    renderer->drawEntityAt(seatEntity.get(), position, upright);
    if (velocity.y > 0.0f) renderer->drawEntityAt(pilotInSeatEntity.get(), position, upright);
}
