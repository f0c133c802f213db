// The player's fighting commands, the radio menu and the autopilot jump of
// the in-flight activity.

#include "sortie/TKVantor.h"

#include "cockpit/CockpitDisplay.h"
#include "data/AngleHelpers.h"
#include "data/AssetManager.h"
#include "data/NameTables.h"
#include "flight/DumbSimulatedObject.h"
#include "flight/LoadedHardpoint.h"
#include "flight/TKPlane.h"
#include "formats/HXArea.h"
#include "formats/HXEntity.h"
#include "formats/HXMission.h"
#include "formats/HXProf.h"
#include "formats/MissionAreaDef.h"
#include "formats/MissionPart.h"
#include "formats/MissionSceneDef.h"
#include "formats/MissionSpot.h"
#include "formats/WeaponId.h"
#include "input/Keyboard.h"
#include "mission/AIPilot.h"
#include "mission/NavEntry.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

using WeaponId::kGun;
// The fire key.
constexpr int kActionFire = 2022;
// The gun's two sights: hudModeOfWeapon gives the gun kHudDogfight, and chooseWeapon turns it into
// kHudStrafe on a press while the gun is selected and the dogfight sight is showing.
constexpr int kHudDogfight = 0;
constexpr int kHudStrafe = 1;

// Entry names looked up in the asset manager by releaseDecoy, on the first decoy of a flight only.
const char* const kChaffPath = "..\\..\\DATA\\OBJECTS\\CHAFF.IFF";
const char* const kFlarePath = "..\\..\\DATA\\OBJECTS\\FLARE.IFF";

// The weapon id of a station, -1 for an empty one (no record, no weapon
// data, or a position past the stations the aircraft has).
int weaponIdAt(const TKPlane& plane, size_t position)
{
    // The bound check comes before any indexing, so chooseWeapon may ask for every position up to
    // its own count, even one past the stations the plane holds.
    if (position >= plane.hardpoints.size()) return -1;
    const LoadedHardpoint* station = plane.hardpoints[position].get();
    if (!station || !station->weapon || !station->weapon->weaponData) return -1;
    return station->weapon->weaponData->weaponId;
}

// Ids 1, 2 and 9 are what the air-to-air-only cycle of chooseWeapon stops on; hudModeOfWeapon
// gives them the SRM and MRM sights.
bool isAirToAir(int id)
{
    return id == 1 || id == 2 || id == 9;
}

// Stores left on every station: what a release uses up.
int64_t storesLeft(const TKPlane& plane)
{
    // The total mixes a station's rounds with the count of its first weapon record, so it only
    // serves for comparing before and after a shot. Example: 100 rounds and 2 missiles give 102; a
    // burst of 5 rounds leaves 97, and fireCommand sees a release.
    int64_t left = 0;
    for (const auto& station : plane.hardpoints) {
        if (!station) continue;
        left += station->rounds;
        if (station->weapon && !station->weapon->weapons.empty() && station->weapon->weapons.front())
            left += station->weapon->weapons.front()->count;
    }
    return left;
}

// With no asset manager or no such entry the result is null, and releaseDecoy then shows nothing
// for that kind of decoy.
std::unique_ptr<HXEntity> readDecoy(AssetManager* assets, const char* path, const char* name)
{
    const TreEntry* entry = assets ? assets->getEntryByName(path) : nullptr;
    if (!entry) return nullptr;
    auto entity = std::make_unique<HXEntity>();
    entity->parse(entry->data, entry->size, name);
    return entity;
}

// A point on the ground plane, x and z only, for the jump's path and area edges.
struct Point2 {
    float x, z;
};

} // namespace

// An empty station's -1, like any id not listed, falls to the default sight 7.
int TKVantor::hudModeOfWeapon(int id)
{
    switch (id) {
    case 1:
    case 2: return 2;  // SRM
    case 3:
    case 8: return 6;  // IR
    case 4: return 1;  // STRF
    case 5:
    case 6:
    case 7: return 3;  // CCIP
    case 9: return 5;  // MRM
    case kGun: return kHudDogfight;
    default: return 7;
    }
}

// Fires at the current target on each call while the fire key is held; letting go re-arms the
// one-line report of the next shot.
void TKVantor::fireCommand()
{
    TKPlane* plane = playerPlane;
    if (!plane || !keyboard) return;
    if (!keyboard->isActionHeld(kActionFire)) {
        fireReported = false;
        return;
    }
    // With no target nothing is fired, not even the gun.
    if (!target) return;
    TKMissionActors* aim = target;
    // The selected index may be negative or past the stations; station is then null, and
    // fireWeapon still gets the raw index.
    const int32_t selected = plane->selectedHardpoint;
    const LoadedHardpoint* station = selected >= 0 && static_cast<size_t>(selected) < plane->hardpoints.size()
                                         ? plane->hardpoints[static_cast<size_t>(selected)].get()
                                         : nullptr;
    // A weapon whose launch needs a lock goes unguided when its seeker
    // cannot see the target.
    if (station && station->weapon && station->weapon->weaponData && station->weapon->weaponData->launchFlag() &&
        !plane->canLockTarget(station->weapon, aim))
        aim = nullptr;
    // Taken before the shot so that the comparison below tells whether this call used up any
    // stores.
    const int64_t before = storesLeft(*plane);
    plane->fireWeapon(selected, aim, mission.get());
    if (cockpit) cockpit->gunFiring = true;
    // Only the first call of a hold that really releases something prints; the rest of the hold
    // stays silent until the key is released.
    if (!fireReported && storesLeft(*plane) < before) {
        fireReported = true;
        std::printf("Fired %s at %s\n", station ? station->name.c_str() : "", aim ? aim->name.c_str() : "nothing");
    }
}

// Steps the selected station to the next position and sets the HUD sight to match, with the gun's
// extra strafe step.
void TKVantor::chooseWeapon()
{
    TKPlane* plane = playerPlane;
    if (!plane || !cockpit) return;
    const HXEntity* aircraft = plane->missionPart ? plane->missionPart->entity : nullptr;
    // The positions are half the aircraft's hardpoint records plus one. Example: 8 records give 5
    // positions, 0 to 4, and a press on 4 wraps to 0.
    const size_t n = (aircraft ? aircraft->hardpoints.size() : plane->hardpoints.size()) / 2 + 1;
    // A negative selection counts as position 0 for the step.
    const size_t current = plane->selectedHardpoint >= 0 ? static_cast<size_t>(plane->selectedHardpoint) : 0;
    size_t m = (current + 1) % n;
    // Air-to-air-only skips positions until it meets an air-to-air weapon, the gun or the current
    // position again.
    if (airToAirOnly && weaponIdAt(*plane, m) != kGun) {
        // At most once round the positions, whatever the current one is.
        for (size_t step = 0; step < n; ++step) {
            const int id = weaponIdAt(*plane, m);
            if (isAirToAir(id) || m == current || id == kGun) break;
            m = (m + 1) % n;
        }
    }
    const int currentId = weaponIdAt(*plane, current);
    // Only the gun, outside air-to-air-only mode and in the dogfight sight, keeps its position;
    // the next press sees the strafe sight and moves on.
    if (currentId < 0 || currentId != kGun || airToAirOnly || cockpit->hudMode != kHudDogfight) {
        plane->selectedHardpoint = static_cast<int32_t>(m);
        cockpit->hudMode = hudModeOfWeapon(weaponIdAt(*plane, m));
    } else {
        // The gun first changes from the dogfight sight to the strafe sight.
        cockpit->hudMode = kHudStrafe;
    }
    const auto label = hudModeNames.find(cockpit->hudMode);
    // A negative selection becomes a huge size here and fails the bound, so the line prints none.
    const LoadedHardpoint* chosen = static_cast<size_t>(plane->selectedHardpoint) < plane->hardpoints.size()
                                        ? plane->hardpoints[static_cast<size_t>(plane->selectedHardpoint)].get()
                                        : nullptr;
    std::printf("Weapon %s, HUD %s\n", chosen ? chosen->name.c_str() : "none",
                label != hudModeNames.end() ? label->second.c_str() : "");
}

void TKVantor::releaseDecoy(bool flare)
{
    TKPlane* plane = playerPlane;
    if (!plane) return;
    // A reference, so the decrement below lands in the plane's own count.
    int32_t& count = flare ? plane->flareCount : plane->chaffCount;
    if (count <= 0) return;
    --count;
    (flare ? plane->flareTimer : plane->chaffTimer) = kDecoyTime;
    // decoysRead is set even when a read fails, so a missing object is not looked up again on
    // later releases.
    if (!decoysRead) {
        // Read once: every decoy of the flight shows the same object.
        chaffEntity = readDecoy(assets, kChaffPath, "CHAFF.IFF");
        flareEntity = readDecoy(assets, kFlarePath, "FLARE.IFF");
        decoysRead = true;
    }
    HXEntity* entity = flare ? flareEntity.get() : chaffEntity.get();
    if (!entity) return;
    auto decoy = std::make_unique<DumbSimulatedObject>();
    decoy->weapon = entity;
    decoy->position = plane->position;
    decoy->previousPosition = plane->position;
    decoy->mission = mission.get();
    decoy->shooter = mission ? mission->player : nullptr;
    // The plane's weaponsInFlight list owns the decoy; renderWeaponsInFlight draws it with the
    // other weapons.
    plane->weaponsInFlight.push_back(std::move(decoy));
}

// Two steps: on step 0 the choice picks the contact to talk to; on the next it is the message sent
// to that contact.
void TKVantor::radioMenuItem(int n)
{
    if (!cockpit) return;
    if (cockpit->commStep == 0) {
        cockpit->selectCommTarget(n);
        return;
    }
    if (TKMissionActors* contact = cockpit->commTarget) {
        contact->react(n, mission.get(), mission->player);
        // The comm page closes only when a contact was chosen; the step goes back to 0 either way.
        cockpit->commPageOn = false;
    }
    cockpit->commStep = 0;
    // The overlay stays on for kOverlayFrames frames.
    overlayTimer = kOverlayFrames;
}

// Moves the player's flight level to the current nav point, or to the nearest edge of an area
// where a scene waits on the path, then starts the camera sweep.
void TKVantor::autopilotJump()
{
    TKPlane* plane = playerPlane;
    // A nav index past the list leaves the plane where it is.
    if (!plane || !mission || navPointIndex >= mission->navEntries.size()) return;
    const NavEntry* nav = mission->navEntries[navPointIndex].get();
    if (!nav || !nav->spot) return;
    const Vector3 n = nav->spot->position;
    const Vector3 p = plane->position;

    // The bearing from the nav point to the plane. Example: plane at the origin, nav point at z
    // -1000: atan2(0, 1000) gives 0 degrees. advanceJumpSweep turns the flight to it.
    jumpHeading = radToDeg(std::atan2(p.x - n.x, p.z - n.z));
    plane->yaw = 0.0f;
    plane->pitch = 0.0f;
    plane->roll = 0.0f;

    // The areas where a scene waits stop the jump at their edge.
    std::vector<Point2> hits;
    const HXMission* data = mission->missionData.get();
    // An empty list, so with no mission data the loop runs zero times.
    static const std::vector<std::unique_ptr<MissionAreaDef>> kNoAreas;
    for (const auto& areaPtr : data ? data->areas : kNoAreas) {
        if (!areaPtr) continue;
        const MissionAreaDef& zone = *areaPtr;
        bool waiting = false;
        for (const auto& scene : data->scenes)
            if (scene && scene->sceneByte != 0 && scene->areaIndex == zone.id - 1) waiting = true;
        if (!waiting) continue;
        std::printf("check collision with Areas: %s\n", zone.name.c_str());
        // The extents are full widths across x and z, so the box spans half of each to either side
        // of the area's position.
        const float halfWidth = static_cast<float>(zone.extent) / 2.0f;
        const float halfDepth = static_cast<float>(zone.secondExtent) / 2.0f;
        const float minX = zone.position.x - halfWidth, maxX = zone.position.x + halfWidth;
        const float minZ = zone.position.z - halfDepth, maxZ = zone.position.z + halfDepth;
        // An area the plane is already in does not stop the jump.
        if (p.x >= minX && p.x <= maxX && p.z >= minZ && p.z <= maxZ) {
            std::printf("We are in area: %s\n", zone.name.c_str());
            continue;
        }
        const Point2 corners[4] = {{minX, minZ}, {maxX, minZ}, {maxX, maxZ}, {minX, maxZ}};
        // The whole path from plane to nav point; t measures along it and u along an edge, both
        // from 0 to 1 for a crossing.
        const Point2 d{n.x - p.x, n.z - p.z};
        bool hit = false;
        for (int edge = 0; edge < 4; ++edge) {
            const Point2 a = corners[edge];
            const Point2 b = corners[(edge + 1) % 4];
            const Point2 e{b.x - a.x, b.z - a.z};
            // A zero denominator means the edge is parallel to the path, which has no single
            // crossing. Example: path (0,0) to (0,1000), box x -100 to 100, z 450 to 550; the near
            // edge gives den -200000, t 0.45 and u 0.5, a hit at (0,450), and the far edge a hit
            // at (0,550).
            const float den = e.z * d.x - e.x * d.z;
            if (std::fabs(den) < 1e-6f) continue;
            const float t = ((a.x - p.x) * e.z - (a.z - p.z) * e.x) / den;
            const float u = ((a.x - p.x) * d.z - (a.z - p.z) * d.x) / den;
            if (t < 0.0f || t > 1.0f || u < 0.0f || u > 1.0f) continue;
            hits.push_back({p.x + t * d.x, p.z + t * d.z});
            hit = true;
        }
        if (hit) std::printf("Collision detected with area: %s\n", zone.name.c_str());
    }

    Vector3 to = p;
    if (hits.empty()) {
        std::printf("No intersection points found in path.\n");
        to.x = n.x;
        to.z = n.z;
    } else {
        // Compares squared distances, which pick the same nearest point. In the example above
        // (0,450) wins over (0,550).
        const Point2* nearest = &hits.front();
        float best = -1.0f;
        for (const Point2& hit : hits) {
            const float dx = hit.x - p.x, dz = hit.z - p.z;
            const float squared = dx * dx + dz * dz;
            if (best < 0.0f || squared < best) {
                best = squared;
                nearest = &hit;
            }
        }
        std::printf("Selected point: (%.3f, %.3f)\n", nearest->x, nearest->z);
        to.x = nearest->x;
        to.z = nearest->z;
    }
    const float ground = area ? area->groundHeight(to.x, to.z) : 0.0f;
    // Nav height when the ground lies at or below it, else ground plus the plane's present height.
    // Example: nav y 3000 over ground 500 gives 3000; ground 4000 gives 4000 plus p.y.
    to.y = ground <= n.y ? n.y : ground + p.y;

    // Places a plane level at the point, with an identity orientation carrying the new position,
    // then takes one step of its model so that its velocity follows the nose.
    const auto placeLevel = [](TKPlane& moved, const Vector3& where) {
        moved.placeAt(where);
        moved.yaw = 0.0f;
        moved.pitch = 0.0f;
        moved.roll = 0.0f;
        moved.orientation.setIdentity();
        moved.orientation.setTranslation(where.x, where.y, where.z);
        moved.simulate();
        moved.alignVelocityWithNose();
    };
    placeLevel(*plane, to);

    Vector3 beside = plane->position;
    for (TKMissionActors* member : mission->teamActors) {
        if (!member->active || !member->plane || member->plane == plane) continue;
        TKPlane& wingman = *member->plane;
        if (AIPilot* pilot = member->pilot) {
            pilot->cancelApproach();
            pilot->setKinematicMotion(0, wingman.velocity, wingman.nose, pilot->pitchDegrees());
            // The plane is moved now and must fly by its own model for the
            // step below, so it leaves any scripted motion at once. The
            // pilot's messages say the same at the frame's own dispatch,
            // after whatever was waiting before the jump: the bus is not
            // dispatched in the middle of a command, where hits and AI steps
            // would be handled out of their frame's order.
            wingman.kinematicMode = 0;
        }
        // Each wingman is placed 80 across and 40 along from the one before: the first at +80,+40
        // from the player, the second at +160,+80.
        beside += Vector3(80.0f, 0.0f, 40.0f);
        member->takeoffDone = 1;
        placeLevel(wingman, beside);
    }
    // The sweep camera runs from kJumpStart down through advanceJumpSweep.
    cameraMode = kJumpSweepView;
    jumpCountdown = kJumpStart;
}

Vector3 TKVantor::jumpSweepEye() const
{
    // The eye sits 5 to the side and 5 above the view position, with the countdown as a z offset.
    // Example: a countdown of 200 puts it 200 back along z, closing in as the count falls.
    return Vector3(viewPosition.x + 5.0f, viewPosition.y + 5.0f, viewPosition.z - static_cast<float>(jumpCountdown));
}

// While the countdown is at or above kJumpEnd each call takes 4 off; the first call below it turns
// the flight to the jump heading and ends the sweep.
void TKVantor::advanceJumpSweep()
{
    if (cameraMode != kJumpSweepView) return;
    if (jumpCountdown >= kJumpEnd) {
        jumpCountdown -= 4;
        return;
    }
    // A heading in tenths of a degree within one turn, as the flight model keeps it.
    const float yaw = std::fmod(jumpHeading * 10.0f + 3600.0f, 3600.0f);
    if (TKPlane* plane = playerPlane) {
        const Vector3 at = plane->position;
        plane->orientation.setIdentity();
        plane->orientation.setTranslation(at.x, at.y, at.z);
        // Only the player's orientation is rebuilt with the heading; the wingmen below get the yaw
        // value alone.
        plane->orientation.rotate(degToRad(jumpHeading), 0, 1, 0);
        plane->yaw = yaw;
        plane->simulate();
        plane->alignVelocityWithNose();
    }
    // The sweep ends here, even when there is no mission for the wingmen.
    cameraMode = 0;
    if (!mission) return;
    for (TKMissionActors* member : mission->teamActors) {
        if (!member->active || !member->plane || member->plane == playerPlane) continue;
        member->plane->yaw = yaw;
        member->plane->simulate();
        member->plane->alignVelocityWithNose();
    }
}

void TKVantor::reportKills()
{
    const TKMissionActors* player = mission ? mission->player : nullptr;
    if (!player) return;
    const int32_t kills = player->airKills + player->groundKills;
    // killsReported holds the last printed sum of air and ground kills, so a line prints only when
    // the sum changes.
    if (kills == killsReported) return;
    killsReported = kills;
    std::printf("Kill credited to %s: %d air, %d ground, score %d\n", player->name.c_str(), player->airKills,
                player->groundKills, player->score);
}
