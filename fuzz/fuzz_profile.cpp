// Pilot profiles come from the game data: their texts, tables and attribute
// bytes must be read inside their chunks.
#include "formats/HXProf.h"

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;

    // A copy of exactly `size` bytes, so that reads past the end are caught.
    const std::vector<uint8_t> bytes(data, data + size);
    HXProf profile;
    profile.parse(bytes.data(), bytes.size());
    return 0;
}
