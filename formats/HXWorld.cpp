#include "formats/HXWorld.h"

#include "data/ByteStream.h"
#include "data/IffSaxLexer.h"
#include "formats/LayoutChunks.h"
#include "formats/RecordStream.h"

namespace {

// A TERA or STRT text: up to its NUL, at most the whole chunk.
std::string chunkText(const uint8_t* data, size_t size)
{
    ByteStream stream(data, data ? size : 0);
    return stream.readStringZ(stream.getSize());
}

// A parameter whose low byte is zero carries 8 fraction bits; any other is a
// plain integer.
float scaledParameter(int32_t value)
{
    return (value & 0xFF) == 0 ? static_cast<float>(value) / 256.0f : static_cast<float>(value);
}

// Where a camera record's parameter list ends: at the chunk's end, or, in a
// file cut short, after the last parameter that has a byte from the file. The
// zeros padding such a file up to the size it claims (up to 64 MB) are not
// parameters, and reading them as such would cost seconds.
size_t parameterEnd(const IffChunk& chunk)
{
    const size_t size = chunk.size;
    const size_t present = chunk.bytesFromFile();
    return present + 3 < size ? present + 3 : size;
}

} // namespace

void HXWorld::parse(const uint8_t* data, size_t size)
{
    const IffChunk chunk = IffChunk::whole(data, size);
    IffHandlerMap handlers;
    handlers["WRLD"] = [this](const IffChunk& c) { parseWorldForm(c); };
    IffSaxLexer().parseMemory(chunk, std::move(handlers));
}

void HXWorld::parseWorldForm(const IffChunk& chunk)
{
    IffHandlerMap handlers;
    // Known but of no use here: accepted quietly so they are not reported.
    for (const char* tag : {"INFO", "HORZ", "WTCH", "PALT", "SKYS", "GLNT", "SMOK", "LGHT"}) handlers[tag] = ignoreChunk;
    handlers["TERA"] = [this](const uint8_t* d, size_t n) { readArea(d, n); };
    handlers["CAMR"] = [this](const IffChunk& c) { parseCameraForm(c); };
    IffSaxLexer().parseMemory(chunk, std::move(handlers));
}

void HXWorld::parseCameraForm(const IffChunk& chunk)
{
    IffHandlerMap handlers;
    handlers["STRT"] = [this](const uint8_t* d, size_t n) { readStart(d, n); };
    const auto common = [this](bool longSkip, uint8_t kind) {
        return [this, longSkip, kind](const IffChunk& c) {
            RecordStream stream(c.data, c.size);
            readCameraRecord(stream, parameterEnd(c), longSkip, kind);
        };
    };
    handlers["CHAS"] = common(true, kCameraChase);
    handlers["VICT"] = common(false, kCameraVictim);
    handlers["ROTA"] = common(false, kCameraRotate);
    handlers["TARG"] = common(false, kCameraTarget);
    handlers["WEAP"] = common(false, kCameraWeapon);
    handlers["CKPT"] = [this](const IffChunk& c) { readCockpitCamera(c); };
    handlers["COMP"] = [this](const IffChunk& c) { readProgram(c); };
    IffSaxLexer().parseMemory(chunk, std::move(handlers));
}

void HXWorld::readArea(const uint8_t* data, size_t size)
{
    areaName = chunkText(data, size);
}

void HXWorld::readStart(const uint8_t* data, size_t size)
{
    startCamera = chunkText(data, size);
}

void HXWorld::readCameraRecord(RecordStream& stream, size_t length, bool longSkip, uint8_t kind)
{
    CameraRecord record;
    record.kind = kind;
    // The names are NUL-terminated, so every later field follows the byte
    // that ends the name; a name of eight characters has one byte more.
    record.name = stream.readStringZ(8);
    stream.skip(longSkip ? 14 : 2);
    record.subjectName = stream.readStringZ(8);
    record.valueA = stream.readFixed24_8();
    record.fov = stream.readFixed8_8();
    record.valueB = stream.readFixed24_8();
    for (uint16_t& v : record.values) v = stream.readUShort();
    const size_t end = length < stream.size() ? length : stream.size();
    while (stream.position() + 4 <= end) record.parameters.push_back(scaledParameter(stream.readInt32()));
    cameras.push_back(std::move(record));
}

void HXWorld::readCockpitCamera(const IffChunk& chunk)
{
    RecordStream stream(chunk.data, chunk.size);
    CameraRecord record;
    record.kind = kCameraCockpit;
    record.name = stream.readString(8);
    stream.skip(2);
    record.subjectName = stream.readString(8);
    record.extraName = stream.readString(8);
    record.valueA = stream.readFixed24_8();
    record.fov = stream.readFixed8_8();
    // Short cockpit records end after the field of view.
    if (stream.remaining() >= 4) record.valueB = stream.readFixed24_8();
    const size_t end = parameterEnd(chunk);
    while (stream.position() + 4 <= end) record.parameters.push_back(static_cast<float>(stream.readInt32()));
    cameras.push_back(std::move(record));
}

void HXWorld::readProgram(const IffChunk& chunk)
{
    programs.push_back(CompProgram::read(chunk));
}
