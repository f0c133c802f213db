// Shape data from the game files is hostile input: decoding and every way of
// drawing must stay inside their buffers and end.
#include "data/LZBuffer.h"
#include "data/RLEShape.h"

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Keep the shape's messages from flooding the fuzzer's output.
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;

    // A copy of exactly `size` bytes, so that reads past the end are caught.
    const std::vector<uint8_t> bytes(data, data + size);
    RLEShape shape;
    shape.init(bytes.data(), bytes.size());

    std::vector<uint8_t> target(320 * 200, 0);
    static const int32_t positions[][2] = {{0, 0}, {-7, -3}, {310, 195}, {-400, 100}};
    for (const auto& p : positions) {
        shape.x = p[0];
        shape.y = p[1];
        size_t consumed = 0;
        shape.Expand(target.data(), &consumed);
        shape.expandClipped(target.data(), &consumed, -5, 40, 0, 30);
    }
    shape.targetWidth = 16;
    shape.targetHeight = 9;
    shape.fillColor = 3;
    shape.colorOffset = 200;
    shape.Expand(target.data(), nullptr);

    {
        RLEShape copy(shape);
        copy.Expand(target.data(), nullptr);
    }
    shape.init(nullptr, 0);
    // Decoded "LZ" blocks are kept for the whole run; drop them so memory stays bounded.
    lzwDecodeCache().clear();
    return 0;
}
