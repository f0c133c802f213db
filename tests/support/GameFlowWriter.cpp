/*
 * Turns a GameFlowSpec into the bytes of a gameflow file built from nested IFF forms. `write` puts
 * each top-level group (GAME, WRLD, LOAD, MLST, WNGS, STAT) into the file in that fixed order, and
 * only when the spec gives it content. The per-item builders (`mission`, `scene`, `sprite`, `map`,
 * `change`) return IffWriter forms for their caller to nest. The small helpers (`info`, `pairs`,
 * `mapPoints`, `names`, `amount`) build bare chunk bodies with ByteWriter. An empty list or an
 * absent optional part writes no chunk at all.
 */
#include "support/GameFlowWriter.h"

#include "support/ByteWriter.h"

namespace vftest {

// The body is just two bytes, id then second: id 3 with second 0 gives {3, 0}.
std::vector<uint8_t> GameFlowWriter::info(uint8_t id, uint8_t second)
{
    return {id, second};
}

std::vector<uint8_t> GameFlowWriter::pairs(const GameFlowSpec::Pairs& pairs)
{
    ByteWriter w;
    // Each pair takes two bytes and there is no count prefix, so the body length gives the count:
    // three pairs make 6 bytes.
    for (const auto& [first, second] : pairs) w.u8(first).u8(second);
    return w.take();
}

std::vector<uint8_t> GameFlowWriter::mapPoints(const std::vector<GameFlowSpec::Point>& points)
{
    ByteWriter w;
    // Unlike `pairs`, this body starts with the point count in one byte. Each point then follows
    // as x and y in little-endian 16 bits, then its label through `strz`.
    w.u8(static_cast<uint32_t>(points.size()));
    for (const GameFlowSpec::Point& p : points) w.u16le(p.x).u16le(p.y).strz(p.label);
    return w.take();
}

std::vector<uint8_t> GameFlowWriter::names(const std::vector<std::string>& names, size_t width)
{
    ByteWriter w;
    // `write` passes width 8 for the DATA mission files and width 9 for the PRTL names, so every
    // entry takes the same space.
    for (const std::string& name : names) w.fixed(name, width);
    return w.take();
}

std::vector<uint8_t> GameFlowWriter::amount(const GameFlowSpec::Amount& amount)
{
    // The cast keeps a negative `thousands` as its two's-complement bits, which `u24le` then
    // writes as the signed 24-bit value the spec describes.
    return ByteWriter().u8(amount.operation).u24le(static_cast<uint32_t>(amount.thousands)).take();
}

IffWriter GameFlowWriter::sprite(const GameFlowSpec::Sprite& sprite)
{
    IffWriter w;
    // INFO always comes first; EFCT and then REQU follow only when their lists are non-empty.
    w.chunk("INFO", info(sprite.id, sprite.second));
    if (!sprite.effects.empty()) w.chunk("EFCT", pairs(sprite.effects));
    if (!sprite.requirements.empty()) w.chunk("REQU", pairs(sprite.requirements));
    return w;
}

IffWriter GameFlowWriter::scene(const GameFlowSpec::Scene& scene)
{
    IffWriter w;
    w.chunk("INFO", info(scene.id, scene.second));
    // Each sprite becomes its own SPRT form after the scene's INFO, in spec order.
    for (const GameFlowSpec::Sprite& s : scene.sprites) w.form("SPRT", sprite(s));
    return w;
}

IffWriter GameFlowWriter::mission(const GameFlowSpec::Mission& mission)
{
    IffWriter w;
    w.chunk("INFO", info(mission.id, mission.second));
    if (!mission.effects.empty()) w.chunk("EFCT", pairs(mission.effects));
    for (const GameFlowSpec::Scene& s : mission.scenes) w.form("SCEN", scene(s));
    return w;
}

IffWriter GameFlowWriter::map(const GameFlowSpec::Map& map)
{
    IffWriter w;
    w.chunk("INFO", info(map.id, map.second));
    // The speed bytes are copied into SPED as given.
    if (!map.speeds.empty()) w.chunk("SPED", map.speeds);
    // An absent list writes no DATA chunk, but a present empty list still writes DATA holding a
    // zero count.
    if (map.points) w.chunk("DATA", mapPoints(*map.points));
    return w;
}

IffWriter GameFlowWriter::change(const GameFlowSpec::Change& change)
{
    IffWriter w;
    w.chunk("INFO", info(change.id, change.second));
    if (!change.pilots.empty()) {
        ByteWriter b;
        // Each pilot change is a 5-byte record ending in a zero byte, so two changes make a
        // 10-byte PILT body.
        for (const GameFlowSpec::PilotChange& p : change.pilots) b.u8(p.operation).u8(p.pilotId).u8(p.tallyKind).u8(p.value).u8(0);
        w.chunk("PILT", b.take());
    }
    if (change.cash) w.chunk("CASH", amount(*change.cash));
    if (change.overhead) w.chunk("OVER", amount(*change.overhead));
    if (!change.weapons.empty()) {
        ByteWriter b;
        // Each weapon record is 4 bytes: operation, index, then the count as a signed
        // little-endian 16-bit value.
        for (const GameFlowSpec::WeaponChange& c : change.weapons) b.u8(c.operation).u8(c.weaponIndex).i16le(c.count);
        w.chunk("WEAP", b.take());
    }
    return w;
}

std::vector<uint8_t> GameFlowWriter::write(const GameFlowSpec& spec)
{
    IffWriter file;
    if (!spec.missions.empty()) {
        IffWriter game;
        for (const GameFlowSpec::Mission& m : spec.missions) game.form("MISS", mission(m));
        file.form("GAME", game);
    }
    if (!spec.maps.empty()) {
        IffWriter world;
        for (const GameFlowSpec::Map& m : spec.maps) world.form("MAPS", map(m));
        file.form("WRLD", world);
    }
    if (!spec.loadLists.empty()) {
        IffWriter load;
        for (const std::vector<uint8_t>& list : spec.loadLists) load.chunk("LOAD", list);
        file.form("LOAD", load);
    }
    // MLST is written when either list has entries, and it holds only the chunks whose lists are
    // non-empty.
    if (!spec.missionFiles.empty() || !spec.prtlNames.empty()) {
        IffWriter list;
        if (!spec.missionFiles.empty()) list.chunk("DATA", names(spec.missionFiles, 8));
        if (!spec.prtlNames.empty()) list.chunk("PRTL", names(spec.prtlNames, 9));
        file.form("MLST", list);
    }
    if (!spec.wings.empty()) {
        IffWriter wings;
        for (const GameFlowSpec::Wing& wing : spec.wings)
            wings.form("WING", IffWriter().chunk("INFO", info(wing.id, wing.second)).chunk("PILT", wing.pilots));
        file.form("WNGS", wings);
    }
    if (!spec.changes.empty()) {
        IffWriter stat;
        for (const GameFlowSpec::Change& c : spec.changes) stat.form("CHNG", change(c));
        file.form("STAT", stat);
    }
    return file.take();
}

} // namespace vftest
