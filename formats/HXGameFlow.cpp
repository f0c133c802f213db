#include "formats/HXGameFlow.h"

#include "data/ByteStream.h"
#include "data/IffSaxLexer.h"

#include <algorithm>
#include <string>

namespace {

// INFO of a mission, scene, sprite, map, wing or change: the id, then a
// second header byte; a one-byte body gives the id alone.
void readInfo(const uint8_t* data, size_t size, uint8_t& id, uint8_t& second)
{
    if (size >= 1) id = data[0];
    if (size >= 2) second = data[1];
}

// Names in fixed-width entries, each up to its first NUL. A body shorter
// than one entry gives none; a partial last entry counts, its missing bytes
// reading as NUL.
void readNames(const uint8_t* data, size_t size, size_t width, std::vector<std::string>& names)
{
    size = IffSaxLexer::recordBytesFromFile(data, size, width);
    if (size < width) return;
    for (size_t start = 0; start < size; start += width) {
        const uint8_t* entry = data + start;
        const uint8_t* end = entry + std::min(width, size - start);
        names.emplace_back(entry, std::find(entry, end, 0));
    }
}

void walk(const uint8_t* data, size_t size, IffHandlerMap handlers)
{
    IffSaxLexer().parseMemory(data, size, std::move(handlers));
}

} // namespace

void HXGameFlow::parse(const uint8_t* data, size_t size)
{
    walk(data, size,
         {
             {"GAME", [this](const uint8_t* d, size_t n) { parseGame(d, n); }},
             {"WRLD", [this](const uint8_t* d, size_t n) { parseWorld(d, n); }},
             {"LOAD", [this](const uint8_t* d, size_t n) { parseLoad(d, n); }},
             {"MLST", [this](const uint8_t* d, size_t n) { parseMissionList(d, n); }},
             {"WNGS", [this](const uint8_t* d, size_t n) { parseWings(d, n); }},
             {"STAT", [this](const uint8_t* d, size_t n) { parseStat(d, n); }},
         });
}

void HXGameFlow::parseGame(const uint8_t* data, size_t size)
{
    walk(data, size, {{"MISS", [this](const uint8_t* d, size_t n) { parseMission(d, n); }}});
}

void HXGameFlow::parseMission(const uint8_t* data, size_t size)
{
    GameFlowMission* mission = store_.make<GameFlowMission>();
    walk(data, size,
         {
             {"INFO", [mission](const uint8_t* d, size_t n) { readInfo(d, n, mission->id, mission->secondInfoByte); }},
             {"EFCT", [this, mission](const uint8_t* d, size_t n) { parseEffectChunk(mission, d, n); }},
             {"SCEN", [this, mission](const uint8_t* d, size_t n) { parseScene(mission, d, n); }},
         });
    missions[mission->id] = mission;
}

void HXGameFlow::parseEffectChunk(GameFlowMission* mission, const uint8_t* data, size_t size)
{
    if (EffectList* list = parseEffects(data, size)) mission->effects = list;
}

EffectList* HXGameFlow::parseEffects(const uint8_t* data, size_t size)
{
    // Entries made only of the zeros that pad a cut-short file are not read:
    // a file of a few hundred bytes could otherwise claim millions of them.
    size = IffSaxLexer::recordBytesFromFile(data, size, 2);
    if (size < 2) return nullptr;
    const size_t count = size / 2;
    EFCT* effects = store_.makeBlock<EFCT>(count);
    EffectList* list = store_.make<EffectList>();
    list->reserve(count);
    for (size_t i = 0; i < count; ++i) {
        effects[i].opcode = data[2 * i];
        effects[i].value = data[2 * i + 1];
        list->push_back(&effects[i]);
    }
    return list;
}

void HXGameFlow::parseScene(GameFlowMission* mission, const uint8_t* data, size_t size)
{
    GameFlowScene* scene = store_.make<GameFlowScene>();
    walk(data, size,
         {
             {"INFO", [scene](const uint8_t* d, size_t n) { readInfo(d, n, scene->id, scene->secondInfoByte); }},
             {"SPRT", [this, scene](const uint8_t* d, size_t n) { parseSprite(scene, d, n); }},
         });
    mission->scenes.push_back(scene);
}

void HXGameFlow::parseSprite(GameFlowScene* scene, const uint8_t* data, size_t size)
{
    GameFlowSprite* sprite = store_.make<GameFlowSprite>();
    walk(data, size,
         {
             {"INFO", [sprite](const uint8_t* d, size_t n) { readInfo(d, n, sprite->id, sprite->secondInfoByte); }},
             {"EFCT",
              [this, sprite](const uint8_t* d, size_t n) {
                  if (EffectList* list = parseEffects(d, n)) sprite->effects = list;
              }},
             {"REQU",
              [this, sprite](const uint8_t* d, size_t n) {
                  if (EffectList* list = parseEffects(d, n)) sprite->requirements = list;
              }},
         });
    scene->sprites.push_back(sprite);
}

void HXGameFlow::parseWorld(const uint8_t* data, size_t size)
{
    walk(data, size, {{"MAPS", [this](const uint8_t* d, size_t n) { parseMap(d, n); }}});
}

void HXGameFlow::parseMap(const uint8_t* data, size_t size)
{
    GameFlowMap* map = store_.make<GameFlowMap>();
    walk(data, size,
         {
             {"INFO", [map](const uint8_t* d, size_t n) { readInfo(d, n, map->id, map->secondInfoByte); }},
             {"SPED",
              [this, map](const uint8_t* d, size_t n) {
                  n = IffSaxLexer::recordBytesFromFile(d, n, 1);
                  if (n > 0) map->speeds = byteList(d, n);
              }},
             {"DATA", [this, map](const uint8_t* d, size_t n) { parseMapPath(map, d, n); }},
         });
    maps[map->id] = map;
}

void HXGameFlow::parseMapPath(GameFlowMap* map, const uint8_t* data, size_t size)
{
    size = IffSaxLexer::recordBytesFromFile(data, size, 1);
    if (size == 0) return;
    GameFlowMapPath* path = store_.make<GameFlowMapPath>();
    path->bytes.assign(data, data + size);
    ByteStream stream(data, size);
    const uint8_t count = stream.readByte();
    // A count that promises more points than the body holds gives points of
    // zeros (the stream reports each short read); at most 255 of them.
    for (uint8_t i = 0; i < count; ++i) {
        GameFlowMapPoint* point = store_.make<GameFlowMapPoint>();
        point->x = stream.readUShort();
        point->y = stream.readUShort();
        point->label = stream.readStringZ(128);
        path->points.push_back(point);
    }
    map->path = path;
}

void HXGameFlow::parseLoad(const uint8_t* data, size_t size)
{
    walk(data, size, {{"LOAD", [this](const uint8_t* d, size_t n) {
                           n = IffSaxLexer::recordBytesFromFile(d, n, 1);
                           if (n > 0) loadLists.push_back(byteList(d, n));
                       }}});
}

void HXGameFlow::parseMissionList(const uint8_t* data, size_t size)
{
    GameFlowMissionList* list = store_.make<GameFlowMissionList>();
    walk(data, size,
         {
             {"DATA", [list](const uint8_t* d, size_t n) { readNames(d, n, 8, list->missionFiles); }},
             {"PRTL", [list](const uint8_t* d, size_t n) { readNames(d, n, 9, list->prtlNames); }},
         });
    missionList = list;
}

void HXGameFlow::parseWings(const uint8_t* data, size_t size)
{
    walk(data, size, {{"WING", [this](const uint8_t* d, size_t n) { parseWing(d, n); }}});
}

void HXGameFlow::parseWing(const uint8_t* data, size_t size)
{
    GameFlowWing* wing = store_.make<GameFlowWing>();
    walk(data, size,
         {
             {"INFO", [wing](const uint8_t* d, size_t n) { readInfo(d, n, wing->id, wing->secondInfoByte); }},
             {"PILT", [wing](const uint8_t* d, size_t n) { wing->pilots.assign(d, d + IffSaxLexer::recordBytesFromFile(d, n, 1)); }},
         });
    wings.push_back(wing);
}

void HXGameFlow::parseStat(const uint8_t* data, size_t size)
{
    walk(data, size, {{"CHNG", [this](const uint8_t* d, size_t n) { parseChange(d, n); }}});
}

void HXGameFlow::parseChange(const uint8_t* data, size_t size)
{
    if (size == 0) return;
    GameFlowChange* change = store_.make<GameFlowChange>();
    walk(data, size,
         {
             {"INFO", [change](const uint8_t* d, size_t n) { readInfo(d, n, change->id, change->secondInfoByte); }},
             {"PILT", [this, change](const uint8_t* d, size_t n) { parsePilotChanges(change, d, n); }},
             {"CASH",
              [this, change](const uint8_t* d, size_t n) {
                  if (GameFlowAmountChange* amount = parseAmountChange(d, n)) change->cash = amount;
              }},
             {"OVER",
              [this, change](const uint8_t* d, size_t n) {
                  if (GameFlowAmountChange* amount = parseAmountChange(d, n)) change->overhead = amount;
              }},
             {"WEAP", [this, change](const uint8_t* d, size_t n) { parseWeaponChanges(change, d, n); }},
         });
    changes[change->id] = change;
}

void HXGameFlow::parsePilotChanges(GameFlowChange* change, const uint8_t* data, size_t size)
{
    size = IffSaxLexer::recordBytesFromFile(data, size, 5);
    if (size < 5) return;
    const size_t count = size / 5;
    GameFlowPilotChange* entries = store_.makeBlock<GameFlowPilotChange>(count);
    auto* list = store_.make<std::vector<GameFlowPilotChange*>>();
    list->reserve(count);
    ByteStream stream(data, size);
    for (size_t i = 0; i < count; ++i) {
        GameFlowPilotChange* entry = &entries[i];
        entry->operation = stream.readByte();
        entry->pilotId = stream.readByte();
        entry->tallyKind = stream.readByte();
        entry->value = stream.readByte();
        stream.readByte();
        list->push_back(entry);
    }
    change->pilots = list;
}

void HXGameFlow::parseWeaponChanges(GameFlowChange* change, const uint8_t* data, size_t size)
{
    size = IffSaxLexer::recordBytesFromFile(data, size, 4);
    if (size < 4) return;
    const size_t count = size / 4;
    GameFlowWeaponChange* entries = store_.makeBlock<GameFlowWeaponChange>(count);
    auto* list = store_.make<std::vector<GameFlowWeaponChange*>>();
    list->reserve(count);
    ByteStream stream(data, size);
    for (size_t i = 0; i < count; ++i) {
        GameFlowWeaponChange* entry = &entries[i];
        entry->operation = stream.readByte();
        entry->weaponIndex = stream.readByte();
        entry->count = stream.readShort();
        list->push_back(entry);
    }
    change->weapons = list;
}

GameFlowAmountChange* HXGameFlow::parseAmountChange(const uint8_t* data, size_t size)
{
    if (size < 4) return nullptr;
    GameFlowAmountChange* change = store_.make<GameFlowAmountChange>();
    ByteStream stream(data, size);
    change->operation = stream.readByte();
    change->amount = stream.readInt24();
    return change;
}

std::vector<uint8_t>* HXGameFlow::byteList(const uint8_t* data, size_t size)
{
    return store_.make<std::vector<uint8_t>>(data, data + size);
}
