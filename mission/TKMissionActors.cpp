/*
 * Runs each mission participant's frame, its hits and death, the fire of ground weapon sites, and
 * the operations the mission scripts call. The constructor subscribes the actor to three bus
 * messages. The mission update drives update(): it handles a newly noticed death, steps a site's
 * weapon and its shots, runs the orders program and, for a computer-flown aircraft, simulates
 * plane and pilot. The AI refresh drives onAiStep(), and a hit report drives onHit(), which passes
 * on to takeHit(), damageSystems() and die(). Random draws go through randomSource(), so the
 * actors of one mission share its generator and its ground-fire cooldown, and react() turns a
 * radio command into pendingOrders that onAiStep() later runs.
 */
#include "mission/TKMissionActors.h"

#include "audio/HXMixer.h"
#include "audio/SoundBank.h"
#include "data/AssetManager.h"
#include "engine/EventBus.h"
#include "flight/MissionEventActorHit.h"
#include "mission/MissionUpdateEvent.h"
#include "flight/TKPlane.h"
#include "flight/GunSimulatedObject.h"
#include "flight/TKSimulatedObject.h"
#include "formats/HXArea.h"
#include "formats/HXEntity.h"
#include "formats/HXMission.h"
#include "formats/HXProf.h"
#include "mission/AIPilot.h"
#include "mission/AIRefreshEvent.h"
#include "mission/MissionProgram.h"
#include "mission/TKMission.h"

#include <cmath>
#include <iterator>

namespace {

// Reaction codes of a profile's OPTS list.
constexpr uint8_t kReactDamageReport = 'd';
// Each code is one ASCII letter; react() compares the option byte at the command's position
// against them, and any other byte reaches its default and does nothing.
constexpr uint8_t kReactDefendHere = 'g';
constexpr uint8_t kReactCancel = 'h';
constexpr uint8_t kReactAttackTarget = 'i';
constexpr uint8_t kReactBreakOff = 'j';
constexpr uint8_t kReactCover = 'k';
constexpr uint8_t kReactRadioOff = 'l';
constexpr uint8_t kReactRadioOn = 'm';

// react() tests a draw of 0 to 15 against this byte, so 0 never obeys and 16 or more always does.
constexpr size_t kLoyalty = 3;  // the profile's fourth attribute byte

// Whole kilometres between two points, truncated twice: the metre distance is cut to an integer
// and then divided by 1000. So 1999.9 m gives 1, and anything under 1000 m gives 0.
uint32_t kilometres(const Vector3& from, const Vector3& to)
{
    const Vector3 d = to - from;
    const double metres = std::sqrt(double{d.x} * d.x + double{d.y} * d.y + double{d.z} * d.z);
    return static_cast<uint32_t>(metres) / 1000;
}

// The two orders whose argument is an actor id; setOrder() resolves that id into target, and
// react() rolls loyalty before replacing either of them.
bool isTargetOrder(int order)
{
    return order == TKMissionActors::kOrderDestroyTarget || order == TKMissionActors::kOrderDefendTarget;
}

} // namespace

// The handlers capture this and are live from construction, before mission or part are set;
// onHit() checks the target it names and update() returns without a part, so early messages do
// nothing there.
TKMissionActors::TKMissionActors()
    : assets(AssetManager::instance()), bus(EventBus::instance())
{
    // A hit reaches only the actor it names.
    busSubscription = static_cast<int64_t>(bus->subscribeFor<MissionUpdateEvent, MissionEventActorHit, AIRefreshEvent>(
        this, [this](const MissionUpdateEvent& frame) { update(frame); },
        [this](const MissionEventActorHit& hit) { onHit(hit); },
        [this](const AIRefreshEvent& step) { onAiStep(step); }));
}

TKMissionActors::~TKMissionActors()
{
    // -1 marks no subscription; any other value is the bus id, cast back to its unsigned form.
    if (busSubscription != -1) bus->unsubscribe(static_cast<uint64_t>(busSubscription));
}

void TKMissionActors::noteHit(TKMissionActors* shooter)
{
    if (!ai) return;
    ai->noteHit(shooter);
}

// The order matters: the AI learns of the shooter first, then one system and the hit points lose
// the damage, and only then is death decided. For example, 30 points hit for 40 drop to -10 and
// the actor dies; a later hit takes them to -50, but the part is already dead, so die() is not
// reached again.
void TKMissionActors::takeHit(TKSimulatedObject* object, TKMissionActors* shooter)
{
    noteHit(shooter);
    const uint16_t damage = weaponDamage(object);
    damageSystems(damage);
    hitPoints -= damage;
    if (!part || !part->alive || hitPoints > 0) return;
    if (profile && !profile->radioMessages.empty()) {
        // The last word reseeds the flight's generator from the clock.
        SimulationRandom& random = randomSource();
        random.reseedFromClock();
        // draw() % 16 gives 0 to 15. With a byte of 3 at kRadioReluctance, the values 0 to 3 send
        // a death call, 4 chances in 16; a second draw picks which of the four calls.
        if (random.draw() % 16 <= profile->attributes[kRadioReluctance])
            showMessage(static_cast<uint8_t>(kFirstDeathCall + random.draw() % kDeathCalls));
    }
    die(object, shooter);
}

uint16_t TKMissionActors::weaponDamage(const TKSimulatedObject* object)
{
    if (!object || !object->weapon || !object->weapon->weaponData) return 0;
    return static_cast<uint16_t>(object->weapon->weaponData->damage);
}

void TKMissionActors::damageSystems(uint16_t damage)
{
    // The draws count the sections, then the section's systems, in the
    // order the aircraft's file lists them (the table keeps that order).
    if (!plane || plane->damageState.empty()) return;
    SimulationRandom& random = randomSource();
    auto section = plane->damageState.begin();
    // The index is draw() modulo the number of sections, and std::advance walks the iterator to
    // it. With 3 sections, a draw of 7 lands on index 1.
    std::advance(section, random.draw() % static_cast<int>(plane->damageState.size()));
    auto& systems = section->second;
    if (systems.empty()) return;
    auto system = systems.begin();
    std::advance(system, random.draw() % static_cast<int>(systems.size()));
    // The subtraction saturates: a system at 25 hit for 40 ends at 0 instead of wrapping in the
    // unsigned 16 bits.
    system->second = damage < system->second ? static_cast<uint16_t>(system->second - damage) : uint16_t{0};
}

// Reached only from takeHit() with a live part. Here it only marks the part dead; the next
// update() sees the part dead with destroyed still 0 and runs handleDeath().
void TKMissionActors::die(const TKSimulatedObject* object, TKMissionActors* shooter)
{
    part->alive = false;
    const HXEntity* entity = part->entity;
    if (mission && entity && entity->explosion) {
        mission->addExplosion(entity->explosion->entity.get(), part->position);
        if (mission->soundBank && !mission->soundBank->effects.empty()) {
            // A tracer's kill sounds effect 10 and any other weapon's kill effect 2. The index and
            // the clip are checked here because playEffect() reads the list without checks.
            const bool tracer = object && object->weapon && object->weapon->kind == kEntityTracer;
            const size_t effect = tracer ? kTracerKillEffect : kKillEffect;
            const std::vector<SoundClip*>& effects = mission->soundBank->effects;
            if (effect < effects.size() && effects[effect]) playEffect(effect);
        }
    }
    if (!shooter) return;
    // Every kill scores 100. A victim with an aircraft counts as an air kill, any other as a
    // ground kill.
    shooter->score += 100;
    if (plane) ++shooter->airKills;
    else ++shooter->groundKills;
}

void TKMissionActors::playEffect(size_t index)
{
    // Without a mission or mixer nothing plays; the caller has already checked the bank and the
    // index.
    HXMixer* mixer = mission ? mission->mixer : nullptr;
    if (!mixer) return;
    const SoundClip* clip = mission->soundBank->effects[index];
    mixer->playSound(clip->data, clip->size);
}

void TKMissionActors::onHit(const MissionEventActorHit& hit)
{
    // A weapon that already spent itself on this actor (a second report
    // before the first was delivered) hits nothing more. The object is
    // still there: its owner keeps it until this handler spends it.
    if (hit.target != this || !hit.object || !hit.object->active) return;
    TKSimulatedObject* object = hit.object;
    // It has struck: it ends here even when nobody is known to have fired
    // it, or it would wait where it struck for ever.
    object->active = false;
    object->hitPosted = false;
    // The actor's incoming-missile pointer is cleared on any hit, whichever weapon it pointed at.
    incomingMissile = nullptr;
    // Only a shot somebody fired does damage.
    if (!hit.shooter) return;
    takeHit(object, hit.shooter);
    // If the part is still alive after takeHit(), the hit did not kill, so the weapon's own
    // explosion shows where the weapon is; a kill has already shown the part's explosion in die().
    if (!part || !part->alive || !mission) return;
    const HXEntity* weapon = object->weapon;
    if (!weapon || !weapon->explosion) return;
    mission->addExplosion(weapon->explosion->entity.get(), weapon->worldPosition);
    if (mission->soundBank && kKillEffect < mission->soundBank->effects.size() && mission->soundBank->effects[kKillEffect])
        playEffect(kKillEffect);
}

SimulationRandom& TKMissionActors::randomSource()
{
    return mission ? mission->random : ownRandom_;
}

// A linear search in mission order: with duplicate ids the earliest wins, and inactive or
// destroyed actors are returned as well.
TKMissionActors* TKMissionActors::findActor(uint8_t id) const
{
    if (!mission) return nullptr;
    for (TKMissionActors* actor : mission->actors)
        if (actor->actorId == id) return actor;
    return nullptr;
}

Vector3 TKMissionActors::currentPosition() const
{
    if (plane) return plane->positionVector();
    return part ? part->position : Vector3();
}

// The order of steps is fixed: a death is handled before ground fire and shots step, and the
// orders program runs before pilot->update(), so orders set this frame are already in place when
// the pilot steers.
void TKMissionActors::update(const MissionUpdateEvent& event)
{
    // A message that names another mission is ignored; one that names no mission reaches every
    // actor.
    if (event.mission && event.mission != mission) return;
    // A destroyed actor that is still active keeps stepping, so a falling aircraft flies on until
    // checkCrash() makes it inactive.
    if ((destroyed && !active) || !part) return;
    if (!part->alive && !destroyed) handleDeath();
    stepGroundWeapon();
    stepWeaponsInFlight();
    if (!profile) return;
    // The home base's orders run every frame, active or not; nothing else of
    // its frame follows.
    if (profile->radioName == "Vantor Base") {
        runProgram(ordersProgram, 1);
        return;
    }
    if (!active) return;
    // The orders program runs only while no radio orders are pending, so those run by onAiStep()
    // take precedence. combatFlag is set to 1 when this actor's target is the player.
    if (!ordersProgram.empty() && !destroyed && pendingOrders.empty() && mission) {
        mission->combatFlag = target && target->isPlayer() ? 1 : 0;
        runProgram(ordersProgram, 1);
    }
    // Only an aircraft with a computer pilot gets past here: the plane simulates, the pilot
    // steers, the part follows the plane and a destroyed plane is tested against the ground.
    if (!pilot || !plane) return;
    plane->simulate();
    pilot->update();
    followPlane();
    checkCrash();
}

void TKMissionActors::onAiStep(const AIRefreshEvent& step)
{
    if (step.mission && step.mission != mission) return;
    if (!active || destroyed || !profile || !profile->hasAi || profile->goals.empty() || !plane || !pilot || !ai)
        return;
    if (!pendingOrders.empty()) {
        // A copy: the orders it gives may replace the pending words.
        const std::vector<uint32_t> words = pendingOrders;
        // The words run with program id 255 and stay pending until orderFinished reads 1, so an
        // order still in progress runs again on the next step.
        MissionProgram::runOnce(this, words, mission, 255);
        if (orderFinished == 1) pendingOrders.clear();
    }
    ai->tick();
}

// A site keeps its target for shotsLeft calls of fireAtTarget(), one per frame, and each call may
// be used up by the cooldown without firing. It drops the target when the count runs out or the
// target is destroyed.
void TKMissionActors::stepGroundWeapon()
{
    const HXEntity* entity = part->entity;
    if (!entity || entity->kind != kEntityGroundWeapon || destroyed || !active) return;
    if (target) {
        if (target->destroyed) {
            target = nullptr;
        } else if (shotsLeft > 0) {
            fireAtTarget(target);
            --shotsLeft;
        } else {
            target = nullptr;
        }
        return;
    }
    if (!mission) return;
    for (TKMissionActors* other : mission->actors) {
        // A candidate is an aircraft of another team that is still flying; the player counts even
        // when it is not. The first candidate in mission order is taken.
        if (!other->plane || other->team == team) continue;
        const bool flying = other->active && !other->destroyed && other->part && other->part->alive;
        if (!flying && !other->isPlayer()) continue;
        fireAtTarget(other);
        target = other;
        // The burst lasts 100 to 299 calls: draw() % 200 gives 0 to 199, plus 100.
        shotsLeft = randomSource().draw() % 200 + 100;
        return;
    }
}

void TKMissionActors::fireAtTarget(TKMissionActors* aimedAt)
{
    if (destroyed || !active || !part || !aimedAt) return;
    // While the cooldown is above 0, each call of any site only decrements it, so a shot holds
    // back the next shot by that many calls.
    int32_t* cooldown = mission ? &mission->groundFireCooldown : &ownGroundFireCooldown_;
    if (*cooldown > 0) {
        --*cooldown;
        return;
    }
    HXEntity* entity = part->entity;
    if (!entity || entity->kind != kEntityGroundWeapon || !entity->swpnData || !entity->swpnData->entity) return;
    SwpnData& site = *entity->swpnData;
    HXEntity* weapon = site.entity.get();
    // A limit of 0 means no limit on rounds in flight.
    if (site.roundsInFlightLimit() != 0 && weaponsInFlight.size() >= site.roundsInFlightLimit()) return;
    if (site.rounds <= 0 || !weapon->weaponData) return;
    // Read only: the record is the weapon object's as loaded, and whatever
    // else reads it must find it so.
    const WdatRecord& data = *weapon->weaponData;

    const Vector3 from = part->position;
    const Vector3 d = aimedAt->currentPosition() - from;
    const float distance = d.length();
    // A target on the site itself gives no direction to shoot along.
    if (distance <= 0.0f || distance > static_cast<float>(static_cast<uint32_t>(data.reach()))) return;
    aimVector = d;
    const Vector3 u = d * (1.0f / distance);
    const float ground = mission && mission->area ? mission->area->groundHeight(from.x, from.z) : 0.0f;
    // A site below the ground is lifted to 10 above it, but this shot still leaves from the
    // position copied before the lift.
    if (part->position.y < ground) part->position.y = ground + 10.0f;

    std::unique_ptr<TKSimulatedObject> shot;
    // decoyKind 2 fires a homing missile, at most two in flight; 0 fires a gun round at speed 1000
    // along the aim, at most 31 in flight; any other kind fires nothing. The cooldown is set only
    // when a shot is made.
    if (data.decoyKind == 2) {
        if (weaponsInFlight.size() > 1) return;
        // The missile flies by its reach; its second range (the release
        // range of a pilot's guided weapon) plays no part here.
        shot = std::make_unique<TKSimulatedObject>();
        shot->target = aimedAt;
        // The launch speed is maxSpeed() / 80, so 1600 gives 20; without missile data the missile
        // starts at rest.
        const float speed = weapon->missileData ? static_cast<float>(weapon->missileData->maxSpeed()) / 80.0f : 0.0f;
        shot->velocity = u * speed;
        *cooldown = kMissileSiteCooldown;
    } else if (data.decoyKind == 0) {
        if (weaponsInFlight.size() > 30) return;
        shot = std::make_unique<GunSimulatedObject>();
        shot->velocity = u * 1000.0f;
        *cooldown = kGunSiteCooldown;
    } else {
        return;
    }
    shot->weapon = weapon;
    shot->position = from;
    shot->previousPosition = from;
    shot->mass = static_cast<float>(weapon->mass);
    shot->shooter = this;
    shot->mission = mission;
    // Each shot uses one of the site's rounds. The mission hears of the launch before the shot
    // moves into weaponsInFlight, which owns it from then on.
    --site.rounds;
    if (mission) mission->noteWeaponLaunch(shot.get());
    weaponsInFlight.push_back(std::move(shot));
}

void TKMissionActors::stepWeaponsInFlight()
{
    if (weaponsInFlight.empty()) return;
    // A frame of no time has no rate: the objects step as at 30 a second,
    // as the aircraft do.
    const int rate = mission && mission->framesPerSecond > 0 ? mission->framesPerSecond : 30;
    for (const std::unique_ptr<TKSimulatedObject>& object : weaponsInFlight) object->simulate(rate);
    // Objects no longer active are removed, and the mission is told to forget each one before its
    // unique_ptr frees it.
    std::erase_if(weaponsInFlight, [this](const std::unique_ptr<TKSimulatedObject>& object) {
        if (object->active) return false;
        if (mission) mission->forgetSimulatedObject(object.get());
        return true;
    });
}

// The plane's angles are divided by 10 and the heading is mirrored as 360 minus the yaw; a lastYaw
// of 900 gives a heading of 270.
void TKMissionActors::followPlane()
{
    const Vector3 where = plane->positionVector();
    part->position = where;
    part->heading = static_cast<uint16_t>(360 - static_cast<int>(plane->lastYaw / 10.0f));
    part->roll = static_cast<uint16_t>(static_cast<int>(plane->lastRoll / 10.0f));
    part->pitch = static_cast<uint16_t>(static_cast<int>(plane->lastPitch / 10.0f));
}

// Only a destroyed actor crashes, once the ground height at its position rises above it. It is
// then made dead and inactive, so update() stops there, and its on-destroy program runs from slot
// 2 before its explosion and the crash sound go off.
void TKMissionActors::checkCrash()
{
    if (!destroyed || !mission) return;
    const float ground = mission->area ? mission->area->groundHeight(part->position.x, part->position.z) : 0.0f;
    if (ground <= part->position.y) return;
    part->alive = false;
    active = 0;
    runProgram(onDestroyProgram, 2);
    const HXEntity* entity = part->entity;
    if (entity && entity->explosion) mission->addExplosion(entity->explosion->entity.get(), part->position);
    SoundBank* sounds = mission->soundBank;
    if (mission->mixer && sounds && kCrashEffect < sounds->effects.size() && sounds->effects[kCrashEffect]) {
        const SoundClip* clip = sounds->effects[kCrashEffect];
        mission->mixer->playSoundOnChannel(clip->data, clip->size, kCrashChannel, 0);
    }
}

void TKMissionActors::runProgram(const std::vector<uint32_t>& words, size_t slot)
{
    if (words.empty() || !part) return;
    MissionProgram::runOnce(this, words, mission, part->programs[slot]);
}

// Setting destroyed makes this run once. A ground actor goes inactive and runs its on-destroy
// program here; an aircraft runs it later, in checkCrash().
void TKMissionActors::handleDeath()
{
    destroyed = 1;
    if (!onDestroyProgram.empty() && !plane) {
        active = 0;
        runProgram(onDestroyProgram, 2);
    }
    // The entity named by secondName replaces the part's entity unless that entity has jet
    // dynamics. After that, a non-aircraft whose entity has a destroyed model swaps to that model.
    if (!part->secondName.empty() && mission) {
        HXEntity* wreck = mission->loadEntity(part->secondName);
        if (wreck && part->entity && !part->entity->jetDynamics) part->entity = wreck;
    }
    HXEntity* entity = part->entity;
    if (entity && entity->destroyed && !plane && !entity->jetDynamics) part->entity = entity->destroyed.get();
    // The target's targetedBy is cleared only when it still points at this actor.
    if (target && target->targetedBy == this) target->targetedBy = nullptr;
}

bool TKMissionActors::deactivate(uint8_t id)
{
    TKMissionActors* actor = findActor(id);
    if (!actor) return false;
    actor->active = 0;
    return true;
}

// Returns false when the radio is off or the profile has no message with that number. The text
// gets the radio name as a prefix, and a voice clip is attached only when the set for speechId
// holds a clip with the same number; the mission takes the message.
bool TKMissionActors::showMessage(uint8_t number)
{
    if (!radioOn || !profile || !mission) return false;
    const auto text = profile->radioMessages.find(number);
    if (text == profile->radioMessages.end()) return false;
    auto message = std::make_unique<RadioMessage>();
    message->text = profile->radioName + ": " + text->second;
    SoundBank* sounds = mission->soundBank;
    if (sounds && !sounds->voiceSets.empty()) {
        const auto set = sounds->voiceSets.find(static_cast<uint8_t>(profile->speechId));
        if (set != sounds->voiceSets.end() && set->second) {
            const auto clip = set->second->clips.find(number);
            if (clip != set->second->clips.end()) message->voice = clip->second;
        }
    }
    mission->addRadioMessage(std::move(message));
    return true;
}

// Compares this actor's area with those of the actors bearing that id, in mission order. A
// destroyed match answers false, an active one true wherever it is, and an inactive ground actor
// answers by its part's areaIndex. An inactive aircraft in another area lets the search go on to a
// later actor with the same id.
bool TKMissionActors::isInArea(uint8_t id)
{
    if (!mission) return false;
    const Vector3 own = currentPosition();
    const uint8_t areaId = mission->areaAt(own.x, own.z);
    for (TKMissionActors* actor : mission->actors) {
        if (actor->actorId != id) continue;
        if (actor->destroyed) return false;
        if (actor->active) return true;
        if (!actor->plane) return actor->part && areaId == actor->part->areaIndex;
        const Vector3 other = actor->currentPosition();
        if (mission->areaAt(other.x, other.z) == areaId) return true;
    }
    return false;
}

bool TKMissionActors::react(int command, TKMission* /*unused*/, TKMissionActors* player)
{
    if (!profile || command < 1 || static_cast<size_t>(command) > profile->options.size()) return false;
    const uint8_t code = profile->options[static_cast<size_t>(command) - 1];
    const uint8_t fullHitPoints = part && part->entity ? part->entity->hitPoints : 0;
    // An object without hit points reads as wrecked rather than dividing by 0.
    const float health = fullHitPoints ? static_cast<float>(hitPoints) / fullHitPoints * 100.0f : 0.0f;
    const auto obeysRoll = [this] { return randomSource().draw() % 16 < profile->attributes[kLoyalty]; };

    switch (code) {
    case kReactDamageReport:
        // Message 2 is shown above 75 percent, 3 above 50 and 4 above 25, else 5, so exactly 25
        // percent gives 5.
        showMessage(health > 75 ? 2 : health > 50 ? 3 : health > 25 ? 4 : 5);
        break;
    case kReactDefendHere: {
        const Vector3 here = currentPosition();
        const uint8_t areaId = mission ? mission->areaAt(here.x, here.z) : TKMission::kNoArea;
        // The area is fixed where the actor stands now; outside a mission it is
        // TKMission::kNoArea.
        pendingOrders = {scriptWord(kOrderDefendArea, areaId)};
        showMessage(1);
        break;
    }
    case kReactCancel:
        pendingOrders.clear();
        showMessage(1);
        break;
    case kReactAttackTarget: {
        if (!player || !player->target) break;
        // An actor already on a target order takes the new target only on a loyalty roll; any
        // other actor always takes it. Message 1 is shown when it obeys and 0 when it does not.
        const bool obeys = !isTargetOrder(order) || obeysRoll();
        if (obeys) pendingOrders = {scriptWord(kOrderDestroyTarget, player->target->actorId)};
        showMessage(obeys ? 1 : 0);
        break;
    }
    case kReactBreakOff: {
        // A roll is needed on a target order or above 75 percent health, but below 30 percent the
        // actor always obeys and is ordered to land.
        const bool asksRoll = isTargetOrder(order) || health > 75;
        bool obeys = !asksRoll || obeysRoll();
        if (health < 30) obeys = true;
        if (obeys) pendingOrders = {scriptWord(kOrderLand, 0)};
        showMessage(obeys ? 1 : 0);
        break;
    }
    case kReactCover:
        if (player) pendingOrders = {scriptWord(kOrderDefendTarget, player->actorId)};
        showMessage(1);
        break;
    case kReactRadioOff:
        radioOn = 0;
        break;
    case kReactRadioOn:
        radioOn = 1;
        showMessage(1);
        break;
    default:
        break;
    }
    return false;
}

// The first inactive, undestroyed actor with the id is taken, so repeated calls activate
// duplicates one after another.
bool TKMissionActors::activate(uint8_t id)
{
    if (!mission) return false;
    TKMissionActors* actor = nullptr;
    for (TKMissionActors* candidate : mission->actors) {
        if (candidate->actorId == id && !candidate->active && !candidate->destroyed) {
            actor = candidate;
            break;
        }
    }
    if (!actor || !actor->part) return false;
    actor->active = 1;

    MissionPart& placed = *actor->part;
    // An areaIndex of 255 marks an absolute placement. The stored position becomes an offset from
    // the player for absolute parts with mode 1 and for area parts with any nonzero mode. An area
    // part otherwise adds the position of the first spot in that area, else of the area itself.
    const bool absolute = placed.areaIndex == 255;
    if ((absolute && placed.positionMode == 1) || (!absolute && placed.positionMode != 0)) {
        if (mission->player) placed.position += mission->player->currentPosition();
    } else if (!absolute && mission->missionData) {
        const HXMission& data = *mission->missionData;
        const MissionSpot* spot = nullptr;
        for (const std::unique_ptr<MissionSpot>& candidate : data.spots) {
            if (candidate->areaIndex == placed.areaIndex) {
                spot = candidate.get();
                break;
            }
        }
        if (spot) placed.position += spot->position;
        else if (placed.areaIndex < data.areas.size()) placed.position += data.areas[placed.areaIndex]->position;
    }

    const float ground = mission->area ? mission->area->groundHeight(placed.position.x, placed.position.z) : 0.0f;
    // A position below the ground is lifted onto it. Above the ground, an aircraft starts with
    // body velocity z of -20 and its pilot cruises at the placed height.
    if (placed.position.y < ground) placed.position.y = ground;
    else if (actor->plane) {
        actor->plane->bodyVelocity.z = -20.0f;
        // The player's plane has no autopilot.
        if (actor->pilot) {
            actor->pilot->cruiseAltitude = static_cast<int32_t>(placed.position.y);
            actor->pilot->throttleThreshold = -20;
        }
    }
    if (TKPlane* plane = actor->plane) {
        // An aircraft at or below the ground height is set 10 above it and marked as on the
        // ground.
        if (ground >= placed.position.y) {
            placed.position.y = ground + 10.0f;
            plane->onGround = 1;
        } else {
            plane->onGround = 0;
        }
        plane->placeAt(placed.position);
    }
    // A ground actor not exactly at the ground height, below or above, ends 2 above it.
    if (!actor->plane && placed.position.y != ground) placed.position.y = ground + 2.0f;
    actor->waitTimer = 0.0f;
    actor->runProgram(actor->initProgram, 0);
    mission->fitRunway(placed);
    return true;
}

// When the controller's orders are locked, the order is refused but reported as in progress.
// kOrderFlyToArea is never taken. Only a new opcode or argument resets orderFinished, so
// re-issuing a finished order returns false.
bool TKMissionActors::setOrder(int opcode, uint8_t argument)
{
    if (ai && ai->orders().ordersLocked) {
        ai->onOrderChanged(false);
        return true;
    }
    if (opcode == kOrderFlyToArea) return false;
    if (opcode != order || argument != orderArg) orderFinished = 0;
    orderArg = argument;
    order = opcode;
    // For a target order the argument is looked up as an actor id unless the current target
    // already has it; with no live match, target stays as it was.
    if (isTargetOrder(opcode) && (!target || target->actorId != argument) && mission) {
        for (TKMissionActors* actor : mission->actors) {
            if (actor->actorId == argument && !actor->destroyed) {
                target = actor;
                break;
            }
        }
    }
    if (ai) ai->onOrderChanged(true);
    return orderFinished == 0;
}

uint32_t TKMissionActors::distanceToTarget(uint8_t id)
{
    const TKMissionActors* other = findActor(id);
    // An unknown id gives 0, the same as an actor less than 1000 apart.
    if (!other) return 0;
    return kilometres(currentPosition(), other->currentPosition());
}

uint32_t TKMissionActors::distanceToSpot(uint8_t spot)
{
    // The data only asks this of aircraft and of spots it has; anything else
    // is taken as no distance.
    if (!plane || !mission || !mission->missionData || spot >= mission->missionData->spots.size()) return 0;
    return kilometres(currentPosition(), mission->missionData->spots[spot]->position);
}
