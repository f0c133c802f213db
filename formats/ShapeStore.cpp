#include "formats/ShapeStore.h"

#include "data/IffSaxLexer.h"
#include "data/LZBuffer.h"
#include "data/PakArchive.h"
#include "data/RLEShape.h"
#include "data/ShapeFont.h"
#include "data/ShapeSet.h"
#include "platform/ZeroedPages.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// "LZ" and four bytes that are not read precede the LZW stream.
constexpr size_t kShapePackedHeader = 6;
// The decoded block holds an 8-byte header before the shape.
constexpr size_t kUnpackedShapeOffset = 8;
// Kept copies from this size up are taken from the system's pages.
constexpr size_t kPagedBlock = size_t{64} << 10;

} // namespace

ShapeStore::ShapeStore() = default;
ShapeStore::~ShapeStore() = default;
ShapeStore::ShapeStore(ShapeStore&&) noexcept = default;
ShapeStore& ShapeStore::operator=(ShapeStore&&) noexcept = default;

void ShapeStore::ReleaseKept::operator()(uint8_t* p) const
{
    if (length >= kPagedBlock)
        ZeroedPages::release(p, length);
    else
        std::free(p);
}

const uint8_t* ShapeStore::keep(const uint8_t* data, size_t size)
{
    if (!data || size == 0) return nullptr;
    void* block = size >= kPagedBlock ? ZeroedPages::allocate(size) : std::calloc(size, 1);
    if (!block) throw std::bad_alloc();
    std::unique_ptr<uint8_t[], ReleaseKept> copy(static_cast<uint8_t*>(block), ReleaseKept{size});
    std::memcpy(copy.get(), data, IffSaxLexer::bytesFromFile(data, size));
    kept_.push_back(std::move(copy));
    return kept_.back().get();
}

RLEShape* ShapeStore::own(std::unique_ptr<RLEShape> shape)
{
    shapes_.push_back(std::move(shape));
    return shapes_.back().get();
}

void ShapeStore::withPak(const char* name, const uint8_t* data, size_t size,
                         const std::function<void(const PakArchive&)>& use)
{
    const uint8_t* copy = keep(data, size);
    PakArchive pak;
    pak.parse(name, copy, copy ? size : 0);
    use(pak);
    for (auto& block : pak.releaseEntries()) buffers_.push_back(std::move(block));
}

void ShapeStore::fillSet(ShapeSet& set, const char* name, const uint8_t* data, size_t size, bool afterHeader)
{
    withPak(name, data, size, [&](const PakArchive& pak) {
        if (afterHeader) {
            set.initFromPakAfterHeader(pak);
        } else {
            set.initFromPak(pak);
        }
    });
}

void ShapeStore::fillFont(ShapeFont& font, const char* name, const uint8_t* data, size_t size)
{
    withPak(name, data, size, [&](const PakArchive& pak) { font.initFromPak(pak); });
}

void ShapeStore::initShape(RLEShape& shape, const uint8_t* data, size_t size, size_t offset)
{
    if (!data || size <= offset) {
        shape.init(nullptr, 0);
        return;
    }
    const size_t length = size - offset;
    shape.init(keep(data + offset, length), length);
}

void ShapeStore::initPackedShape(RLEShape& shape, const uint8_t* data, size_t size, size_t plainOffset)
{
    if (!startsWithLz(data, size)) {
        initShape(shape, data, size, plainOffset);
        return;
    }
    size_t unpackedSize = 0;
    const uint8_t* unpacked = unpackLzChunk(data, size, unpackedSize);
    initShape(shape, unpacked, unpackedSize, kUnpackedShapeOffset);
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
    if (size <= kShapePackedHeader) return nullptr;
    size_t decoded = 0;
    const uint8_t* block = LZBuffer::DecodeLZW(data + kShapePackedHeader, size - kShapePackedHeader, decoded);
    if (block) unpackedSize = decoded;
    return block;
}
