// PAK archives are read from game data: any bytes must parse into entries that
// lie inside the buffer or in blocks of their own.
#include "data/LZBuffer.h"
#include "data/PakArchive.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Damaged archives report themselves on standard output, at length.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<PakEntry*> entries;
    {
        PakArchive pak;
        pak.parse("FUZZ.PAK", data, size);
        for (size_t i = 0; i < pak.getNumEntries(); ++i) {
            PakEntry* entry = pak.getEntry(i);
            if (entry->size > 0) {
                volatile uint8_t first = entry->data[0];
                volatile uint8_t last = entry->data[entry->size - 1];
                (void)first;
                (void)last;
            }
            entries.push_back(entry);
        }
    }

    // Entries and exploded blocks are kept for the whole run by design, and
    // LZW results by the cache; give them back so memory stays flat while fuzzing.
    auto inside = [](const uint8_t* p, const uint8_t* begin, size_t length) { return p >= begin && p <= begin + length; };
    for (PakEntry* entry : entries) {
        bool borrowed = inside(entry->data, data, size);
        for (const auto& [key, block] : lzwDecodeCache())
            borrowed = borrowed || inside(entry->data, block.data.get(), block.size);
        if (!borrowed) delete[] entry->data;
        delete entry;
    }
    lzwDecodeCache().clear();
    return 0;
}
