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
    if (!mission->navEntries.empty()) mission->navEntries.back()->message = &text;
    return true;
}

bool TKMissionActorsPlayer::addNavEntry(uint8_t index, const char* label)
{
    if (!mission || !mission->missionData || index >= mission->missionData->spots.size()) return false;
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
    const char* label = nullptr;
    switch (opcode) {
    case kOrderTakeOff: label = kTakeOffLabel; break;
    case kOrderLand: label = kLandingLabel; break;
    case kOrderFlyToSpot: label = kWayPointLabel; break;
    case kOrderFlyToArea: label = kWayAreaLabel; break;
    default: break;
    }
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
