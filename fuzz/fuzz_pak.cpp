// PAK archives are read from game data: any bytes must parse into entries that
// lie inside the buffer or in blocks of their own.
#include "data/LZBuffer.h"
#include "data/PakArchive.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Damaged archives report themselves on standard output, at length.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PakArchive pak;
    pak.parse("FUZZ.PAK", data, size);
    for (size_t i = 0; i < pak.getNumEntries(); ++i) {
        const PakEntry* entry = pak.getEntry(i);
        if (entry->size > 0) {
            volatile uint8_t first = entry->data[0];
            volatile uint8_t last = entry->data[entry->size - 1];
            (void)first;
            (void)last;
        }
    }
    // The archive frees its entries; the LZW cache keeps its blocks for the
    // run by design, so it is emptied here to keep memory flat while fuzzing.
    lzwDecodeCache().clear();
    return 0;
}
