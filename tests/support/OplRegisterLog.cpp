/*
 * Answers questions about the recorded registers of the first bank's nine voices.
 */
#include "support/OplRegisterLog.h"

#include <cmath>

namespace vftest {

double OplRegisterLog::frequency(int voice) const
{
    // With F-number 512 and block 4: 512 × 49716 × 16 / 2^20 = 388.41 Hz.
    return fnumber(voice) * 49716.0 * std::ldexp(1.0, block(voice)) / 1048576.0;
}

int OplRegisterLog::keyOnMask() const
{
    int mask = 0;
    for (int v = 0; v < 9; ++v)
        if (keyOn(v)) mask |= 1 << v;
    return mask;
}

std::vector<uint8_t> OplRegisterLog::writesTo(uint16_t r) const
{
    std::vector<uint8_t> values;
    for (const Write& w : writes)
        if (w.first == r) values.push_back(w.second);
    return values;
}

}  // namespace vftest
