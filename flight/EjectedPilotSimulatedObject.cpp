/*
 * Moves the pilot through verticalStep with a fixed -kSink each tick, and draws the parachute
 * entity at his position.
 */
#include "flight/EjectedPilotSimulatedObject.h"

#include "formats/HXEntity.h"
#include "render/SceneRenderer.h"

EjectedPilotSimulatedObject::EjectedPilotSimulatedObject() : parachuteEntity(readEntity(kChutePath))
{
    mass = kMass;
}

EjectedPilotSimulatedObject::~EjectedPilotSimulatedObject() = default;

void EjectedPilotSimulatedObject::simulate(int tps)
{
    verticalStep(tps, -kSink);
}

void EjectedPilotSimulatedObject::render()
{
    renderer->drawEntityAt(parachuteEntity.get(), position, {0.0f, -1.5f, 0.0f});
}
