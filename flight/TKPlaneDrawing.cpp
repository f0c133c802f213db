// The drawing side of an aircraft: its model with gear, afterburner and
// stores, the objects it has released, and the smoke trail of its wreck.
#include "flight/TKPlane.h"

#include "data/AngleHelpers.h"
#include "flight/TKSimulatedObject.h"
#include "formats/MissionPart.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "render/SceneRenderer.h"
#include "render/SmokeTextureSet.h"

#include <algorithm>
#include <array>

namespace {

// Stores a hardpoint shows at most.
constexpr int32_t kStoresShown = 6;
// Hardpoint kinds: the gun is not drawn; wing tips stack their stores.
constexpr int32_t kGunStation = 0;
constexpr int32_t kWingTipStation = 4;
// Model units per metre of a hardpoint's offset.
constexpr float kModelScale = 250.0f;
// Trail points nearest the wreck that are not drawn.
constexpr int kHiddenSmokePoints = 5;
// Puffs change frame about this many times a second.
constexpr int32_t kSmokeFrameRate = 12;
constexpr float kSmokeSize = 10.0f;

} // namespace

void TKPlane::simulateWeaponsInFlight()
{
    for (const std::unique_ptr<TKSimulatedObject>& object : weaponsInFlight) object->simulate(ticksPerSecond);
    TKMission* owner = actor ? actor->mission : nullptr;
    std::erase_if(weaponsInFlight, [owner](const std::unique_ptr<TKSimulatedObject>& object) {
        if (object->active) return false;
        TKMission* told = owner ? owner : object->mission;
        if (told) told->forgetSimulatedObject(object.get());
        return true;
    });
}

size_t TKPlane::smokeTrailLimit() const
{
    return (smokeTextures ? smokeTextures->shapeSetTextures.size() : 0) + 10;
}

void TKPlane::recordSmokeTrail()
{
    const size_t limit = smokeTrailLimit();
    smokeTrail.insert(smokeTrail.begin(), position);
    if (smokeFrames.size() < limit) smokeFrames.insert(smokeFrames.begin(), 0);
    if (smokeTrail.size() > limit) {
        smokeTrail.pop_back();
        if (smokeFrames.size() > limit) smokeFrames.pop_back();
    }
    // The wreck on the ground: its smoke rises.
    if (crashed)
        for (Vector3& point : smokeTrail) point.y += 1.0f;
}

std::vector<AttachedModel> TKPlane::storeModels(const std::vector<std::unique_ptr<LoadedHardpoint>>& stations)
{
    std::vector<AttachedModel> models;
    for (const auto& station : stations) {
        if (!station || station->kind == kGunStation) continue;
        const float m = station->kind == kWingTipStation ? 0.0f : 0.5f;
        const std::array<Vector3, kStoresShown> pattern = {
            Vector3{0.0f, -2.0f * m, 0.0f}, Vector3{m, -m, 0.0f},         Vector3{-m, -m, 0.0f},
            Vector3{0.0f, -2.0f * m, -2.0f * m}, Vector3{m, -m, -2.0f * m}, Vector3{-m, -m, -2.0f * m},
        };
        const Vector3& o = station->offset;
        const int32_t shown = std::min(station->rounds, kStoresShown);
        for (int32_t i = 0; i < shown; ++i) {
            const Vector3& p = pattern[static_cast<size_t>(i)];
            models.push_back({station->weapon, o.z / kModelScale + p.z,
                              (o.y - 0.5f * static_cast<float>(i)) / kModelScale + p.y, p.x - o.x / kModelScale});
        }
    }
    return models;
}

int TKPlane::smokeStage(int slot)
{
    const int stage = slot - kHiddenSmokePoints;
    if (stage < 6) return stage;
    return slot % 2 == 0 ? 6 : 5;
}

int TKPlane::smokeSetOfStage(int stage)
{
    static constexpr std::array<int, 7> kSets = {0, 1, 3, 2, 4, 2, 4};
    return kSets[static_cast<size_t>(std::clamp(stage, 0, 6))];
}

void TKPlane::render()
{
    if (!missionPart || !renderer) return;
    const Vector3 angles{degToRad(yaw / 10.0f + 90.0f), degToRad(pitch / 10.0f), degToRad(-roll / 10.0f)};
    renderer->drawAircraft(missionPart->entity, position, angles, gearStage, throttle, storeModels(hardpoints));
    if (missionPart->alive)
        renderWeaponsInFlight();
    else
        renderDamageSmoke();
}

void TKPlane::renderWeaponsInFlight()
{
    for (const std::unique_ptr<TKSimulatedObject>& object : weaponsInFlight) object->render();
}

void TKPlane::renderDamageSmoke()
{
    const int32_t period = std::max(1, ticksPerSecond / kSmokeFrameRate);
    ++renderFrameCount;
    if (!smokeTextures || !renderer) return;
    const auto& sets = smokeTextures->shapeSetTextures;
    const int n = static_cast<int>(smokeTrail.size());
    const float fadeSpan = static_cast<float>(n - kHiddenSmokePoints);
    // c picks the stage and the frame slot; a point whose smoke type the set
    // lacks is passed over without using up a slot. The walk is over the
    // points, so it always ends.
    int c = 0;
    for (const Vector3& point : smokeTrail) {
        if (c < kHiddenSmokePoints) {
            ++c;
            continue;
        }
        const auto set = static_cast<size_t>(smokeSetOfStage(smokeStage(c)));
        if (set >= sets.size()) continue;
        const std::vector<GlTexture*>& frames = sets[set];
        if (!frames.empty() && static_cast<size_t>(c) < smokeFrames.size()) {
            int32_t& frame = smokeFrames[static_cast<size_t>(c)];
            if (renderFrameCount % period == 0) frame = (frame + 1) % static_cast<int32_t>(frames.size());
            if (frame >= 0 && static_cast<size_t>(frame) < frames.size() && frames[static_cast<size_t>(frame)])
                renderer->drawBillboard(point, frames[static_cast<size_t>(frame)], kSmokeSize,
                                        static_cast<float>(n - c) / fadeSpan);
        }
        ++c;
    }
}
