// Cut-scene files are the program's own, but every picture they name comes
// from the game data: damaged records, and damaged shape entries behind them,
// must be read inside their bytes.
#include "data/PakArchive.h"
#include "data/ShapeSet.h"
#include "formats/TKAnimationArchive.h"

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;

    // A copy of exactly `size` bytes, so that reads past the end are caught.
    const std::vector<uint8_t> bytes(data, data + size);
    AnimationShotList shots;
    TKAnimationArchive reader;
    reader.parse(bytes.data(), bytes.size(), shots);

    // The same bytes as a shapes archive: every entry's shape set.
    PakArchive archive;
    archive.parse("fuzz", bytes.data(), bytes.size());
    for (size_t i = 0; i < archive.getNumEntries() && i < 8; ++i) {
        const OwnedShapeSet set = TKAnimationArchive::buildShapeSet(&archive, static_cast<int32_t>(i));
        if (set && set->count() == 0) __builtin_trap();
    }
    return 0;
}
