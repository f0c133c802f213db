#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "formats/HXArea.h"

class TextureImage;

namespace vftest {

// In-memory areas for the drawing tests, laid out as the area reader lays
// them out: block b in column b mod 18 and row b div 18 from (-180000,
// -180000), vertices 20000 / side apart from the block's corner.
struct TerrainFixture {
    // What a vertex holds besides its position; `height` is its y.
    struct VertexLook {
        float height = 0.0f;
        uint8_t type = 0;
        uint8_t textureA = 255;
        uint8_t textureB = 255;
        float red = 0.0f, green = 0.0f, blue = 0.0f;
    };
    using LookFunction = std::function<VertexLook(int level, int block, int row, int column)>;

    // The sides of the three levels, as the game's areas have them.
    static constexpr int kSides[3] = {20, 10, 5};

    // Every block of every level read, each vertex as `look` says (flat,
    // type 0, untextured, black by default).
    static std::unique_ptr<HXArea> area(const LookFunction& look = {});
    // Fills one block at one level with `side` vertices a side.
    static void fillBlock(HXArea& area, int level, int block, int side, const LookFunction& look);

    // A texture pack of images of the given widths (square, one colour) as
    // the area's first pack; texture id i is the i-th image. Without a GL
    // the images get the made-up texture names kFirstName + i, as though
    // they had been uploaded; with one they are uploaded when first drawn.
    static constexpr uint32_t kFirstName = 1000;
    static void setTextures(HXArea& area, const std::vector<uint64_t>& widths, uint8_t fill = 1, bool gl = false);
};

} // namespace vftest
