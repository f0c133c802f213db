#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vftest {

// Damaged copies of a well-formed IFF file for tables of truncated inputs.
//
// chunkCuts: for every plain chunk at any depth and every length below its
// own, the file with that one chunk cut to that length and the sizes of the
// FORMs around it written to match, so readers meet chunks that are really
// short (the IFF reader pads a cut-short file, not a cut-short chunk).
std::vector<std::vector<uint8_t>> chunkCuts(const std::vector<uint8_t>& file);

// Every prefix of the file, from empty to one byte short.
std::vector<std::vector<uint8_t>> prefixes(const std::vector<uint8_t>& file);

} // namespace vftest
