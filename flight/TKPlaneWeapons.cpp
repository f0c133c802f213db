// The stores of a plane: how the loadout is hung on the hardpoints, how the
// stations fire and reload, and what the seekers see.

#include "flight/TKPlane.h"

#include "audio/HXMixer.h"
#include "audio/SoundBank.h"
#include "flight/GunTrajectoryPredictor.h"
#include "flight/GunSimulatedObject.h"
#include "flight/TKSimulatedObject.h"
#include "flight/WeaponFlight.h"
#include "formats/HXEntity.h"
#include "formats/HXProf.h"
#include "formats/MissionPart.h"
#include "formats/WeaponId.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using WeaponId::kDurandal;
using WeaponId::kGbu15;
using WeaponId::kGun;
using WeaponId::kMk20;
using WeaponId::kMk82;
using WeaponId::kRocketPod;

// Weapon classes; each has its own reload timer.
constexpr uint8_t kClassRocketPod = 10;
constexpr uint8_t kClassPaired = 9;

// Launch sounds: entries of the sound bank's effect list.
constexpr int kSoundBomb = 0;
constexpr int kSoundMissile = 6;
constexpr int kSoundRockets = 8;
constexpr int kNoSound = -1;

constexpr float kGunSpeed = 1000.0f;
constexpr float kGunConeDegrees = 0.4f;

// Which hardpoint kinds a weapon may hang on, and how many stores one
// hardpoint of each kind takes.
struct StationRule {
    int32_t kind;
    int32_t limit;
};
struct WeaponStations {
    uint8_t id;
    StationRule rules[3];
    size_t count;
};
constexpr WeaponStations kStations[] = {
    {1, {{4, 1}, {1, 1}, {2, 2}}, 3},  // AIM-9M
    {2, {{4, 1}, {1, 1}, {2, 2}}, 3},  // AIM-9J
    {3, {{2, 3}, {3, 3}}, 2},          // AGM-65
    {4, {{2, 3}, {3, 2}}, 2},          // POD
    {5, {{2, 3}, {3, 3}}, 2},          // MK-20
    {6, {{2, 6}, {3, 6}}, 2},          // MK-82
    {7, {{2, 3}, {3, 3}}, 2},          // DUR
    {8, {{2, 1}, {3, 1}}, 2},          // GBU-15
    {9, {{1, 1}, {2, 2}}, 2},          // AIM-120
    {12, {{0, 1000}}, 1},              // GUN
};

// The rule for a weapon on a kind of hardpoint; null when the weapon may
// not hang there (or the id is unknown).
const StationRule* stationRule(uint8_t id, int32_t kind)
{
    for (const WeaponStations& weapon : kStations) {
        if (weapon.id != id) continue;
        for (size_t i = 0; i < weapon.count; ++i)
            if (weapon.rules[i].kind == kind) return &weapon.rules[i];
    }
    return nullptr;
}

int32_t storesLimit(uint8_t id, int32_t kind)
{
    const StationRule* rule = stationRule(id, kind);
    return rule ? rule->limit : 0;
}

const WdatRecord* weaponData(const HXEntity* weapon)
{
    return weapon ? weapon->weaponData.get() : nullptr;
}

// The reload timer of a weapon class, -1 for a class that does not fire.
int reloadTimerOf(uint8_t weaponClass)
{
    switch (weaponClass) {
    case 8: return 0;
    case 9: return 1;
    case 10: return 2;
    case 13: return 3;
    default: return -1;
    }
}

Vector3 directionOf(const Vector3& v)
{
    const float length = v.length();
    return length > 0.0f ? v * (1.0f / length) : v;
}

void playEffect(HXMixer* mixer, const TKMission* mission, int entry)
{
    if (entry < 0 || !mixer || !mission || !mission->soundBank) return;
    const std::vector<SoundClip*>& effects = mission->soundBank->effects;
    if (static_cast<size_t>(entry) >= effects.size() || !effects[entry]) return;
    mixer->playSound(effects[entry]->data, effects[entry]->size);
}

} // namespace

// ---- Loading -------------------------------------------------------------------

void TKPlane::loadHardpoints()
{
    const HXEntity* entity = missionPart ? missionPart->entity : nullptr;
    const size_t n = entity ? entity->hardpoints.size() : 0;
    hardpoints.clear();
    hardpoints.resize(n);
    if (!entity || n == 0) return;

    auto fill = [&](size_t slot, const EntityWeapon& entry, int32_t rounds) {
        const Hardpoint& point = *entity->hardpoints[slot];
        auto loaded = std::make_unique<LoadedHardpoint>();
        loaded->weapon = entry.entity.get();
        loaded->rounds = rounds;
        loaded->kind = point.id;
        loaded->offset = Vector3(static_cast<float>(point.offset[0]), static_cast<float>(point.offset[1]),
                                 static_cast<float>(point.offset[2]));
        loaded->name = entry.name;
        hardpoints[slot] = std::move(loaded);
        return hardpoints[slot].get();
    };

    for (const auto& entryPtr : entity->weapons) {
        if (!entryPtr) continue;
        const EntityWeapon& entry = *entryPtr;
        const WdatRecord* data = weaponData(entry.entity.get());
        if (entry.count == 0 || !data) continue;
        const uint8_t id = data->weaponId;
        const int32_t whole = entry.count;
        int32_t left = whole;
        // Every pass fills a slot that was empty, so the loop ends after at
        // most n passes whatever the counts.
        while (left > 0) {
            size_t i = 0;
            while (i < n && (hardpoints[i] || !stationRule(id, entity->hardpoints[i]->id))) ++i;
            if (i == n) break;
            LoadedHardpoint* station = fill(i, entry, whole);
            if (i == 0) {
                left -= station->rounds;
                continue;
            }
            station->rounds = std::min(static_cast<int32_t>(static_cast<uint32_t>(left) >> 1),
                                       storesLimit(id, station->kind));
            left -= station->rounds;
            LoadedHardpoint* last = station;
            const size_t m = n - i;
            if (m != i) {
                // The mirror takes half the entry, but never more than is
                // left of it: an odd count must not make a store out of
                // nothing.
                last = fill(m, entry, std::min(whole / 2, std::max(left, 0)));
            }
            last->rounds = std::min(last->rounds, storesLimit(id, last->kind));
            left -= last->rounds;
        }
    }
}

// ---- Firing --------------------------------------------------------------------

void TKPlane::fireWeapon(int32_t hardpointIndex, TKMissionActors* target, TKMission* mission)
{
    fireHardpoint(hardpointIndex, target, mission);
}

void TKPlane::fireWeaponFromEvent(int32_t hardpointIndex, TKMissionActors* target, TKMission* mission)
{
    fireHardpoint(hardpointIndex, target, mission);
}

void TKPlane::fireHardpoint(int32_t hardpointIndex, TKMissionActors* target, TKMission* mission)
{
    // The index may come from a message: anything outside the stations is
    // an empty one.
    if (hardpointIndex < 0 || static_cast<size_t>(hardpointIndex) >= hardpoints.size()) return;
    const LoadedHardpoint* station = hardpoints[hardpointIndex].get();
    if (!station) return;
    HXEntity* weapon = station->weapon;
    const WdatRecord* data = weaponData(weapon);
    if (!data) return;
    const int timer = reloadTimerOf(data->releaseClass);
    if (timer < 0 || reloadTimers[timer] > 0.0f) return;
    const uint8_t id = data->weaponId;

    if (data->releaseClass == kClassRocketPod) {
        if (weapon->weapons.empty() || !weapon->weapons.front() || weapon->weapons.front()->count <= 0) return;
        // One rocket from every pod of this kind.
        for (size_t i = 0; i < hardpoints.size(); ++i) {
            const LoadedHardpoint* pod = hardpoints[i].get();
            const WdatRecord* podData = pod ? weaponData(pod->weapon) : nullptr;
            if (!podData || podData->weaponId != id) continue;
            const int32_t pods = pod->rounds;
            for (int32_t k = 0; k < pods; ++k) releaseStore(static_cast<int32_t>(i), target, mission);
        }
    } else {
        chooseRelease(hardpointIndex, target, mission);
        if (data->releaseClass == kClassPaired && id != kGbu15) {
            // Missiles of this class leave in pairs: the second from the
            // fullest station of the same weapon.
            int32_t fullest = -1;
            int32_t most = 0;
            for (size_t i = 0; i < hardpoints.size(); ++i) {
                const LoadedHardpoint* other = hardpoints[i].get();
                const WdatRecord* otherData = other ? weaponData(other->weapon) : nullptr;
                if (!otherData || otherData->weaponId != id) continue;
                if (fullest < 0 || other->rounds > most) {
                    fullest = static_cast<int32_t>(i);
                    most = other->rounds;
                }
            }
            if (fullest >= 0) chooseRelease(fullest, target, mission);
        }
    }
    reloadTimers[timer] = data->reloadTime();
}

void TKPlane::chooseRelease(int32_t hardpointIndex, TKMissionActors* target, TKMission* mission)
{
    // A computer pilot aims his releases when he is good enough (his skill
    // byte at least a draw of 0..15), and always his plain bombs; the
    // player's releases go plainly. Computer pilots fire through the fire
    // message and the player through the key, but the rule is the pilot's,
    // not the path's.
    if (actor && !actor->isPlayer()) {
        const LoadedHardpoint* station = hardpointIndex >= 0 && static_cast<size_t>(hardpointIndex) < hardpoints.size()
                                             ? hardpoints[hardpointIndex].get()
                                             : nullptr;
        const WdatRecord* data = station ? weaponData(station->weapon) : nullptr;
        if (data) {
            const int skill = actor->profile ? actor->profile->attributes[4] : 0;
            if (skill >= randomSource(mission).draw() % 16 || data->weaponId == kMk20 || data->weaponId == kMk82) {
                releaseAimed(hardpointIndex, target, mission);
                return;
            }
        }
    }
    releaseStore(hardpointIndex, target, mission);
}

// The station a release takes its store from: the one asked for, or its
// mirror once it is empty; -1 when neither has a store left.
static int32_t stationWithStores(const std::vector<std::unique_ptr<LoadedHardpoint>>& hardpoints, int32_t index)
{
    if (hardpoints[index]->rounds > 0) return index;
    const int64_t mirror = static_cast<int64_t>(hardpoints.size()) - index;
    if (mirror <= 0 || mirror >= static_cast<int64_t>(hardpoints.size())) return -1;
    const LoadedHardpoint* other = hardpoints[mirror].get();
    if (!other || other->rounds <= 0) return -1;
    return static_cast<int32_t>(mirror);
}

void TKPlane::releaseStore(int32_t hardpointIndex, TKMissionActors* target, TKMission* mission)
{
    if (hardpointIndex < 0 || static_cast<size_t>(hardpointIndex) >= hardpoints.size()) return;
    if (!hardpoints[hardpointIndex]) return;
    HXEntity* weapon = hardpoints[hardpointIndex]->weapon;
    const WdatRecord* data = weaponData(weapon);
    const uint8_t id = data ? data->weaponId : 0;

    const float tps = ticksPerSecond > 0 ? static_cast<float>(ticksPerSecond) : 30.0f;
    const Vector3 u = (position - previousPosition) * tps;

    bool ballistic = false;
    bool guided = true;
    bool aimed = true;  // whether the object is given the target
    HXEntity* flying = weapon;
    Vector3 launchVelocity = (u + nose) * (1.0f / tps);
    int sound = kSoundMissile;
    switch (id) {
    case kGun:
        ballistic = true;
        aimed = false;
        launchVelocity = randomCone(u + nose * kGunSpeed, kGunConeDegrees);
        sound = kNoSound;
        break;
    case kMk20:
    case kMk82:
    case kDurandal:
        ballistic = true;
        aimed = false;
        launchVelocity = u + nose;
        sound = kSoundBomb;
        break;
    case kRocketPod:
        guided = false;
        aimed = false;
        // The pod itself stays on the plane: its rocket flies.
        flying = !weapon->weapons.empty() && weapon->weapons.front() ? weapon->weapons.front()->entity.get() : nullptr;
        sound = kSoundRockets;
        break;
    case kGbu15:
        sound = kSoundBomb;
        break;
    default:
        break;
    }
    playEffect(mixer, mission, sound);

    // The object is made only once a store is sure to leave.
    const int32_t from = stationWithStores(hardpoints, hardpointIndex);
    if (from < 0) return;
    LoadedHardpoint& station = *hardpoints[from];
    if (!unlimitedStores) {
        // A pod's rockets are counted on the pod's own list, shared by every
        // pod of that kind; the pod is spent when they run out.
        if (station.weapon && !station.weapon->weapons.empty() && station.weapon->weapons.front()) {
            EntityWeapon& rockets = *station.weapon->weapons.front();
            --rockets.count;
            if (rockets.count <= 0) --station.rounds;
        } else {
            --station.rounds;
        }
    }

    if (!flying) return;
    std::unique_ptr<TKSimulatedObject> object = ballistic ? std::make_unique<GunSimulatedObject>()
                                                          : std::make_unique<TKSimulatedObject>();
    object->weapon = flying;
    object->position = position;
    object->previousPosition = position;
    // The plane's own attitude, in tenths of a degree, until the first step.
    object->heading = yaw;
    object->pitch = pitch;
    object->velocity = launchVelocity;
    object->mass = static_cast<float>(flying->mass);
    object->guided = guided;
    object->target = aimed ? target : nullptr;
    object->mission = mission;
    object->shooter = actor;
    launchStore(std::move(object));
}

void TKPlane::launchStore(std::unique_ptr<TKSimulatedObject> object)
{
    if (actor && actor->mission) actor->mission->noteWeaponLaunch(object.get());
    weaponsInFlight.push_back(std::move(object));
}

void TKPlane::releaseAimed(int32_t hardpointIndex, TKMissionActors* target, TKMission* mission)
{
    if (hardpointIndex < 0 || static_cast<size_t>(hardpointIndex) >= hardpoints.size()) return;
    if (!hardpoints[hardpointIndex]) return;
    const int32_t from = stationWithStores(hardpoints, hardpointIndex);
    if (from < 0) return;
    LoadedHardpoint& station = *hardpoints[from];
    const WdatRecord* data = weaponData(station.weapon);
    const uint8_t id = data ? data->weaponId : 0;

    const Vector3 direction = aimRelease(from, target);
    // The store flies as the predictor flew its copy: the same class, the
    // same units, and the speed of a plain release; only its direction is
    // the aimed one. (Any other speed sends it somewhere the prediction never
    // went: a bomb leaving slower than the aircraft falls short of where the
    // pilot let it go.)
    const WeaponFlight flight = WeaponFlight::of(station.weapon);
    const float tps = ticksPerSecond > 0 ? static_cast<float>(ticksPerSecond) : 30.0f;
    const Vector3 launchVelocity = direction * flight.inOwnUnits(releaseVelocity(id).length(), tps);

    const bool bomb = id == kMk20 || id == kMk82 || id == kDurandal;
    playEffect(mixer, mission, id == kGun ? kNoSound : bomb ? kSoundBomb : kSoundMissile);
    if (!unlimitedStores) --station.rounds;
    if (!station.weapon) return;

    std::unique_ptr<TKSimulatedObject> object = flight.makeObject();
    object->weapon = station.weapon;
    object->position = position;
    object->previousPosition = position;
    object->velocity = launchVelocity;
    const Vector3 angles = TKSimulatedObject::directionToAngles(launchVelocity);
    object->heading = angles.x - std::numbers::pi_v<float> / 2.0f;
    object->pitch = std::numbers::pi_v<float> / 2.0f - angles.y;
    object->mass = static_cast<float>(station.weapon->mass);
    object->target = target;
    object->mission = mission;
    object->shooter = actor;
    launchStore(std::move(object));
}

Vector3 TKPlane::releaseVelocity(uint8_t id) const
{
    const float tps = ticksPerSecond > 0 ? static_cast<float>(ticksPerSecond) : 30.0f;
    return (position - previousPosition) * tps + nose * (id == kGun ? kGunSpeed : 1.0f);
}

Vector3 TKPlane::aimRelease(int32_t hardpointIndex, TKMissionActors* target)
{
    if (hardpointIndex < 0 || static_cast<size_t>(hardpointIndex) >= hardpoints.size()) return {};
    const LoadedHardpoint* station = hardpoints[hardpointIndex].get();
    if (!station) return {};
    if (!predictor) predictor = std::make_unique<GunTrajectoryPredictor>();
    const WdatRecord* data = weaponData(station->weapon);
    const uint8_t id = data ? data->weaponId : 0;
    const WeaponFlight flight = WeaponFlight::of(station->weapon);
    const float tps = ticksPerSecond > 0 ? static_cast<float>(ticksPerSecond) : 30.0f;
    Vector3 v = releaseVelocity(id);
    const float speed = v.length();

    // A store that falls is not thrown at the target: it leaves along the
    // aircraft's motion, and the pilot's timing of the release aims it.
    if (actor && !actor->isPlayer() && !flight.falls() && target && target->hasPosition() && speed > 0.0f) {
        const Vector3 targetAt = target->currentPosition();
        // Lead a moving target: aim where it will be when a store flying
        // at this speed gets there, refined three times.
        Vector3 lead = targetAt;
        if (target->plane) {
            const Vector3 targetVelocity = (target->plane->position - target->plane->previousPosition) * tps;
            for (int k = 0; k < 3; ++k) {
                const float flightTime = (lead - position).length() / speed;
                lead = targetAt + targetVelocity * flightTime;
            }
        }
        const Vector3 line = lead - position;
        if (line.length() > 0.0f) v = directionOf(line) * speed;
    }

    // The copy is launched in the units of the class that flies it.
    const Vector3 launch = flight.inOwnUnits(v, tps);
    const Vector3 direction =
        predictor->predict(station->weapon, actor, target, position, launch, actor ? actor->mission : nullptr);
    predictionMade = 1;
    return direction;
}

void TKPlane::tickReloadTimers(float dt)
{
    for (float& t : reloadTimers) t = std::max(0.0f, t - dt);
}

// ---- Dispersion ----------------------------------------------------------------

SimulationRandom& TKPlane::randomSource(TKMission* mission) const
{
    if (mission) return mission->random;
    if (actor && actor->mission) return actor->mission->random;
    return ownRandom_;
}

int32_t TKPlane::randomSigned(int32_t n)
{
    SimulationRandom& random = randomSource();
    uint32_t k = 1;
    while (k < 32 && (uint64_t{1} << k) < static_cast<uint64_t>(std::max(n, 0))) ++k;
    int32_t c = 0;
    if (n > 0) {
        do {
            c = static_cast<int32_t>((random.gunDraw() & 0x7fffffffu) >> (31 - k));
        } while (c > n);
    } else {
        c = 2 * n;
    }
    return (random.gunDraw() & 0x40000000u) ? c : -c;
}

Vector3 TKPlane::randomCone(const Vector3& v, float coneDegrees)
{
    const float length = v.length();
    if (length < 1e-4f) return v;
    const Vector3 u = v * (1.0f / length);
    Vector3 p{u.z, 0.0f, -u.x};
    if (p.length() < 1e-4f) p = Vector3{0.0f, -u.z, u.y};
    p = directionOf(p);
    const Vector3 q = directionOf(u.cross(p));
    const float a = static_cast<float>(randomSigned(1000));
    const float b = static_cast<float>(randomSigned(1000));
    const float theta = std::fabs(a / 1000.0f) * coneDegrees * std::numbers::pi_v<float> / 180.0f;
    const float phi = b / 1000.0f * std::numbers::pi_v<float>;
    const Vector3 turned = (q * std::sin(phi) + p * std::cos(phi)) * std::sin(theta) + u * std::cos(theta);
    return directionOf(turned) * length;
}

// ---- Seekers -------------------------------------------------------------------

uint8_t TKPlane::targetSignature(const HXEntity* weapon, const TKMissionActors* target,
                                 const Vector3& shooterVelocity) const
{
    if (!target) return 0;
    const WdatRecord* data = weaponData(weapon);
    const uint8_t seeker = data ? data->seekerKind : 0;
    const HXEntity* entity = target->part ? target->part->entity : nullptr;
    const SignatureBytes* bytes = entity ? entity->signature.get() : nullptr;
    if (seeker == 3 || seeker == 4) return bytes ? bytes->bytes[seeker == 3 ? 2 : 1] : 0;
    if (!target->plane) return bytes ? bytes->bytes[0] : 0;

    const Vector3 v = target->plane->velocity;
    // Seen from behind, the engine's heat shows twice as much.
    const float aspect = v.dot(shooterVelocity) > 0.0f ? 100.0f : 50.0f;
    float s = v.length() / 602.0f * aspect + 10.0f;
    if (target->plane->throttle > 50) s += aspect;
    // The value is kept in a byte: a very fast afterburning target wraps.
    return static_cast<uint8_t>(static_cast<int64_t>(s) & 0xff);
}

bool TKPlane::isTargetInSeekerCone(const HXEntity* weapon, const TKMissionActors* target) const
{
    const WdatRecord* data = weaponData(weapon);
    if (!data || !target || !target->hasPosition()) return false;
    const Vector3 toTarget = target->currentPosition() - positionVector();
    const float d = toTarget.length();
    if (!(d > 0.0f) || d > static_cast<float>(data->reach())) return false;
    const float noseLength = nose.length();
    float angle = 0.0f;
    if (noseLength * d != 0.0f) {
        const float c = std::clamp(nose.dot(toTarget) / (noseLength * d), -1.0f, 1.0f);
        angle = std::acos(c) * 180.0f / std::numbers::pi_v<float>;
    }
    return angle <= static_cast<float>(data->seekerCone());
}

bool TKPlane::aspectAllowsLock(const HXEntity* weapon, const TKMissionActors* target) const
{
    if (!target) return false;
    const WdatRecord* data = weaponData(weapon);
    if (!data || data->seekerKind != 1 || !target->plane) return true;
    return velocity.dot(target->plane->velocity) >= 0.0f;
}

bool TKPlane::canLockTarget(const HXEntity* weapon, const TKMissionActors* target) const
{
    return isTargetInSeekerCone(weapon, target) && aspectAllowsLock(weapon, target);
}

TKMissionActors* TKPlane::chooseWeaponTarget(const HXEntity* weapon, TKMissionActors* current,
                                             TKMission* mission) const
{
    const WdatRecord* data = weaponData(weapon);
    const uint8_t seeker = data ? data->seekerKind : 0;
    // Designated-target seekers hold the target they were given.
    if (seeker == 5 || seeker == 6) return current && canLockTarget(weapon, current) ? current : nullptr;
    if (!mission) return nullptr;

    TKMissionActors* best = nullptr;
    int bestSignature = -1;
    for (TKMissionActors* candidate : mission->actors) {
        if (!candidate || candidate->destroyed || !candidate->part || !candidate->part->entity) continue;
        if (candidate->plane && !candidate->part->alive) continue;
        const uint8_t type = candidate->part->entity->targetByte;
        if (type != 1 && type != 4) continue;
        const int signature = targetSignature(weapon, candidate, velocity);
        if (signature > bestSignature && isTargetInSeekerCone(weapon, candidate)) {
            best = candidate;
            bestSignature = signature;
        }
    }
    if (!best) return nullptr;

    if (best != current) {
        // A brighter source draws the seeker away now and then; the player
        // draws it more often.
        const int odds = best->isPlayer() ? 5 : 3;
        SimulationRandom& random = randomSource(mission);
        if (seeker == 1 && (bestSignature == 210 || (bestSignature > 210 && random.draw() % 10 < odds))) return best;
        if ((seeker == 2 || seeker == 4) && bestSignature >= 245 && random.draw() % 10 < odds) return best;
    }
    return current && aspectAllowsLock(weapon, current) ? current : nullptr;
}
