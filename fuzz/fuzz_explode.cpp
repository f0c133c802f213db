// PKWare DCL streams are read from game data: any bytes must explode or fail cleanly.
#include "data/PkwareExplode.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t outSize = 0;
    uint8_t* block = pkwareDecompress(data, size, outSize);
    if (block && outSize > 0) {
        volatile uint8_t sink = block[outSize - 1];
        (void)sink;
    }
    delete[] block;
    return 0;
}
