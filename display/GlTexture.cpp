#include "display/GlTexture.h"

#include <algorithm>
#include <cstring>

#include "display/TextureImage.h"
#include "display/RendererHooks.h"

void convertIndexedToRgba(const uint8_t* indices, size_t indexCount, const uint8_t* palette, uint8_t* texels,
                          size_t count, uint64_t width, uint64_t height, bool bleed)
{
    if (!texels) return;
    const size_t converted = (indices && palette) ? std::min(indexCount, count) : 0;
    bool anyTransparent = false;
    for (size_t i = 0; i < converted; ++i) {
        const uint8_t* entry = palette + size_t{indices[i]} * 4;
        std::memcpy(texels + i * 4, entry, 4);
        anyTransparent = anyTransparent || entry[3] == 0;
    }
    // Texels the image has no index for stay transparent black.
    if (converted < count) {
        std::memset(texels + converted * 4, 0, (count - converted) * 4);
        anyTransparent = true;
    }
    if (anyTransparent && bleed && width * height <= count) {
        bleedTransparentTexels(texels, width, height, 8);
    }
}

void GlTexture::initFromImage(const TextureImage& image)
{
    std::memset(name, 0, sizeof name);
    std::memcpy(name, image.name, sizeof image.name);
    width = image.width;
    height = image.height;
    pixels.assign(width * height * 4, 0);
    state = kStatePrepared;
    bleed = image.transparencyMode == 1;
}

void GlTexture::convertFromImage(const TextureImage& image)
{
    // Never write more texels than this texture holds, nor read more indices
    // than the image has, whatever the two sizes say.
    const size_t texels = pixels.size() / 4;
    const size_t wanted = std::min<uint64_t>(image.width * image.height, texels);
    convertIndexedToRgba(image.pixels(), image.pixelSize(), image.palette, pixels.data(), wanted, width, height,
                         bleed != 0);
}

void GlTexture::release()
{
    if (glTexture != 0) {
        if (const auto& remove = RendererHooks::registered().remove) remove(*this);
        // Forget the name: GL may hand it to another texture, which a second
        // release must not delete.
        glTexture = 0;
    }
    std::vector<uint8_t>().swap(pixels);
}
