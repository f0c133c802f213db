#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace vftest {

// Writes a PAK whose entries are given by index (a one-pixel shape in the
// others), for archives that several writers fill in turn, such as the
// option shapes. Each entry is written once: a second write to an entry, or
// an entry past the archive's end, is refused with std::logic_error, so that
// no picture silently takes another's place.
class SparsePakWriter {
public:
    using Bytes = std::vector<uint8_t>;

    SparsePakWriter& entry(size_t index, Bytes bytes);
    // Every entry of `other`, each refused as above.
    SparsePakWriter& entries(const SparsePakWriter& other);

    bool has(size_t index) const;
    const std::map<size_t, Bytes>& written() const { return entries_; }

    // The PAK of `count` entries.
    Bytes build(size_t count) const;

private:
    std::map<size_t, Bytes> entries_;
};

} // namespace vftest
