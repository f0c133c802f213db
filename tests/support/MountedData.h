#pragma once
#include "support/TempDir.h"
#include "support/TreWriter.h"

namespace vftest {

// Game data as a TRE archive in a fresh folder, mounted in the process-wide
// asset manager, with the objects folder set as the loading job sets it.
struct MountedData {
    TempDir dir;
    explicit MountedData(const TreWriter& tre);
};

} // namespace vftest
