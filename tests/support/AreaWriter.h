#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/PakWriter.h"

namespace vftest {

class TempDir;

// One 6-byte vertex record of a terrain block entry.
struct AreaVertexRecord {
    int16_t height = 0;
    uint8_t shade = 0;
    uint8_t type = 0;
    uint8_t textureB = 255;
    uint8_t textureA = 255;
};

// Writes area PAK files: seven entries (an IFF header, three nested PAKs of
// block entries at 20, 10 and 5 vertices a side, a PAK of overlay meshes, a
// PAK of placement lists, and the 324 block averages). By default every block
// of every level is there, flat at height 0 and of type 0.
class AreaWriter {
public:
    static constexpr int kBlockCount = 324;
    static constexpr int kSides[3] = {20, 10, 5};

    using VertexFunction = std::function<AreaVertexRecord(int level, int block, int row, int column)>;

    AreaWriter();

    // The record of every vertex, asked level by level, block by block.
    AreaWriter& vertices(VertexFunction function);
    // Only the first `count` block entries at that level.
    AreaWriter& blockCount(int level, size_t count);
    AreaWriter& averages(const std::vector<uint16_t>& values);
    AreaWriter& header(const std::vector<uint8_t>& iff);
    // The entries of the overlay-mesh PAK (one mesh each, see MeshWriter).
    AreaWriter& meshes(const std::vector<std::vector<uint8_t>>& entries);
    // The entries of the placement PAK (one placement list each, see PlacementWriter).
    AreaWriter& placements(const std::vector<std::vector<uint8_t>>& entries);

    // The seven entries, for tests that damage or drop one.
    std::vector<std::vector<uint8_t>> entries() const;
    std::vector<uint8_t> build() const;

    // One block entry: side * side records, row-major.
    static std::vector<uint8_t> blockEntry(int side, const std::function<AreaVertexRecord(int row, int column)>& record);
    // A PAK of the given entries, as PakWriter::of writes it.
    static std::vector<uint8_t> pak(const std::vector<std::vector<uint8_t>>& entries) { return PakWriter::of(entries); }

private:
    VertexFunction vertex_;
    size_t blockCounts_[3] = {kBlockCount, kBlockCount, kBlockCount};
    std::vector<uint16_t> averages_;
    std::vector<uint8_t> header_;
    std::vector<std::vector<uint8_t>> meshes_;
    std::vector<std::vector<uint8_t>> placements_;
};

// A texture entry of a texture pack: width, height, then width * height
// palette indices (`pixels` cut or filled with `fill` to that size unless
// `pixelCount` asks for another count).
std::vector<uint8_t> textureEntry(uint16_t width, uint16_t height, uint8_t fill = 0,
                                  std::optional<size_t> pixelCount = std::nullopt);

// Writes a TRE archive into the folder with the two texture packs under the game's
// paths (either may be left out), mounts it in the process-wide asset manager
// and sets the manager's pack paths.
void mountTexturePacks(const TempDir& dir, const std::optional<std::vector<uint8_t>>& txmPack,
                       const std::optional<std::vector<uint8_t>>& accPack);

} // namespace vftest
