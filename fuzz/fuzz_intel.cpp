// Intelligence files come from the game data: a damaged NUMS or VERS chunk
// must be read inside its bytes.
#include "formats/HXIntel.h"

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;

    // A copy of exactly `size` bytes, so that reads past the end are caught.
    const std::vector<uint8_t> bytes(data, data + size);
    HXIntel intel;
    intel.parse(bytes.data(), bytes.size());
    return 0;
}
