#include "formats/HXMission.h"

#include "data/ByteStream.h"
#include "data/IffSaxLexer.h"
#include "formats/LayoutChunks.h"
#include "formats/RecordStream.h"
#include "formats/UpperCased.h"

#include <cstdio>

namespace {

constexpr size_t kSpotSize = 14;
constexpr size_t kCastSize = 9;
constexpr size_t kPartSize = 62;
constexpr size_t kAreaNameSize = 33;

// An 8-byte name field: its non-NUL bytes, upper-cased.
std::string nameField(RecordStream& stream)
{
    return upperCased(stream.readString(8));
}

// Files store x, y and altitude; the world uses (x, altitude, -y).
Vector3 worldPosition(int32_t x, int32_t y, int32_t altitude)
{
    return {static_cast<float>(x), static_cast<float>(altitude), -static_cast<float>(y)};
}

} // namespace

HXMission::HXMission()
{
    std::printf("CREATE MISSION\n");
}

void HXMission::parse(const uint8_t* data, size_t size)
{
    const IffChunk chunk = IffChunk::whole(data, size);
    IffHandlerMap handlers;
    handlers["MISN"] = [this](const IffChunk& c) { parseMissionForm(c); };
    IffSaxLexer().parseMemory(chunk, std::move(handlers));
}

void HXMission::parseMissionForm(const IffChunk& chunk)
{
    IffHandlerMap handlers;
    handlers["VERS"] = [this](const uint8_t* d, size_t n) { readVersion(d, n); };
    handlers["INFO"] = [this](const IffChunk& c) { readInfo(c); };
    handlers["TUNE"] = [this](const uint8_t* d, size_t n) { readTune(d, n); };
    handlers["NAME"] = [this](const IffChunk& c) { readName(c); };
    handlers["WRLD"] = [this](const IffChunk& c) { parseWorldForm(c); };
    handlers["AREA"] = [this](const IffChunk& c) { readAreas(c.data, c.recordBytesFromFile(1)); };
    handlers["SPOT"] = [this](const IffChunk& c) { readSpots(c.data, c.recordBytesFromFile(kSpotSize)); };
    handlers["NUMS"] = [this](const IffChunk& c) { readNumbers(c.data, c.recordBytesFromFile(1)); };
    handlers["MSGS"] = [this](const IffChunk& c) { readMessages(c.data, c.recordBytesFromFile(1)); };
    handlers["FLAG"] = [this](const IffChunk& c) { readFlags(c.data, c.recordBytesFromFile(2)); };
    handlers["CAST"] = [this](const IffChunk& c) { readCast(c.data, c.recordBytesFromFile(kCastSize)); };
    handlers["PROG"] = [this](const IffChunk& c) { parseProg(c.data, c.recordBytesFromFile(2)); };
    handlers["PART"] = [this](const IffChunk& c) { readParts(c.data, c.recordBytesFromFile(kPartSize)); };
    handlers["TEAM"] = [this](const IffChunk& c) { readTeam(c.data, c.recordBytesFromFile(2)); };
    handlers["PLAY"] = [this](const IffChunk& c) { parsePlayForm(c); };
    handlers["LOAD"] = ignoreChunk;
    handlers["CACH"] = ignoreChunk;
    IffSaxLexer().parseMemory(chunk, std::move(handlers));
}

void HXMission::parseWorldForm(const IffChunk& chunk)
{
    IffHandlerMap handlers;
    handlers["FILE"] = [this](const uint8_t* d, size_t n) { readWorldFile(d, n); };
    IffSaxLexer().parseMemory(chunk, std::move(handlers));
}

void HXMission::parsePlayForm(const IffChunk& chunk)
{
    IffHandlerMap handlers;
    handlers["SCNE"] = [this](const IffChunk& c) { readScene(c); };
    IffSaxLexer().parseMemory(chunk, std::move(handlers));
}

void HXMission::readVersion(const uint8_t* data, size_t size)
{
    ByteStream stream(data, size);
    version = stream.readUShort();
}

void HXMission::readInfo(const IffChunk& chunk)
{
    const uint8_t* const data = chunk.data;
    if (!data || chunk.size == 0) return;
    infoText.clear();
    // The zeros padding a cut-short file add nothing to the text; they are
    // not walked.
    const size_t size = chunk.bytesFromFile();
    for (size_t i = 0; i < size; ++i)
        if (data[i] != 0) infoText.push_back(static_cast<char>(data[i]));
}

void HXMission::readTune(const uint8_t* data, size_t size)
{
    ByteStream stream(data, size);
    tune = stream.readByte();
}

void HXMission::readName(const IffChunk& chunk)
{
    // Every byte, NULs included, as the game keeps it; not the zeros padding
    // a cut-short file up to the size it claims.
    if (chunk.data) name.append(reinterpret_cast<const char*>(chunk.data), chunk.bytesFromFile());
    name = upperCased(std::move(name));
}

void HXMission::readWorldFile(const uint8_t* data, size_t size)
{
    RecordStream stream(data, size);
    worldFile = stream.readText();
}

void HXMission::readAreas(const uint8_t* data, size_t size)
{
    RecordStream stream(data, size);
    int id = 0;
    while (!stream.atEnd()) {
        const uint8_t kind = stream.readByte();
        ++id;
        if (kind != 'S' && kind != 'C' && kind != 'B') {
            // No resynchronisation: the next record is read from the byte
            // after the one skipped here.
            stream.readByte();
            std::printf("ERROR IN PARSING AREA\n");
            continue;
        }
        auto area = std::make_unique<MissionAreaDef>();
        area->id = id;
        area->kind = static_cast<char>(kind);
        area->name = upperCased(stream.readTextField(kAreaNameSize));
        const int32_t x = stream.readInt24Padded();
        const int32_t y = stream.readInt24Padded();
        const int32_t altitude = stream.readInt24Padded();
        area->position = worldPosition(x, y, altitude);
        area->extent = stream.readUShort();
        const auto extras = [&stream, &area](int count) {
            for (int k = 0; k < count; ++k) area->extraBytes.push_back(stream.readByte());
        };
        if (kind == 'S') {
            extras(1);
            area->secondExtent = area->extent;
        } else if (kind == 'C') {
            extras(2);
            area->secondExtent = stream.readUShort();
            extras(1);
        } else {
            extras(10);
            area->secondExtent = stream.readUShort();
            extras(5);
        }
        areas.push_back(std::move(area));
    }
}

void HXMission::readSpots(const uint8_t* data, size_t size)
{
    RecordStream stream(data, size);
    const size_t count = size / kSpotSize;
    for (size_t i = 0; i < count; ++i) {
        auto spot = std::make_unique<MissionSpot>();
        spot->index = static_cast<int>(i);
        spot->areaIndex = stream.readUShort();
        spot->spotByte1 = stream.readByte();
        const int32_t x = stream.readInt24Padded();
        const int32_t y = stream.readInt24Padded();
        const int16_t altitude = stream.readShort();
        spot->position = worldPosition(x, y, altitude);
        spot->spotByte2 = stream.readByte();
        spots.push_back(std::move(spot));
    }
}

void HXMission::readNumbers(const uint8_t* data, size_t size)
{
    if (data) numbers.insert(numbers.end(), data, data + size);
}

void HXMission::readMessages(const uint8_t* data, size_t size)
{
    // A text ends at its NUL or at the chunk's end, and keeps at most 511
    // characters. Empty texts are kept: texts are addressed by position.
    RecordStream stream(data, size);
    while (!stream.atEnd()) messages.push_back(stream.readText(kMaxMessageLength));
}

void HXMission::readFlags(const uint8_t* data, size_t size)
{
    if (size == 0) {
        flags.assign(kDefaultFlagCount, 0);
        return;
    }
    // The file's word 0 is not a flag: flag 0 is always 0, and flag n is the
    // low byte of word n. (It is not a 0 put in front of the file's words.)
    flags.push_back(0);
    for (size_t at = 2; at + 2 <= size; at += 2) flags.push_back(static_cast<int16_t>(data[at]));
}

void HXMission::readCast(const uint8_t* data, size_t size)
{
    RecordStream stream(data, size);
    const size_t count = size / kCastSize;
    for (size_t i = 0; i < count; ++i) {
        auto member = std::make_unique<MissionCast>();
        member->name = nameField(stream);
        stream.skip(1);
        cast.push_back(std::move(member));
    }
}

void HXMission::parseProg(const uint8_t* data, size_t size)
{
    auto current = std::make_unique<MissionScript>();
    // Pairs only: the lone last byte of an odd chunk has no argument and is ignored.
    for (size_t at = 0; at + 2 <= size; at += 2) {
        const uint8_t opcode = data[at];
        const uint8_t argument = data[at + 1];
        if (opcode == 0 && argument == 0) {
            scripts.push_back(std::move(current));
            current = std::make_unique<MissionScript>();
        } else {
            current->words.push_back({opcode, argument});
        }
    }
    // A script that no (0, 0) pair closed is dropped.
}

void HXMission::readParts(const uint8_t* data, size_t size)
{
    RecordStream stream(data, size);
    const size_t count = size / kPartSize;
    for (size_t i = 0; i < count; ++i) {
        auto part = std::make_unique<MissionPart>();
        part->castIndex = static_cast<uint8_t>(stream.readUShort() & 0xFF);
        part->objectName = nameField(stream);
        part->secondName = nameField(stream);
        part->loadoutName = nameField(stream);
        part->areaIndex = stream.readByte();
        part->partByte1 = stream.readByte();
        part->positionMode = stream.readUShort();
        const int32_t x = stream.readInt24Padded();
        const int32_t y = stream.readInt24Padded();
        const int16_t altitude = stream.readShort();
        part->position = worldPosition(x, y, altitude);
        part->partByte2 = stream.readByte();
        part->heading = stream.readUShort();
        for (int k = 0; k < 11; ++k) part->parameters.push_back(stream.readByte());
        for (int k = 0; k < 4; ++k) {
            const uint8_t program = static_cast<uint8_t>(stream.readUShort() & 0xFF);
            part->programWords.push_back(program);
            part->programs[static_cast<size_t>(k)] = program;
        }
        parts.push_back(std::move(part));
    }
}

void HXMission::readTeam(const uint8_t* data, size_t size)
{
    // An odd last value lacks its second byte and is 0 (the stream reports it).
    ByteStream stream(data, size);
    const size_t count = (size + 1) / 2;
    for (size_t i = 0; i < count; ++i) team.push_back(stream.readShort());
}

void HXMission::readScene(const IffChunk& chunk)
{
    RecordStream stream(chunk.data, chunk.size);
    auto scene = std::make_unique<MissionSceneDef>();
    scene->sceneByte = stream.readByte();
    scene->areaIndex = stream.readShort();
    for (int k = 0; k < 3; ++k) scene->programWords.push_back(stream.readUShort());
    scene->activationProgram = static_cast<int16_t>(scene->programWords[0]);
    scene->updateProgramB = static_cast<int16_t>(scene->programWords[1]);
    scene->updateProgramA = static_cast<int16_t>(scene->programWords[2]);
    // Byte 9 is a flag of the scene's own, not its activation state: every
    // scene starts not activated, whatever this byte holds.
    scene->sceneFlag = stream.readByte() != 0;
    for (int k = 0; k < 14; ++k) scene->sceneBytes.push_back(stream.readByte());
    // Part positions are 16-bit; only their low byte counts. In a file cut
    // short the list ends with the last one that has a byte from the file.
    const size_t listEnd = chunk.bytesFromFile();
    while (!stream.atEnd() && stream.position() < listEnd) {
        scene->partList.push_back(stream.readByte());
        stream.skip(1);
    }
    scenes.push_back(std::move(scene));
}
