#include "support/PeakMemory.h"

#include <fstream>
#include <string>

namespace vftest {

namespace {

// A "Vm...:  n kB" line of /proc/self/status, in bytes; 0 when absent.
size_t statusBytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0) return std::stoull(line.substr(key.size() + 1)) * 1024;
    return 0;
}

} // namespace

void PeakMemory::reset()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";  // resets the high-water mark to the resident size
    clear.close();
    available_ = static_cast<bool>(clear);
    startResident_ = statusBytes("VmRSS");
}

size_t PeakMemory::growth() const
{
    const size_t peak = statusBytes("VmHWM");
    return peak > startResident_ ? peak - startResident_ : 0;
}

} // namespace vftest
