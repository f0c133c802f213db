/*
 * Builds the object viewer's list by walking FORM VIEW down to its OBJS chunk and reading each
 * whole 33-byte record there. A record gives its name, which is upper-cased and looked up as an
 * .IFF in the asset manager's objects folder. When the file exists, it is parsed into a new entity
 * and stored, together with the record's label and decoded distance, as an entry appended to
 * entries.
 */
#include "formats/HXObjViewer.h"

#include "data/AssetManager.h"
#include "data/ByteStream.h"
#include "data/IffSaxLexer.h"
#include "formats/HXEntity.h"
#include "formats/UpperCased.h"

#include <cstdio>

// These members are defaulted here, where HXEntity is a complete type, so that the header can hold
// a unique_ptr to a type it only declares.
ObjViewEntry::ObjViewEntry() = default;
ObjViewEntry::ObjViewEntry(ObjViewEntry&&) noexcept = default;
ObjViewEntry& ObjViewEntry::operator=(ObjViewEntry&&) noexcept = default;
ObjViewEntry::~ObjViewEntry() = default;

HXObjViewer::HXObjViewer()
    : assets(AssetManager::instance())
{
}

HXObjViewer::~HXObjViewer() = default;

float HXObjViewer::decodeDistance(uint32_t raw)
{
    // For example, raw 0x00010280 gives 0x0102 = 258 from the upper bits and 0x80 = 128 from the
    // low byte, which is 128/255 ≈ 0.502, so the distance is about 258.502.
    return static_cast<float>(raw >> 8) + static_cast<float>(raw & 0xFF) / 255.0f;
}

void HXObjViewer::parse(const uint8_t* data, size_t size)
{
    const IffChunk chunk = IffChunk::whole(data, size);
    IffSaxLexer lexer;
    lexer.parseMemory(chunk, {{"VIEW", [this](const IffChunk& c) { parseView(c); }}});
}

void HXObjViewer::parseView(const IffChunk& chunk)
{
    IffSaxLexer lexer;
    lexer.parseMemory(chunk, {{"OBJS", [this](const IffChunk& body) { parseObjs(body); }}});
}

void HXObjViewer::parseObjs(const IffChunk& chunk)
{
    const uint8_t* const data = chunk.data;
    // A partial record at the end is not an object, nor is a record made only
    // of the zeros padding a cut-short file up to the size it claims.
    const size_t size = chunk.recordBytesFromFile(kRecordSize);
    for (size_t at = 0; data && at + kRecordSize <= size; at += kRecordSize) readRecord(data + at);
}

void HXObjViewer::readRecord(const uint8_t* record)
{
    ByteStream stream(record, kRecordSize);
    const std::string name = upperCased(stream.readString(kNameSize));
    const std::string path = assets->objectsFolder + name + ".IFF";
    const TreEntry* file = assets->getEntryByName(path);
    // When the object file is missing, no entry is added, and the label and distance of that
    // record are never read.
    if (!file) {
        std::printf("Object reference '%s' not found in TRE.\n", path.c_str());
        return;
    }
    ObjViewEntry entry;
    entry.entity = std::make_unique<HXEntity>();
    entry.entity->parse(file->data, file->size, path);
    // The reads must keep record order: a 9-byte name, then a 20-byte label, then a 4-byte
    // distance, 33 bytes in all.
    entry.label = stream.readString(kLabelSize);
    entry.distance = decodeDistance(stream.readUInt32());
    entry.fileName = name;
    entries.push_back(std::move(entry));
}
