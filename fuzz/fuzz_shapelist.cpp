// Shape lists come from the game files, and PAK archives whose shapes do not
// decode are fed in as shape lists too: the table walk, the shapes and the
// palette probe must stay inside the data and end.
#include "data/HXPalette.h"
#include "data/LZBuffer.h"
#include "data/RLEShape.h"
#include "data/ShapeSet.h"

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;

    // A copy of exactly `size` bytes, so that reads past the end are caught.
    const std::vector<uint8_t> bytes(data, data + size);
    std::vector<uint8_t> target(320 * 200, 0);
    {
        ShapeSet set;
        set.initFromShapeList(bytes.data(), bytes.size());
        for (size_t i = 0; i < set.count(); ++i) {
            RLEShape* shape = set.getShape(i);
            shape->x = static_cast<int32_t>(i * 37 % 340) - 10;
            shape->y = static_cast<int32_t>(i * 53 % 220) - 10;
            shape->Expand(target.data(), nullptr);
        }
        set.dropLeadingPlaceholder();
    }
    lzwDecodeCache().clear();
    return 0;
}
