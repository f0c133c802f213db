#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vftest {

// The 65-byte NUMS record of an intelligence file, as raw file values: the
// fixed-point fields in 24.8, the points in the file's (x, y, altitude) order.
struct IntelNumbers {
    int32_t baseValue = 0;
    int16_t firstCount = 0;
    int16_t secondCount = 0;
    std::array<int32_t, 3> firstPoint{};
    std::array<int32_t, 3> secondPoint{};
    int32_t scaleValue = 0;
    std::array<int32_t, 6> integerValues{};
    int32_t lastValue = 0;
    uint8_t flagByte = 0;
};

std::vector<uint8_t> intelNumbers(const IntelNumbers& n);
// FORM INTL { VERS (when given), NUMS }.
std::vector<uint8_t> intelFile(const IntelNumbers& n, std::optional<uint16_t> version = std::nullopt);

} // namespace vftest
