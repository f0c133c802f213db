// The conversation art records come from the game data, and so do the
// archives they name. The input is a 16-bit length, that many bytes used as
// every shapes and palette archive, then the CONVDATA bytes.
#include "data/RLEShape.h"
#include "data/ShapeSet.h"
#include "formats/ConvAssetManager.h"

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    if (size < 2) return 0;
    const size_t split = std::min<size_t>(size - 2, size_t{data[0]} | size_t{data[1]} << 8);
    // Copies of exactly their sizes, so that reads past either end are caught.
    const std::vector<uint8_t> archive(data + 2, data + 2 + split);
    const std::vector<uint8_t> convData(data + 2 + split, data + size);

    ConvAssetManager manager;
    manager.convShapes.parse("CONVSHPS.PAK", archive.data(), archive.size());
    manager.convPalettes.parse("CONVPALS.PAK", archive.data(), archive.size());
    manager.optShapes.parse("OPTSHPS.PAK", archive.data(), archive.size());
    manager.optPalettes.parse("OPTPALS.PAK", archive.data(), archive.size());
    manager.parseConvData(IffChunk::whole(convData.data(), convData.size()));

    std::vector<uint8_t> target(320 * 200);
    for (const auto& [name, location] : manager.locations) {
        if (location->layers.size() != location->layerPalettes.size() ||
            location->layers.size() != location->layerPaletteSizes.size())
            __builtin_trap();
        for (RLEShape* layer : location->layers) layer->Expand(target.data());
    }
    for (const auto& [name, face] : manager.faces)
        if (face->shapes)
            for (RLEShape* shape : face->shapes->shapes) shape->Expand(target.data());
    manager.getLocation("missing");
    manager.getFace("missing");
    manager.getFigure("missing");
    return 0;
}
