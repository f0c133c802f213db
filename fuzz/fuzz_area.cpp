// Reads arbitrary bytes as an area file: whatever the bytes, the area's blocks,
// lists and height queries must stay inside their storage.
#include "data/LZBuffer.h"
#include "formats/HXArea.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Damaged areas report themselves on standard output, at length.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto area = std::make_unique<HXArea>();
    area->parse("FUZZ.PAK", data, size);

    volatile float sum = 0.0f;
    const float points[][2] = {{0, 0}, {-179999.5f, -179999.5f}, {185000, 0}, {-210000, 0}, {179999, 179999},
                               {12345.6f, -54321.7f}, {1e30f, 0}, {0, -1e30f}};
    for (const auto& p : points) sum = sum + area->groundHeight(p[0], p[1]);
    for (int b = 0; b < HXArea::kBlockCount; b += 7) sum = sum + area->blockHeight(b, 500.0f, 500.0f);
    for (size_t i = 0; i < 300; i += 17) sum = sum + (area->texture(i) != nullptr);
    // A packed area file decodes into the LZW cache, kept for the run by
    // design; emptied here so memory stays flat while fuzzing.
    area.reset();
    lzwDecodeCache().clear();
    return 0;
}
