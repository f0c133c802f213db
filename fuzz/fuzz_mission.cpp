// Mission files come from the game data: every record reader must stay inside
// its chunk and end, whatever the sizes, kinds and texts say.
#include "formats/HXMission.h"

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;

    // A copy of exactly `size` bytes, so that reads past the end are caught.
    const std::vector<uint8_t> bytes(data, data + size);
    HXMission mission;
    mission.parse(bytes.data(), bytes.size());
    for (const std::string& m : mission.messages)
        if (m.size() > HXMission::kMaxMessageLength) __builtin_trap();
    return 0;
}
