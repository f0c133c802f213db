/*
 * Builds in-memory weapon, loadout and aircraft entities and wires them into planes and actors for
 * weapon tests. ArmedPlane and TargetActor each own their entity, mission part and plane together,
 * and the plane and actor point back at those members, so each struct must outlive what it handed
 * out.
 */
#include "support/WeaponRig.h"

#include "flight/TKJetpPlane.h"
#include "formats/EntityRecords.h"
#include "formats/HXEntity.h"
#include "mission/TKMissionActorsPlayer.h"

namespace vftest {

std::unique_ptr<HXEntity> weaponEntity(const WeaponSpec& spec)
{
    auto weapon = std::make_unique<HXEntity>();
    weapon->kind = spec.kind;
    weapon->mass = spec.mass;
    // Without data the entity gets no weaponData record at all; weaponData is left unset.
    if (spec.withData) {
        weapon->weaponData = std::make_unique<WdatRecord>();
        weapon->weaponData->weaponId = spec.id;
        weapon->weaponData->releaseClass = spec.releaseClass;
        weapon->weaponData->seekerKind = spec.seeker;
        weapon->weaponData->long9 = spec.range;
        weapon->weaponData->byte13 = spec.cone;
        weapon->weaponData->scaled18 = spec.reload;
        weapon->weaponData->word2 = spec.hitRadius;
    }
    return weapon;
}

std::unique_ptr<EntityWeapon> loadoutEntry(const std::string& name, int32_t count, std::unique_ptr<HXEntity> weapon)
{
    auto entry = std::make_unique<EntityWeapon>();
    entry->count = count;
    entry->name = name;
    entry->entity = std::move(weapon);
    return entry;
}

std::unique_ptr<HXEntity> stationsEntity(const std::vector<uint8_t>& kinds)
{
    auto aircraft = std::make_unique<HXEntity>();
    aircraft->kind = kEntityJet;
    aircraft->mass = 9000;
    for (size_t i = 0; i < kinds.size(); ++i) {
        auto point = std::make_unique<Hardpoint>();
        point->id = kinds[i];
        // Hardpoints sit 100 apart along x, all at y -20 and z 7: index 3 lies at (300, -20, 7).
        point->offset[0] = static_cast<int32_t>(100 * i);
        point->offset[1] = -20;
        point->offset[2] = 7;
        aircraft->hardpoints.push_back(std::move(point));
    }
    return aircraft;
}

ArmedPlane::ArmedPlane(std::unique_ptr<HXEntity> aircraft, const Vector3& at) : entity(std::move(aircraft))
{
    // The part points at the entity this struct owns, and the plane points at the part, so all
    // three live and die together.
    part.entity = entity.get();
    part.position = at;
    plane = std::make_unique<TKJetpPlane>(nullptr, 9000.0f, 1000.0f, 50000.0f, at);
    plane->missionPart = &part;
    plane->previousPosition = at;
    plane->nose = {0.0f, 0.0f, -1.0f};
}

ArmedPlane::~ArmedPlane() = default;

TargetActor::TargetActor(const Vector3& at, uint8_t targetType, bool player)
    : entity(std::make_unique<HXEntity>()),
      actor(player ? std::make_unique<TKMissionActorsPlayer>() : std::make_unique<TKMissionActors>())
{
    entity->targetByte = targetType;
    part.entity = entity.get();
    part.position = at;
    actor->part = &part;
    actor->name = player ? "PLAYER" : "BANDIT";
}

TargetActor::~TargetActor() = default;

TKJetpPlane& TargetActor::fly(const Vector3& velocity, int32_t throttle)
{
    // Each call builds a new plane, replacing any earlier one the actor pointed at.
    plane = std::make_unique<TKJetpPlane>(nullptr, 9000.0f, 1000.0f, 50000.0f, part.position);
    plane->previousPosition = part.position;
    plane->velocity = velocity;
    plane->setThrottle(throttle);
    plane->missionPart = &part;
    plane->actor = actor.get();
    // The actor and the plane point at each other, and the plane also points at the actor's part.
    actor->plane = plane.get();
    return *plane;
}

} // namespace vftest
