/*
 * Builds the gameflow records by walking the IFF tree one level at a time: parse sends each
 * top-level tag to its own method, and each method walks its children with a small tag-to-handler
 * table. A record is made in store_ before its children are walked, so the handlers can fill it
 * through a captured pointer. It is linked to its parent or to a reader container only after the
 * walk. Fixed-width bodies are sized by recordBytesFromFile with the entry width, and only whole
 * entries are decoded.
 */
#include "formats/HXGameFlow.h"

#include "data/ByteStream.h"
#include "data/IffSaxLexer.h"
#include "formats/LayoutChunks.h"

#include <algorithm>
#include <string>

namespace {

// INFO of a mission, scene, sprite, map, wing or change: the id, then a
// second header byte; a one-byte body gives the id alone.
void readInfo(const uint8_t* data, size_t size, uint8_t& id, uint8_t& second)
{
    // Each byte is read only when present, so a one-byte body leaves the second field as it was.
    if (size >= 1) id = data[0];
    if (size >= 2) second = data[1];
}

// Names in fixed-width entries, each up to its first NUL. A body shorter
// than one entry gives none; a partial last entry counts, its missing bytes
// reading as NUL.
void readNames(const IffChunk& chunk, size_t width, std::vector<std::string>& names)
{
    const uint8_t* const data = chunk.data;
    const size_t size = chunk.recordBytesFromFile(width);
    if (size < width) return;
    // The loop steps one width at a time through size. Example: width 8 and size 20 give names at
    // offsets 0, 8 and 16, and the third is read from its 4 bytes only.
    for (size_t start = 0; start < size; start += width) {
        const uint8_t* entry = data + start;
        const uint8_t* end = entry + std::min(width, size - start);
        // std::find returns end when the entry has no NUL, so a name filling the whole width is
        // kept whole.
        names.emplace_back(entry, std::find(entry, end, 0));
    }
}

} // namespace

void HXGameFlow::parse(const uint8_t* data, size_t size)
{
    const IffChunk chunk = IffChunk::whole(data, size);
    walkForm(chunk,
         {
             {"GAME", [this](const IffChunk& c) { parseGame(c); }},
             {"WRLD", [this](const IffChunk& c) { parseWorld(c); }},
             {"LOAD", [this](const IffChunk& c) { parseLoad(c); }},
             {"MLST", [this](const IffChunk& c) { parseMissionList(c); }},
             {"WNGS", [this](const IffChunk& c) { parseWings(c); }},
             {"STAT", [this](const IffChunk& c) { parseStat(c); }},
         });
}

void HXGameFlow::parseGame(const IffChunk& chunk)
{
    walkForm(chunk, {{"MISS", [this](const IffChunk& c) { parseMission(c); }}});
}

void HXGameFlow::parseMission(const IffChunk& chunk)
{
    // Made before the walk so INFO, EFCT and SCEN can fill it; a mission with none of them is
    // still stored.
    GameFlowMission* mission = store_.make<GameFlowMission>();
    walkForm(chunk,
         {
             {"INFO", [mission](const uint8_t* d, size_t n) { readInfo(d, n, mission->id, mission->secondInfoByte); }},
             {"EFCT", [this, mission](const IffChunk& c) { parseEffectChunk(mission, c); }},
             {"SCEN", [this, mission](const IffChunk& c) { parseScene(mission, c); }},
         });
    // Keyed after the walk because the id is known only once INFO has been read, wherever INFO
    // sits among the children. A repeated id replaces the map entry, and the earlier record is not
    // freed here.
    missions[mission->id] = mission;
}

void HXGameFlow::parseEffectChunk(GameFlowMission* mission, const IffChunk& chunk)
{
    // A body too short for one pair returns null and keeps any list an earlier EFCT set.
    if (EffectList* list = parseEffects(chunk)) mission->effects = list;
}

EffectList* HXGameFlow::parseEffects(const IffChunk& chunk)
{
    // Entries made only of the zeros that pad a cut-short file are not read:
    // a file of a few hundred bytes could otherwise claim millions of them.
    const uint8_t* const data = chunk.data;
    const size_t size = chunk.recordBytesFromFile(2);
    if (size < 2) return nullptr;
    const size_t count = size / 2;
    // The records share one block and the list points into it, so each entry needs no allocation
    // of its own. With a size of 7, count is 3 and the seventh byte is not read.
    EFCT* effects = store_.makeBlock<EFCT>(count);
    EffectList* list = store_.make<EffectList>();
    list->reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // Each pair is the opcode at the even byte, then its value.
        effects[i].opcode = data[2 * i];
        effects[i].value = data[2 * i + 1];
        list->push_back(&effects[i]);
    }
    return list;
}

void HXGameFlow::parseScene(GameFlowMission* mission, const IffChunk& chunk)
{
    GameFlowScene* scene = store_.make<GameFlowScene>();
    walkForm(chunk,
         {
             {"INFO", [scene](const uint8_t* d, size_t n) { readInfo(d, n, scene->id, scene->secondInfoByte); }},
             {"SPRT", [this, scene](const IffChunk& c) { parseSprite(scene, c); }},
         });
    // Scenes are appended in file order, with no check on their ids.
    mission->scenes.push_back(scene);
}

void HXGameFlow::parseSprite(GameFlowScene* scene, const IffChunk& chunk)
{
    GameFlowSprite* sprite = store_.make<GameFlowSprite>();
    walkForm(chunk,
         {
             {"INFO", [sprite](const uint8_t* d, size_t n) { readInfo(d, n, sprite->id, sprite->secondInfoByte); }},
             {"EFCT",
              [this, sprite](const IffChunk& c) {
                  // EFCT and REQU share the byte-pair layout. A later chunk with the same tag
                  // replaces the list, unless it is too short.
                  if (EffectList* list = parseEffects(c)) sprite->effects = list;
              }},
             {"REQU",
              [this, sprite](const IffChunk& c) {
                  if (EffectList* list = parseEffects(c)) sprite->requirements = list;
              }},
         });
    scene->sprites.push_back(sprite);
}

void HXGameFlow::parseWorld(const IffChunk& chunk)
{
    walkForm(chunk, {{"MAPS", [this](const IffChunk& c) { parseMap(c); }}});
}

void HXGameFlow::parseMap(const IffChunk& chunk)
{
    GameFlowMap* map = store_.make<GameFlowMap>();
    walkForm(chunk,
         {
             {"INFO", [map](const uint8_t* d, size_t n) { readInfo(d, n, map->id, map->secondInfoByte); }},
             {"SPED",
              [this, map](const IffChunk& c) {
                  const uint8_t* const d = c.data;
                  const size_t n = c.recordBytesFromFile(1);
                  // An empty body leaves speeds as it was; otherwise the whole body becomes a new
                  // byte list.
                  if (n > 0) map->speeds = byteList(d, n);
              }},
             {"DATA", [this, map](const IffChunk& c) { parseMapPath(map, c); }},
         });
    // Keyed after the walk for the same reason as missions.
    maps[map->id] = map;
}

void HXGameFlow::parseMapPath(GameFlowMap* map, const IffChunk& chunk)
{
    const uint8_t* const data = chunk.data;
    const size_t size = chunk.recordBytesFromFile(1);
    // An empty body leaves map->path unchanged.
    if (size == 0) return;
    GameFlowMapPath* path = store_.make<GameFlowMapPath>();
    // The raw body is kept beside the decoded points.
    path->bytes.assign(data, data + size);
    ByteStream stream(data, size);
    // The first byte counts the points. Each point is then two unsigned shorts and a NUL-ended
    // label.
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
    // Set only after every point is read, replacing any earlier path.
    map->path = path;
}

void HXGameFlow::parseLoad(const IffChunk& chunk)
{
    walkForm(chunk, {{"LOAD", [this](const IffChunk& c) {
                           const uint8_t* const d = c.data;
                           const size_t n = c.recordBytesFromFile(1);
                           // Each non-empty inner LOAD adds one list. Empty ones add nothing, so
                           // positions in loadLists count only non-empty chunks.
                           if (n > 0) loadLists.push_back(byteList(d, n));
                       }}});
}

void HXGameFlow::parseMissionList(const IffChunk& chunk)
{
    GameFlowMissionList* list = store_.make<GameFlowMissionList>();
    walkForm(chunk,
         {
             {"DATA", [list](const IffChunk& c) { readNames(c, 8, list->missionFiles); }},
             {"PRTL", [list](const IffChunk& c) { readNames(c, 9, list->prtlNames); }},
         });
    // Every MLST makes a new list, even one with no children, and that list replaces any earlier
    // one.
    missionList = list;
}

void HXGameFlow::parseWings(const IffChunk& chunk)
{
    walkForm(chunk, {{"WING", [this](const IffChunk& c) { parseWing(c); }}});
}

void HXGameFlow::parseWing(const IffChunk& chunk)
{
    GameFlowWing* wing = store_.make<GameFlowWing>();
    walkForm(chunk,
         {
             {"INFO", [wing](const uint8_t* d, size_t n) { readInfo(d, n, wing->id, wing->secondInfoByte); }},
             {"PILT", [wing](const IffChunk& c) { wing->pilots.assign(c.data, c.data + c.recordBytesFromFile(1)); }},
         });
    // Wings are kept in file order and not keyed, so a repeated id keeps both wings.
    wings.push_back(wing);
}

void HXGameFlow::parseStat(const IffChunk& chunk)
{
    walkForm(chunk, {{"CHNG", [this](const IffChunk& c) { parseChange(c); }}});
}

void HXGameFlow::parseChange(const IffChunk& chunk)
{
    // An empty CHNG makes no record, unlike the other forms read here.
    if (chunk.size == 0) return;
    GameFlowChange* change = store_.make<GameFlowChange>();
    walkForm(chunk,
         {
             {"INFO", [change](const uint8_t* d, size_t n) { readInfo(d, n, change->id, change->secondInfoByte); }},
             {"PILT", [this, change](const IffChunk& c) { parsePilotChanges(change, c); }},
             {"CASH",
              [this, change](const uint8_t* d, size_t n) {
                  // A CASH or OVER body under 4 bytes keeps any earlier amount.
                  if (GameFlowAmountChange* amount = parseAmountChange(d, n)) change->cash = amount;
              }},
             {"OVER",
              [this, change](const uint8_t* d, size_t n) {
                  if (GameFlowAmountChange* amount = parseAmountChange(d, n)) change->overhead = amount;
              }},
             {"WEAP", [this, change](const IffChunk& c) { parseWeaponChanges(change, c); }},
         });
    // Keyed after the walk, as with missions.
    changes[change->id] = change;
}

void HXGameFlow::parsePilotChanges(GameFlowChange* change, const IffChunk& chunk)
{
    const uint8_t* const data = chunk.data;
    // Each entry is 5 bytes. With a size of 12, count is 2 and the last two bytes are not read.
    const size_t size = chunk.recordBytesFromFile(5);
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
        // The fifth byte is read and dropped so that the next entry starts on its boundary.
        stream.readByte();
        list->push_back(entry);
    }
    // Reached only when at least one entry was read; it replaces any earlier list.
    change->pilots = list;
}

void HXGameFlow::parseWeaponChanges(GameFlowChange* change, const IffChunk& chunk)
{
    const uint8_t* const data = chunk.data;
    // Each entry is 4 bytes: an operation, a weapon index and a signed 16-bit count. With a size
    // of 9, count is 2.
    const size_t size = chunk.recordBytesFromFile(4);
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
    // The operation byte and the 3-byte amount need 4 bytes; any bytes past them are ignored.
    if (size < 4) return nullptr;
    GameFlowAmountChange* change = store_.make<GameFlowAmountChange>();
    ByteStream stream(data, size);
    change->operation = stream.readByte();
    change->amount = stream.readInt24();
    return change;
}

std::vector<uint8_t>* HXGameFlow::byteList(const uint8_t* data, size_t size)
{
    // Made in store_, so the pointer stays valid as long as the reader does.
    return store_.make<std::vector<uint8_t>>(data, data + size);
}
