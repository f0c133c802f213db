#pragma once
#include <filesystem>
#include <string>

namespace vftest {

// Damage done to a TRE archive on disk, as a copy gone wrong leaves it: the
// directory is kept and the files in it are lost in part or in whole.

// The archive file cut to its first half: the entries whose bytes lay in the
// other half are lost.
void cutFileAtHalf(const std::filesystem::path& file);
// The bytes of one entry (`path` as the directory gives it) made zero: the
// entry is there, and nothing in it can be read.
void zeroArchiveEntry(const std::filesystem::path& archive, const std::string& path);
// One entry cut to its first half: its directory gives half its size.
void cutArchiveEntryAtHalf(const std::filesystem::path& archive, const std::string& path);

} // namespace vftest
