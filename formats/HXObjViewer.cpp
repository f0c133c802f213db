#include "formats/HXObjViewer.h"

#include "data/AssetManager.h"
#include "data/ByteStream.h"
#include "data/IffSaxLexer.h"
#include "formats/HXEntity.h"
#include "formats/UpperCased.h"

#include <cstdio>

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
    return static_cast<float>(raw >> 8) + static_cast<float>(raw & 0xFF) / 255.0f;
}

void HXObjViewer::parse(const uint8_t* data, size_t size)
{
    IffSaxLexer lexer;
    lexer.parseMemory(data, size, {{"VIEW", [this](const uint8_t* body, size_t length) { parseView(body, length); }}});
}

void HXObjViewer::parseView(const uint8_t* data, size_t size)
{
    IffSaxLexer lexer;
    lexer.parseMemory(data, size, {{"OBJS", [this](const uint8_t* body, size_t length) { parseObjs(body, length); }}});
}

void HXObjViewer::parseObjs(const uint8_t* data, size_t size)
{
    // A partial record at the end is not an object, nor is a record made only
    // of the zeros padding a cut-short file up to the size it claims.
    size = IffSaxLexer::recordBytesFromFile(data, size, kRecordSize);
    for (size_t at = 0; data && at + kRecordSize <= size; at += kRecordSize) readRecord(data + at);
}

void HXObjViewer::readRecord(const uint8_t* record)
{
    ByteStream stream(record, kRecordSize);
    const std::string name = upperCased(stream.readString(kNameSize));
    const std::string path = assets->objectsFolder + name + ".IFF";
    const TreEntry* file = assets->getEntryByName(path);
    if (!file) {
        std::printf("Object reference '%s' not found in TRE.\n", path.c_str());
        return;
    }
    ObjViewEntry entry;
    entry.entity = std::make_unique<HXEntity>();
    entry.entity->parse(file->data, file->size, path);
    entry.label = stream.readString(kLabelSize);
    entry.distance = decodeDistance(stream.readUInt32());
    entry.fileName = name;
    entries.push_back(std::move(entry));
}
