/*
 * Collects PAK entries in a map keyed by index, then builds the archive through
 * mainmenu::sparsePak. entries() goes through entry(), so a clash throws partway, and the entries
 * added before the clash stay.
 */
#include "support/SparsePakWriter.h"

#include "support/MainMenuWriter.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace vftest {

SparsePakWriter& SparsePakWriter::entry(size_t index, Bytes bytes)
{
    // emplace reports false when the index already exists, and the first bytes are kept.
    if (!entries_.emplace(index, std::move(bytes)).second)
        throw std::logic_error("PAK entry " + std::to_string(index) + " written twice");
    return *this;
}

SparsePakWriter& SparsePakWriter::entries(const SparsePakWriter& other)
{
    for (const auto& [index, bytes] : other.entries_) entry(index, bytes);
    return *this;
}

bool SparsePakWriter::has(size_t index) const
{
    return entries_.count(index) != 0;
}

SparsePakWriter::Bytes SparsePakWriter::build(size_t count) const
{
    // The map is ordered, so rbegin is the highest index. With count 10, indices 0 to 9 pass.
    if (!entries_.empty() && entries_.rbegin()->first >= count)
        throw std::logic_error("PAK entry " + std::to_string(entries_.rbegin()->first) + " past the archive's " +
                               std::to_string(count) + " entries");
    return mainmenu::sparsePak(count, entries_);
}

} // namespace vftest
