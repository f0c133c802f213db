/*
 * Keeps alive every byte that the shapes of a layout file point into. keep copies chunk bytes into
 * zero-filled blocks. withPak parses an archive over such a copy and lets the caller read shapes
 * from it; it then takes over the blocks the archive exploded its entries into, so they outlive
 * the archive. fillSet and fillFont are withPak with a set reader or a font reader.
 */
#include "formats/ShapeStore.h"

#include "data/LZBuffer.h"
#include "data/PakArchive.h"
#include "data/RLEShape.h"
#include "data/ShapeFont.h"
#include "data/ShapeSet.h"
#include "platform/ZeroedPages.h"

#include <cstring>

namespace {

// "LZ" and four bytes that are not read precede the LZW stream.
constexpr size_t kShapePackedHeader = 6;
// The decoded block holds an 8-byte header before the shape.
constexpr size_t kUnpackedShapeOffset = 8;

} // namespace

ShapeStore::ShapeStore() = default;
ShapeStore::~ShapeStore() = default;
ShapeStore::ShapeStore(ShapeStore&&) noexcept = default;
ShapeStore& ShapeStore::operator=(ShapeStore&&) noexcept = default;

// Each call makes a new block, even for bytes kept before; the block has chunk.size bytes, of
// which only bytesFromFile are copied and the rest stay zero.
const uint8_t* ShapeStore::keep(const IffChunk& chunk)
{
    if (!chunk.data || chunk.size == 0) return nullptr;
    ZeroedPages::Block copy = ZeroedPages::zeroed(chunk.size);
    std::memcpy(copy.get(), chunk.data, chunk.bytesFromFile());
    const uint8_t* kept = copy.get();
    blocks_.emplace_back(std::move(copy));
    return kept;
}

RLEShape* ShapeStore::own(std::unique_ptr<RLEShape> shape)
{
    shapes_.push_back(std::move(shape));
    return shapes_.back().get();
}

// use runs before releaseEntries, so shapes it builds may point into exploded entries that the
// store holds once the archive is gone.
void ShapeStore::withPak(const char* name, const IffChunk& chunk, const std::function<void(const PakArchive&)>& use)
{
    const uint8_t* copy = keep(chunk);
    PakArchive pak;
    pak.parse(name, copy, copy ? chunk.size : 0);
    use(pak);
    for (auto& block : pak.releaseEntries()) blocks_.emplace_back(std::move(block));
}

void ShapeStore::fillSet(ShapeSet& set, const char* name, const IffChunk& chunk, bool afterHeader)
{
    withPak(name, chunk, [&](const PakArchive& pak) {
        if (afterHeader) {
            set.initFromPakAfterHeader(pak);
        } else {
            set.initFromPak(pak);
        }
    });
}

void ShapeStore::fillFont(ShapeFont& font, const char* name, const IffChunk& chunk)
{
    withPak(name, chunk, [&](const PakArchive& pak) { font.initFromPak(pak); });
}

// For a chunk of 20 bytes and an offset of 8, the shape gets a kept copy of bytes 8 to 19, length
// 12.
void ShapeStore::initShape(RLEShape& shape, const IffChunk& chunk, size_t offset)
{
    if (!chunk.data || chunk.size <= offset) {
        shape.init(nullptr, 0);
        return;
    }
    const size_t length = chunk.size - offset;
    shape.init(keep(chunk.part(offset, length)), length);
}

void ShapeStore::initPackedShape(RLEShape& shape, const IffChunk& chunk, size_t plainOffset)
{
    if (!startsWithLz(chunk.data, chunk.size)) {
        initShape(shape, chunk, plainOffset);
        return;
    }
    // The decoded block is the LZW cache's, all of it real bytes.
    size_t unpackedSize = 0;
    // A null result comes with size 0, so initShape below leaves the shape empty; a decoded block
    // of 8 bytes or fewer does the same.
    const uint8_t* unpacked = unpackLzChunk(chunk.data, chunk.size, unpackedSize);
    initShape(shape, IffChunk::whole(unpacked, unpackedSize), kUnpackedShapeOffset);
}

bool startsWithLz(const uint8_t* data, size_t size)
{
    return data && size >= 2 && data[0] == 'L' && data[1] == 'Z';
}

const uint8_t* unpackLzChunk(const uint8_t* data, size_t size, size_t& unpackedSize)
{
    unpackedSize = 0;
    if (!startsWithLz(data, size)) {
        unpackedSize = data ? size : 0;
        return data;
    }
    // A size of 6 is the prefix alone, with no stream to decode.
    if (size <= kShapePackedHeader) return nullptr;
    size_t decoded = 0;
    const uint8_t* block = LZBuffer::DecodeLZW(data + kShapePackedHeader, size - kShapePackedHeader, decoded);
    // On failure the size stays at the 0 set at the top.
    if (block) unpackedSize = decoded;
    return block;
}
