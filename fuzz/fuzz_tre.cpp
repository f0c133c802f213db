// Reads arbitrary bytes as a TRE archive and indexes its entries the way the
// asset manager does, touching every byte that an entry claims.
#include "data/TreArchive.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TreArchive tre;
    tre.parse("FUZZ.TRE", data, size);
    std::unordered_map<std::string, const TreEntry*> index;
    volatile uint32_t sum = 0;
    for (const TreEntry& entry : tre.entries) {
        if (std::memchr(entry.path, 0, sizeof entry.path) == nullptr) __builtin_trap();
        index.try_emplace(entry.path, &entry);
        for (size_t i = 0; i < entry.size; ++i) sum = sum + entry.data[i];
    }
    return 0;
}
