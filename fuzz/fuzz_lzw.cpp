// LZW streams are read from game data: any bytes must decode or fail cleanly.
#include "data/LZBuffer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The uncached decoder: the cache would keep every input for the whole run.
    LzwBlock block;
    if (LZBuffer::decodeUncached(data, size, block) && block.size > 0) {
        volatile uint8_t sink = block.data[block.size - 1];
        (void)sink;
    }
    return 0;
}
