// The midgame texts come from the game data.
#include "formats/HXMidgame.h"

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;

    // A copy of exactly `size` bytes, so that reads past the end are caught.
    const std::vector<uint8_t> bytes(data, data + size);
    HXMidgame midgame;
    midgame.parse(bytes.data(), bytes.size());
    // No text can be longer than the file that held it.
    for (const auto& [key, texts] : midgame.texts)
        for (const auto& text : texts)
            if (text.size() > size) __builtin_trap();
    return 0;
}
