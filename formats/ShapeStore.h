#pragma once
#include "data/IffChunk.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class PakArchive;
class RLEShape;
class ShapeFont;
class ShapeSet;

// What the shapes of a layout file need kept alive: the copies of chunk bytes
// they point into, the blocks that imploded PAK entries were exploded into,
// and the shapes made one by one (shape sets and shape fonts own the shapes
// they read themselves). A record that owns a store owns everything its
// shapes reach; LZW results stay with the process-wide cache.
class ShapeStore {
public:
    ShapeStore();
    ~ShapeStore();
    ShapeStore(const ShapeStore&) = delete;
    ShapeStore& operator=(const ShapeStore&) = delete;
    ShapeStore(ShapeStore&&) noexcept;
    ShapeStore& operator=(ShapeStore&&) noexcept;

    // A copy of the bytes kept as long as the store; null for no bytes. Only
    // the bytes the file holds are copied: the zeros that pad a chunk of a
    // file cut short stay untouched zero pages.
    const uint8_t* keep(const IffChunk& chunk);

    // Keeps a shape made on its own (one that no set or font reads).
    RLEShape* own(std::unique_ptr<RLEShape> shape);

    // Opens a PAK archive under `name` over a kept copy of the bytes and hands
    // it to `use`; afterwards keeps the blocks its entries were exploded into
    // and frees the archive.
    void withPak(const char* name, const IffChunk& chunk, const std::function<void(const PakArchive&)>& use);

    // Fills the set from a PAK archive over the bytes, one shape per entry
    // (initFromPak), or, with `afterHeader`, from each entry's bytes after its
    // first 8, keeping only shapes that expand. The set is appended to.
    void fillSet(ShapeSet& set, const char* name, const IffChunk& chunk, bool afterHeader = false);
    // Appends one glyph per entry of a PAK archive over the bytes.
    void fillFont(ShapeFont& font, const char* name, const IffChunk& chunk);

    // Builds the shape over a kept copy of the bytes from `offset` to the end.
    // Bytes that end at or before `offset` leave the shape empty: it then has
    // no data and draws nothing.
    void initShape(RLEShape& shape, const IffChunk& chunk, size_t offset);
    // A shape chunk that may be packed: when it begins with "LZ", its bytes from
    // offset 6 are an LZW stream whose result holds the shape 8 bytes in;
    // otherwise the shape starts `plainOffset` bytes into the chunk. A packed
    // chunk too short to hold a stream, or whose stream does not decode, leaves
    // the shape empty.
    void initPackedShape(RLEShape& shape, const IffChunk& chunk, size_t plainOffset);

private:
    // Every block the shapes point into, whoever made it: the kept copies
    // (zero-filled, large ones straight from the system's pages, so that the
    // zeros padding a chunk of a file cut short cost nothing) and the
    // archives' exploded entries. Held only here; the shared pointer is for
    // its deleter, which differs between the two kinds.
    std::vector<std::shared_ptr<const uint8_t[]>> blocks_;
    std::vector<std::unique_ptr<RLEShape>> shapes_;
};

// The bytes of a chunk that begins with "LZ", four bytes and an LZW stream,
// once unpacked (a block of the LZW cache); a chunk without the prefix is
// returned as it is. Null (and size 0) when the prefix is there but the stream
// is missing or does not decode.
const uint8_t* unpackLzChunk(const uint8_t* data, size_t size, size_t& unpackedSize);

// True when the chunk begins with the two letters "LZ".
bool startsWithLz(const uint8_t* data, size_t size);
