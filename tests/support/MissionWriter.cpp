/*
 * Free functions encode each record struct into fixed-layout little-endian bytes, storing 24-bit
 * positions in 4-byte fields. MissionWriter adds one chunk or FORM per call to a single IffWriter
 * body, in call order. build() wraps that body in FORM MISN. Nothing enforces a chunk order, and a
 * setter called twice writes its chunk twice.
 */
#include "support/MissionWriter.h"

#include "support/ByteWriter.h"

namespace vftest {

namespace {

// A 24-bit value in a 4-byte field.
void int24Padded(ByteWriter& w, int32_t v, uint8_t pad = 0)
{
    // Writes the low 24 bits of v, then the pad, so -2 becomes FE FF FF pad. A value wider than 24
    // bits loses its top byte.
    w.u24le(static_cast<uint32_t>(v) & 0xFFFFFF).u8(pad);
}

void extraBytes(ByteWriter& w, const std::vector<uint8_t>& extra, size_t from, size_t count)
{
    // Copies extra[from .. from + count) and writes 0 past the end of `extra`, so any length
    // yields exactly `count` bytes: {7} with count 2 gives 07 00.
    for (size_t i = from; i < from + count; ++i) w.u8(i < extra.size() ? extra[i] : 0);
}

// A chunk body of records back to back, each as `encode` writes it.
template <class Record, class Encode>
std::vector<uint8_t> recordsOf(const std::vector<Record>& records, Encode encode)
{
    ByteWriter w;
    // Records are concatenated with no count or separator.
    for (const Record& r : records) w.bytes(encode(r));
    return w.take();
}

} // namespace

MissionPartRecord scriptedPart(uint16_t castWord, const std::string& objectName, std::array<uint16_t, 4> programs,
                               uint8_t areaIndex)
{
    MissionPartRecord part;
    part.castWord = castWord;
    part.objectName = objectName;
    part.programs = programs;
    part.areaIndex = areaIndex;
    return part;
}

MissionSceneRecord missionScene(int16_t areaIndex, std::array<uint16_t, 3> programs, std::vector<uint16_t> parts)
{
    MissionSceneRecord scene;
    scene.areaIndex = areaIndex;
    scene.programs = programs;
    scene.parts = std::move(parts);
    return scene;
}

std::vector<uint8_t> missionAreaRecord(const MissionAreaRecord& r)
{
    ByteWriter w;
    w.u8(static_cast<uint8_t>(r.kind)).fixed(r.name, 33);
    int24Padded(w, r.x, r.padByte);
    int24Padded(w, r.y, r.padByte);
    int24Padded(w, r.altitude, r.padByte);
    w.u16le(r.extent);
    // The common part is 1 + 33 + 12 + 2 = 48 bytes. 'C' adds 2 + 2 + 1 (53 in all), 'B' adds 10 +
    // 2 + 5 (65), and any other kind adds 1 (49).
    if (r.kind == 'C') {
        extraBytes(w, r.extra, 0, 2);
        w.u16le(r.secondExtent);
        extraBytes(w, r.extra, 2, 1);
    } else if (r.kind == 'B') {
        extraBytes(w, r.extra, 0, 10);
        w.u16le(r.secondExtent);
        extraBytes(w, r.extra, 10, 5);
    } else {
        extraBytes(w, r.extra, 0, 1);
    }
    return w.take();
}

std::vector<uint8_t> missionSpotRecord(const MissionSpotRecord& r)
{
    ByteWriter w;
    // The spot is 2 + 1 + 4 + 4 + 2 + 1 = 14 bytes.
    w.u16le(r.areaIndex).u8(r.byte1);
    int24Padded(w, r.x);
    int24Padded(w, r.y);
    w.i16le(r.altitude).u8(r.byte2);
    return w.take();
}

std::vector<uint8_t> missionCastRecord(const std::string& name)
{
    // The 8-byte name is followed by a 0xCC filler byte.
    return ByteWriter().fixed(name, 8).u8(0xCC).take();
}

std::vector<uint8_t> missionPartRecord(const MissionPartRecord& r)
{
    ByteWriter w;
    // The part is 2 + 24 + 4 + 8 + 5 + 11 + 8 = 62 bytes.
    w.u16le(r.castWord).fixed(r.objectName, 8).fixed(r.secondName, 8).fixed(r.loadoutName, 8);
    w.u8(r.areaIndex).u8(r.byte1).u16le(r.positionMode);
    int24Padded(w, r.x);
    int24Padded(w, r.y);
    w.i16le(r.altitude).u8(r.byte2).u16le(r.heading);
    w.bytes(r.parameters.data(), r.parameters.size());
    for (uint16_t p : r.programs) w.u16le(p);
    return w.take();
}

std::vector<uint8_t> missionSceneBody(const MissionSceneRecord& r)
{
    ByteWriter w;
    // The fixed part is 1 + 2 + 6 + 1 + 14 = 24 bytes. The part words follow with no count before
    // them.
    w.u8(r.sceneByte).i16le(r.areaIndex);
    for (uint16_t p : r.programs) w.u16le(p);
    w.u8(r.flag).bytes(r.bytes.data(), r.bytes.size());
    for (uint16_t p : r.parts) w.u16le(p);
    return w.take();
}

std::vector<uint8_t> missionScriptBytes(const MissionScriptPairs& pairs)
{
    ByteWriter w;
    for (const auto& [opcode, argument] : pairs) w.u8(opcode).u8(argument);
    // The closing pair is always written, so an empty `pairs` still gives a 2-byte script.
    w.u8(0).u8(0);
    return w.take();
}

MissionWriter& MissionWriter::version(uint16_t v)
{
    return chunk("VERS", ByteWriter().u16le(v).take());
}

MissionWriter& MissionWriter::info(const std::string& text)
{
    return chunk("INFO", ByteWriter().strz(text).take());
}

MissionWriter& MissionWriter::tune(uint8_t t)
{
    return chunk("TUNE", {t});
}

MissionWriter& MissionWriter::name(const std::string& bytes)
{
    // Unlike info(), this uses str and adds no NUL.
    return chunk("NAME", ByteWriter().str(bytes).take());
}

MissionWriter& MissionWriter::world(const std::string& fileName)
{
    // The WRLD form holds a single FILE chunk: the name and its NUL.
    body_.form("WRLD", IffWriter().chunk("FILE", ByteWriter().strz(fileName).take()));
    return *this;
}

MissionWriter& MissionWriter::areas(const std::vector<MissionAreaRecord>& records)
{
    return chunk("AREA", recordsOf(records, missionAreaRecord));
}

MissionWriter& MissionWriter::spots(const std::vector<MissionSpotRecord>& records)
{
    return chunk("SPOT", recordsOf(records, missionSpotRecord));
}

MissionWriter& MissionWriter::numbers(const std::vector<uint8_t>& bytes)
{
    return chunk("NUMS", bytes);
}

MissionWriter& MissionWriter::messages(const std::vector<std::string>& texts)
{
    ByteWriter w;
    for (const std::string& t : texts) w.strz(t);
    return chunk("MSGS", w.take());
}

MissionWriter& MissionWriter::flags(const std::vector<uint16_t>& values)
{
    ByteWriter w;
    // This filler word means values[0] lands at word 1, and so on.
    w.u16le(0xBEEF);  // word 0 is not a flag
    for (uint16_t v : values) w.u16le(v);
    return chunk("FLAG", w.take());
}

MissionWriter& MissionWriter::cast(const std::vector<std::string>& names)
{
    return chunk("CAST", recordsOf(names, missionCastRecord));
}

MissionWriter& MissionWriter::programs(const std::vector<MissionScriptPairs>& scripts)
{
    // Every script goes into one PROG chunk. Each script's own (0, 0) pair is the only thing
    // between scripts.
    return chunk("PROG", recordsOf(scripts, missionScriptBytes));
}

MissionWriter& MissionWriter::parts(const std::vector<MissionPartRecord>& records)
{
    return chunk("PART", recordsOf(records, missionPartRecord));
}

MissionWriter& MissionWriter::team(const std::vector<int16_t>& values)
{
    ByteWriter w;
    for (int16_t v : values) w.i16le(v);
    return chunk("TEAM", w.take());
}

MissionWriter& MissionWriter::scenes(const std::vector<MissionSceneRecord>& records)
{
    IffWriter play;
    // Each scene becomes its own SCNE chunk inside one PLAY form, and calling scenes() again adds
    // a second PLAY form.
    for (const MissionSceneRecord& r : records) play.chunk("SCNE", missionSceneBody(r));
    body_.form("PLAY", play);
    return *this;
}

MissionWriter& MissionWriter::chunk(const std::string& tag, const std::vector<uint8_t>& data)
{
    // Most setters go through this method, and a test can call it directly for tags that no setter
    // covers.
    body_.chunk(tag, data);
    return *this;
}

std::vector<uint8_t> MissionWriter::build() const
{
    // build() leaves body_ as it is, so it can be called more than once.
    return IffWriter().form("MISN", body_).take();
}

} // namespace vftest
