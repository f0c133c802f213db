/*
 * Builds in-memory terrain areas for the drawing tests. area() fills every block of each level
 * through fillBlock with that level's side count. Vertices lie on a regular grid from the block's
 * corner, and an optional look callback gives their height, type, textures and colour. setTextures
 * replaces the area's texture packs with a single pack of square, single-colour images.
 */
#include "support/TerrainFixture.h"

#include <vector>

#include "display/TextureImage.h"
#include "formats/TexturePack.h"

namespace vftest {

void TerrainFixture::fillBlock(HXArea& area, int level, int block, int side, const LookFunction& look)
{
    TerrainBlock& b = area.blocks[level][block];
    b.side = side;
    const float spacing = HXArea::kBlockSize / static_cast<float>(side);
    // The block index runs row by row: with kBlocksPerSide 18, block 19 is column 1, row 1, one
    // block size in from -kHalfExtent on both x and z.
    const float x0 = -HXArea::kHalfExtent + static_cast<float>(block % HXArea::kBlocksPerSide) * HXArea::kBlockSize;
    const float z0 = -HXArea::kHalfExtent + static_cast<float>(block / HXArea::kBlocksPerSide) * HXArea::kBlockSize;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            // Without a callback every vertex takes VertexLook's defaults; alpha is always set to
            // opaque.
            const VertexLook l = look ? look(level, block, r, c) : VertexLook{};
            TerrainVertex& v = b.vertices[r * side + c];
            v.x = x0 + static_cast<float>(c) * spacing;
            v.y = l.height;
            v.z = z0 + static_cast<float>(r) * spacing;
            v.type = l.type;
            v.textureA = l.textureA;
            v.textureB = l.textureB;
            v.red = l.red;
            v.green = l.green;
            v.blue = l.blue;
            v.alpha = 255.0f;
        }
}

std::unique_ptr<HXArea> TerrainFixture::area(const LookFunction& look)
{
    auto a = std::make_unique<HXArea>();
    for (int level = 0; level < HXArea::kLevelCount; ++level)
        for (int block = 0; block < HXArea::kBlockCount; ++block) fillBlock(*a, level, block, kSides[level], look);
    return a;
}

void TerrainFixture::setTextures(HXArea& area, const std::vector<uint64_t>& widths, uint8_t fill, bool gl)
{
    auto pack = std::make_unique<TexturePack>();
    for (const uint64_t w : widths) {
        auto image = std::make_unique<TextureImage>();
        image->create("TEXTURE", w, w, 0);
        const std::vector<uint8_t> pixels(w * w, fill);
        image->setPixels(pixels.data(), pixels.size());
        if (!gl) {
            // Names count up from kFirstName by the image's index in the pack, so texture id i
            // gets kFirstName + i. The created flag marks them as though they had already been
            // uploaded.
            image->glTexture().glTexture = kFirstName + static_cast<uint32_t>(pack->images.size());
            image->glTexture().state |= GlTexture::kStateCreatedFlag;
        }
        pack->images.push_back(std::move(image));
    }
    area.texturePacks.clear();
    area.texturePacks.push_back(std::move(pack));
}

} // namespace vftest
