#include "mission/TKMissionActorsPlayer.h"

#include "formats/HXMission.h"
#include "formats/MissionPart.h"
#include "mission/TKMission.h"

#include <memory>

bool TKMissionActorsPlayer::showMessage(uint8_t number)
{
    if (!mission || !mission->missionData) return true;
    std::vector<std::string>& messages = mission->missionData->messages;
    if (number >= messages.size()) return true;
    std::string& text = messages[number];
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (NavEntry* entry = currentObjective()) entry->message = &text;
    return true;
}

const char* TKMissionActorsPlayer::objectiveLabel(int opcode)
{
    switch (opcode) {
    case kOrderTakeOff: return kTakeOffLabel;
    case kOrderLand: return kLandingLabel;
    case kOrderFlyToSpot: return kWayPointLabel;
    case kOrderFlyToArea: return kWayAreaLabel;
    default: return nullptr;
    }
}

NavEntry* TKMissionActorsPlayer::findObjective(uint8_t index, const char* label) const
{
    if (!label || !mission || !mission->missionData || index >= mission->missionData->spots.size()) return nullptr;
    const MissionSpot* spot = mission->missionData->spots[index].get();
    for (const std::unique_ptr<NavEntry>& entry : mission->navEntries)
        if (entry && entry->spot == spot && entry->label == label) return entry.get();
    return nullptr;
}

NavEntry* TKMissionActorsPlayer::currentObjective() const
{
    if (!mission || mission->navEntries.empty()) return nullptr;
    if (NavEntry* entry = findObjective(orderArg, objectiveLabel(order))) return entry;
    return mission->navEntries.back().get();
}

bool TKMissionActorsPlayer::addNavEntry(uint8_t index, const char* label)
{
    if (!mission || !mission->missionData || index >= mission->missionData->spots.size()) return false;
    // An objective the list holds already is not listed again: the scripts
    // give their orders again every frame, and one that goes back and forth
    // between two would otherwise grow the list by a frame's worth each time.
    if (findObjective(index, label)) return true;
    auto entry = std::make_unique<NavEntry>();
    entry->spot = mission->missionData->spots[index].get();
    entry->label = label;
    mission->navEntries.push_back(std::move(entry));
    return true;
}

bool TKMissionActorsPlayer::setOrder(int opcode, uint8_t argument)
{
    // A spot the mission does not have gives no objective, and the order
    // stays in progress, for every order that names one.
    const char* label = objectiveLabel(opcode);
    if (label) orderFinished = addNavEntry(argument, label) ? 1 : 0;
    order = opcode;
    orderArg = argument;
    return orderFinished == 0;
}

void TKMissionActorsPlayer::takeHit(TKSimulatedObject* object, TKMissionActors* shooter)
{
    if (!part || !part->alive) return;
    const uint16_t damage = weaponDamage(object);
    damageSystems(damage);
    hitPoints -= damage;
    if (hitPoints > 0) return;
    die(object, shooter);
}
