// The object viewer's list comes from the game data.
#include "data/AssetManager.h"
#include "formats/HXObjViewer.h"

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    AssetManager::instance()->objectsFolder = "..\\..\\DATA\\OBJECTS\\";

    // A copy of exactly `size` bytes, so that reads past the end are caught.
    const std::vector<uint8_t> bytes(data, data + size);
    HXObjViewer list;
    list.parse(bytes.data(), bytes.size());
    // Nothing is mounted: no record can name an object that is found.
    if (!list.entries.empty()) __builtin_trap();
    return 0;
}
