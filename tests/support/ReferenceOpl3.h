#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace vftest {

// The per-sample OPL3 emulator that libadplug exports, behind a small class so
// that no test sees its header. An independent model of the same chip: the
// oracle our emulator is checked and timed against. Tests and benchmarks only.
class ReferenceOpl3 {
public:
    ReferenceOpl3();
    ~ReferenceOpl3();
    ReferenceOpl3(const ReferenceOpl3&) = delete;
    ReferenceOpl3& operator=(const ReferenceOpl3&) = delete;

    void reset(uint32_t outputRate);
    void writeRegister(uint16_t reg, uint8_t value);
    // One sample at the chip rate: left = output A, right = output B.
    void generateChipSample(int16_t out[2]);
    // `frames` stereo frames resampled to the output rate given to reset().
    void generate(int16_t* buffer, size_t frames);

private:
    struct Chip;
    std::unique_ptr<Chip> chip;
};

} // namespace vftest
