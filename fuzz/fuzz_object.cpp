// Object files are read from game data: any bytes must give an entity, with no
// read outside the input, no hang and no giant allocation.
#include "data/AssetManager.h"
#include "data/LZBuffer.h"
#include "formats/HXEntity.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Damaged files report themselves on standard output, at length.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    AssetManager* assets = AssetManager::instance();
    assets->setBaseFolder((std::filesystem::temp_directory_path() / "vf_fuzz_object_missing").string());
    assets->objectsFolder = "..\\..\\DATA\\OBJECTS\\";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        HXEntity entity;
        entity.parse(data, size, "..\\..\\DATA\\OBJECTS\\FUZZ.IFF");
        // Everything the renderer would touch lies where the entity says.
        for (const DetailLevel& level : entity.detailLevels) {
            for (size_t i = 0; i < level.faceCount; ++i) {
                volatile bool seen = entity.triangleOfFace(level.faceIds[i]) || entity.quadOfFace(level.faceIds[i]);
                (void)seen;
            }
        }
        for (const auto& frame : entity.animationFrames) {
            if (!frame->pixels.empty()) {
                volatile uint8_t last = frame->pixels[frame->width * frame->height * 4 - 1];
                (void)last;
            }
        }
    }
    // LZW results are kept for the whole run by design; give them back so
    // memory stays flat while fuzzing.
    lzwDecodeCache().clear();
    return 0;
}
