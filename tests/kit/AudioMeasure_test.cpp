// The tone measure the whole-program tests use to hear one sound among the
// others the game plays at the same time.
#include "support/AudioMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// Stereo frames of the sum of the given (frequency, amplitude) sines, plus a
// square wave of `squareHz` when it is not 0.
std::vector<int16_t> mix(std::vector<std::pair<double, double>> sines, double squareHz = 0, size_t frames = 4410)
{
    std::vector<int16_t> out;
    for (size_t i = 0; i < frames; ++i) {
        double v = 0;
        for (const auto& [hz, amplitude] : sines) v += amplitude * std::sin(2 * kPi * hz * static_cast<double>(i) / kRate);
        if (squareHz > 0) v += std::fmod(static_cast<double>(i) * squareHz / kRate, 1.0) < 0.5 ? 3000 : -3000;
        out.push_back(static_cast<int16_t>(v));
        out.push_back(static_cast<int16_t>(v));
    }
    return out;
}

TEST(ToneShare, FindsTheToneAlonePartOfAMixOrNotAtAll)
{
    struct Case {
        const char* what;
        std::vector<int16_t> samples;
        double hz, low, high;
    };
    const Case cases[] = {
        {"a sine alone", mix({{625, 8000}}), 625, 0.97, 1.01},
        {"a square wave: its fundamental", mix({}, 625), 625, 0.75, 0.86},
        {"two sines alike: half each", mix({{625, 5000}, {143, 5000}}), 625, 0.45, 0.55},
        {"the same mix, the other one", mix({{625, 5000}, {143, 5000}}), 143, 0.45, 0.55},
        {"a tone 25 Hz off", mix({{600, 8000}}), 625, 0.0, 0.05},
        {"an engine's square wave at 200 Hz", mix({}, 200), 625, 0.0, 0.05},
        {"silence", mix({}), 625, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const double share = vftest::toneShare(vftest::viewOf(c.samples, 2, 0), kRate, c.hz);
        EXPECT_GE(share, c.low) << c.what;
        EXPECT_LE(share, c.high) << c.what;
    }
}

} // namespace
