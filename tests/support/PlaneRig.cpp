/*
 * Turns an AircraftSpec into object-file bytes, parses them into an HXEntity, and sets up a
 * TKJetpPlane on that entity through a MissionPart, so a test can step the flight model one tick
 * at a time. PlaneRig owns the entity, the part and the plane. The plane points at the part, and
 * the part points at the entity.
 */
#include "support/PlaneRig.h"

#include "flight/TKJetpPlane.h"
#include "formats/HXEntity.h"
#include "support/IffWriter.h"
#include "support/OutputCapture.h"

#include <cmath>

namespace vftest {

void installFixedTimer(float delta)
{
    // The assignment replaces the process-wide timer, and the replacement stays in place for later
    // tests in the same program until something assigns another one.
    Timer::instance() = std::make_unique<FixedTimer>(delta);
}

Bytes aircraftFile(const AircraftSpec& spec)
{
    using namespace objfile;
    IffWriter dynamics;
    // Each chunk is written only when its flag is set, always in the order DYNM, STBL, ATMO, THRS,
    // JDYN, and all of them go inside FORM DYNM.
    if (spec.withDynm) dynamics.chunk("DYNM", dynm(spec.mass));
    if (spec.withStbl) dynamics.chunk("STBL", fixedValue(spec.stability));
    if (spec.withAtmo) dynamics.chunk("ATMO", fixedValue(spec.parasite));
    if (spec.withThrs) dynamics.chunk("THRS", thrsShort(spec.thrust, spec.militaryByte, spec.lapseByte, spec.ceilingByte));
    if (spec.withJdyn) {
        Bytes record = jdynValues(spec.jdyn);
        // The record is only ever shortened: a jdynBytes at or above its size leaves it whole.
        if (spec.jdynBytes && *spec.jdynBytes < record.size()) record.resize(*spec.jdynBytes);
        dynamics.chunk("JDYN", record);
    }
    IffWriter jetp;
    jetp.form("DYNM", dynamics);
    // The WEAP form, holding a DAMG table, is added only when the damage list is not empty.
    if (!spec.damage.empty()) {
        IffWriter weap;
        weap.form("DAMG", damageTable({sysm(100, spec.damage)}));
        jetp.form("WEAP", weap);
    }
    const Bytes objt = IffWriter().form("JETP", jetp).take();
    return realFile(polyAppr(meshPoly(2, 1)), objt);
}

std::unique_ptr<HXEntity> aircraftEntity(const AircraftSpec& spec)
{
    const Bytes bytes = aircraftFile(spec);
    auto entity = std::make_unique<HXEntity>();
    // The bytes are parsed under the object path built from "TESTJET".
    entity->parse(bytes.data(), bytes.size(), objfile::objectPath("TESTJET"));
    return entity;
}

PlaneRig::PlaneRig(const AircraftSpec& spec, const Vector3& start, HXArea* area, bool load)
    : entity(aircraftEntity(spec))
{
    part.entity = entity.get();
    // The fuel passed to the plane is the JDYN added mass. It is 0 when the entity has no parsed
    // jet dynamics.
    const float fuel = entity->jetDynamics ? static_cast<float>(entity->jetDynamics->addedMass) : 0.0f;
    plane = std::make_unique<TKJetpPlane>(area, static_cast<float>(entity->mass), fuel,
                                          static_cast<float>(entity->thrust_max_n), start);
    plane->missionPart = &part;
    plane->onGround = 0;
    if (load) {
        // The capture lasts only for loadFromEntity, so output from later run() calls still
        // reaches the streams.
        OutputCapture quiet;
        plane->loadFromEntity();
    }
}

PlaneRig::~PlaneRig() = default;

void PlaneRig::run(int n)
{
    for (int i = 0; i < n; ++i) plane->simulate();
}

bool PlaneRig::finite() const
{
    const TKJetpPlane& p = *plane;
    // Fuel is checked along with position, velocity and attitude.
    for (float v : {p.position.x, p.position.y, p.position.z, p.velocity.x, p.velocity.y, p.velocity.z, p.pitch,
                    p.yaw, p.roll, p.pitchRate, p.yawRate, p.rollRate, p.fuel})
        if (!std::isfinite(v)) return false;
    return true;
}

} // namespace vftest
