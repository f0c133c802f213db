#pragma once
#include <cstddef>

namespace vftest {

// The growth of this process's resident memory at its peak since the
// object was made (or reset): what a piece of work cost in memory, whatever
// it freed before it returned. Linux only: the kernel's high-water mark is
// reset through /proc/self/clear_refs. Where it cannot be reset, available()
// is false.
class PeakMemory {
public:
    PeakMemory() { reset(); }
    void reset();
    bool available() const { return available_; }
    // Bytes of resident memory at the peak beyond those resident at the reset.
    size_t growth() const;

private:
    size_t startResident_ = 0;
    bool available_ = false;
};

} // namespace vftest
