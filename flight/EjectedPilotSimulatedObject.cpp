#include "flight/EjectedPilotSimulatedObject.h"

#include "formats/HXEntity.h"
#include "render/SceneRenderer.h"

#include <algorithm>

EjectedPilotSimulatedObject::EjectedPilotSimulatedObject() : parachuteEntity(readEntity(kChutePath))
{
    mass = kMass;
}

EjectedPilotSimulatedObject::~EjectedPilotSimulatedObject() = default;

void EjectedPilotSimulatedObject::simulate(int tps)
{
    ticksPerSecond = tps;
    const float dt = 1.0f / static_cast<float>(std::max(tps, 1));
    velocity.y -= kSink * dt;
    previousPosition = position;
    position += velocity * dt;
    if (groundHeightAt(position.x, position.z) > position.y) active = false;
}

void EjectedPilotSimulatedObject::render()
{
    renderer->drawEntityAt(parachuteEntity.get(), position, {0.0f, -1.5f, 0.0f});
}
