// Arbitrary bytes as a gameflow file, then a walk over every record the way
// the gameflow screen, its scenes and map shots use them.
#include "formats/HXGameFlow.h"
#include "career/SaveBounds.h"

#include <cstddef>
#include <cstdint>

namespace {

// Volatile, so the reads stored into it are not optimised away.
volatile uint32_t sink;

// Reads every effect of a list. A null list means none and is skipped.
void touch(const EffectList* list)
{
    if (!list) return;
    if (list->empty()) __builtin_trap();  // a present list always has an effect
    for (const EFCT* e : *list) sink = e->opcode + e->value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HXGameFlow gameflow;
    gameflow.parse(data, size);
    // Walks effects and requirements the way the gameflow screen's scenes use them.
    for (const auto& [id, mission] : gameflow.missions) {
        touch(mission->effects);
        for (const GameFlowScene* scene : mission->scenes)
            for (const GameFlowSprite* sprite : scene->sprites) {
                touch(sprite->effects);
                touch(sprite->requirements);
            }
    }
    for (const auto& [id, map] : gameflow.maps) {
        if (map->speeds) sink = map->speeds->size();
        if (map->path)
            for (const GameFlowMapPoint* p : map->path->points) sink = p->x + p->y + static_cast<uint32_t>(p->label.size());
    }
    for (const std::vector<uint8_t>* list : gameflow.loadLists) sink = list->size();
    if (gameflow.missionList)
        for (const std::string& name : gameflow.missionList->missionFiles)
            if (name.size() > 8) __builtin_trap();
    for (const GameFlowWing* wing : gameflow.wings) sink = wing->pilots.size();
    for (const auto& [id, change] : gameflow.changes) {
        if (change->pilots)
            for (const GameFlowPilotChange* p : *change->pilots) sink = p->value;
        if (change->weapons)
            for (const GameFlowWeaponChange* w : *change->weapons) sink = static_cast<uint32_t>(w->count);
        // A cash change must fit a signed 24-bit value, from -8388608 to 8388607.
        if (change->cash && (change->cash->amount < -(1 << 23) || change->cash->amount >= (1 << 23))) __builtin_trap();
    }
    const SaveBounds bounds = SaveBounds::fromGameFlow(gameflow, 2);
    // The input size truncated to a byte picks the scene asked about; a 300-byte input asks for
    // 44.
    sink = bounds.hasScene(static_cast<uint8_t>(size), 0);
    return 0;
}
