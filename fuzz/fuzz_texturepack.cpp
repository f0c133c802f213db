// Reads arbitrary bytes as a PAK of terrain textures: every image made must
// hold exactly the pixels its header announced.
#include "data/LZBuffer.h"
#include "data/PakArchive.h"
#include "display/TextureImage.h"
#include "formats/TexturePack.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PakArchive archive;
    archive.parse("TXMPACK", data, size);
    TexturePack pack;
    pack.fill(archive);
    volatile uint32_t sum = 0;
    for (size_t i = 0; i < pack.size(); ++i) {
        const TextureImage* image = pack.get(i);
        if (image->pixelSize() != image->width * image->height) __builtin_trap();
        for (size_t p = 0; p < image->pixelSize(); ++p) sum = sum + image->pixels()[p];
    }
    if (pack.get(pack.size()) != nullptr) __builtin_trap();
    lzwDecodeCache().clear();
    return 0;
}
