#pragma once
#include "support/TempDir.h"
#include "support/TreWriter.h"

#include <string>

class TreArchive;

namespace vftest {

// Writes the archive into `dir` under a name of its own, `prefix` and a
// number (the asset manager keeps files by name for the whole run, so every
// mount needs a new one), points the process-wide asset manager at `dir` and
// loads that archive alone.
void mountArchive(const TempDir& dir, const TreWriter& tre, const std::string& prefix);

// Game data as a TRE archive in a fresh folder, mounted in the process-wide
// asset manager, with the objects folder set as the loading job sets it.
// Going, it takes its archive down and puts the objects folder back unless
// another archive has been mounted since, so that a later test of the same
// process does not find its entries.
struct MountedData {
    TempDir dir;
    explicit MountedData(const TreWriter& tre);
    ~MountedData();
    MountedData(const MountedData&) = delete;
    MountedData& operator=(const MountedData&) = delete;

private:
    const TreArchive* archive = nullptr;
    std::string objectsFolderBefore;
};

} // namespace vftest
