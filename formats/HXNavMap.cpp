#include "formats/HXNavMap.h"

#include "data/ByteStream.h"
#include "data/IffSaxLexer.h"
#include "data/LZBuffer.h"
#include "formats/LayoutChunks.h"

#include <cstring>

namespace {

// "LZ" and four bytes that are not read precede an LZW stream.
constexpr size_t kPackedHeader = 6;
// Unpacked map images and plain overlays hold an 8-byte header before the shape.
constexpr size_t kShapeOffset = 8;
// An overlay that begins "wild" has a 16-byte header.
constexpr size_t kWildShapeOffset = 16;

} // namespace

HXNavMap::HXNavMap() : maps(8)
{
    maps.max_load_factor(1.0f);
}

RLEShape* HXNavMap::findMap(const std::string& name) const
{
    const auto it = maps.find(name);
    return it == maps.end() ? nullptr : it->second.get();
}

void HXNavMap::parse(const uint8_t* data, size_t size)
{
    const IffChunk chunk = IffChunk::whole(data, size);
    walkForm(chunk, {{"NMAP", [this](const IffChunk& c) { parseNmapForm(c); }}});
}

void HXNavMap::parseNmapForm(const IffChunk& chunk)
{
    walkForm(chunk,
                              {
                                  {"MAPS", [this](const IffChunk& c) { parseMaps(c); }},
                                  {"FONT", [this](const IffChunk& c) { parseFont(c); }},
                                  {"TEXT", ignoreChunk},
                                  {"SHAP", [this](const IffChunk& c) { parseShap(c); }},
                              });
}

void HXNavMap::parseMaps(const IffChunk& chunk)
{
    if (!chunk.data) return;
    size_t c = 0;
    // An entry is taken only when its header and all its bytes lie in the
    // chunk, and it begins in the bytes the file holds: in a file cut short
    // the zeros padding the chunk would read as millions of empty entries.
    const size_t held = chunk.bytesFromFile();
    while (c < held && chunk.size - c >= kEntryHeader) {
        ByteStream header(chunk.data + c, kEntryHeader);
        const std::string name = header.readString(8);
        const uint32_t s = header.readUInt32();
        if (s > chunk.size - c - kEntryHeader) break;
        const uint8_t* entry = chunk.data + c + kEntryHeader;
        if (startsWithLz(entry, s)) {
            size_t unpackedSize = 0;
            const uint8_t* unpacked =
                s > kPackedHeader ? LZBuffer::DecodeLZW(entry + kPackedHeader, s - kPackedHeader, unpackedSize)
                                  : nullptr;
            // The shape points into the decoded block, which the LZW cache keeps.
            if (unpacked && unpackedSize > kShapeOffset) {
                auto shape = std::make_unique<RLEShape>();
                shape->init(unpacked + kShapeOffset, unpackedSize - kShapeOffset);
                maps[name] = std::move(shape);
            }
            c += kEntryHeader + s;
        } else {
            // Entries stored without packing have no settled layout: they give
            // no image, and the next entry is looked for where the game looks,
            // 8 + s bytes after the entry's start.
            c += 8 + s;
        }
    }
}

void HXNavMap::parseFont(const IffChunk& chunk)
{
    auto next = std::make_unique<ShapeFont>();
    store_.fillFont(*next, "nav_font", chunk);
    ownedFont_ = std::move(next);
    font = ownedFont_.get();
}

void HXNavMap::parseShap(const IffChunk& chunk)
{
    size_t payloadSize = 0;
    const uint8_t* payload = unpackLzChunk(chunk.data, chunk.size, payloadSize);
    if (!payload) return;
    const bool wild = payloadSize >= 4 && std::memcmp(payload, "wild", 4) == 0;
    const size_t offset = wild ? kWildShapeOffset : kShapeOffset;
    // A payload too short for its header gives no overlay.
    if (payloadSize <= offset) return;
    auto shape = std::make_unique<RLEShape>();
    // An unpacked block is all real bytes; a chunk stored plain is what the
    // file holds of it.
    store_.initShape(*shape, payload == chunk.data ? chunk : IffChunk::whole(payload, payloadSize), offset);
    overlayShape = std::move(shape);
}
