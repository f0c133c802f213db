/*
 * Writes a terrain area archive as a PAK of seven entries: an IFF header, three PAKs of vertex
 * blocks (one per level), a PAK of meshes, a PAK of placements, and the per-block averages. Vertex
 * records come from a callback taking level, block, row and column, so a test can vary any single
 * vertex. Every setter replaces its part wholesale, and build() reads them all. Also builds
 * texture entries and mounts texture packs, setting their paths on the AssetManager.
 */
#include "support/AreaWriter.h"

#include "data/AssetManager.h"
#include "support/ByteWriter.h"
#include "support/IffWriter.h"
#include "support/MountedData.h"
#include "support/PakWriter.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"

namespace vftest {

namespace {

// These paths are both stored in the TRE and assigned to the manager, so the two must match.
const std::string kTxmPackPath = "..\\..\\DATA\\TXM\\TXMPACK.PAK";
const std::string kAccPackPath = "..\\..\\DATA\\TXM\\ACCPACK.PAK";

} // namespace

// By default every vertex is a default-constructed record, there are kBlockCount zero averages,
// and the header holds VERS and INFO chunks.
AreaWriter::AreaWriter()
    : vertex_([](int, int, int, int) { return AreaVertexRecord{}; }),
      averages_(kBlockCount, 0),
      header_(IffWriter().chunk("VERS", std::vector<uint8_t>{1, 0}).chunk("INFO", std::vector<uint8_t>{0, 0, 0, 0}).take())
{
}

AreaWriter& AreaWriter::vertices(VertexFunction function)
{
    vertex_ = std::move(function);
    return *this;
}

AreaWriter& AreaWriter::blockCount(int level, size_t count)
{
    // entries() reads only levels 0 to 2.
    blockCounts_[level] = count;
    return *this;
}

AreaWriter& AreaWriter::averages(const std::vector<uint16_t>& values)
{
    averages_ = values;
    return *this;
}

AreaWriter& AreaWriter::header(const std::vector<uint8_t>& iff)
{
    header_ = iff;
    return *this;
}

AreaWriter& AreaWriter::meshes(const std::vector<std::vector<uint8_t>>& entries)
{
    meshes_ = entries;
    return *this;
}

AreaWriter& AreaWriter::placements(const std::vector<std::vector<uint8_t>>& entries)
{
    placements_ = entries;
    return *this;
}

// Vertices are written row by row, 6 bytes each, with textureB before textureA. A side of 4 gives
// 16 vertices, or 96 bytes.
std::vector<uint8_t> AreaWriter::blockEntry(int side, const std::function<AreaVertexRecord(int, int)>& record)
{
    ByteWriter w;
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column) {
            const AreaVertexRecord v = record(row, column);
            w.i16le(v.height).u8(v.shade).u8(v.type).u8(v.textureB).u8(v.textureA);
        }
    return w.take();
}

std::vector<std::vector<uint8_t>> AreaWriter::entries() const
{
    std::vector<std::vector<uint8_t>> out;
    out.push_back(header_);
    for (int level = 0; level < 3; ++level) {
        std::vector<std::vector<uint8_t>> blocks;
        for (size_t b = 0; b < blockCounts_[level]; ++b)
            blocks.push_back(blockEntry(kSides[level], [&](int row, int column) {
                return vertex_(level, static_cast<int>(b), row, column);
            }));
        out.push_back(PakWriter::of(blocks));
    }
    out.push_back(PakWriter::of(meshes_));
    out.push_back(PakWriter::of(placements_));
    ByteWriter averages;
    // Each average is written as one word. The entry's length follows whatever vector was set, not
    // the block count.
    for (uint16_t v : averages_) averages.u16le(v);
    out.push_back(averages.take());
    return out;
}

std::vector<uint8_t> AreaWriter::build() const
{
    return PakWriter::of(entries());
}

std::vector<uint8_t> textureEntry(uint16_t width, uint16_t height, uint8_t fill, std::optional<size_t> pixelCount)
{
    ByteWriter w;
    w.u16le(width).u16le(height);
    // pixelCount overrides width times height so a test can write too few or too many pixels. The
    // size_t widening keeps the product of two 16-bit values from overflowing int. For example, 4
    // by 3 gives 12 fill bytes after the two words.
    w.fill(pixelCount.value_or(size_t{width} * height), fill);
    return w.take();
}

void mountTexturePacks(const TempDir& dir, const std::optional<std::vector<uint8_t>>& txmPack,
                       const std::optional<std::vector<uint8_t>>& accPack)
{
    TreWriter tre;
    // An absent pack is left out of the TRE, yet both paths are still set below, so lookups then
    // find no such file.
    if (txmPack) tre.file(kTxmPackPath, *txmPack);
    if (accPack) tre.file(kAccPackPath, *accPack);
    mountArchive(dir, tre, "PACKS");
    AssetManager* assets = AssetManager::instance();
    assets->txmPackPath = kTxmPackPath;
    assets->accPackPath = kAccPackPath;
}

} // namespace vftest
