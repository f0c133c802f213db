/*
 * Measures one channel of interleaved 16-bit audio: pitch from rising zero crossings, RMS, peak,
 * and the power share at one frequency taken from a single DFT bin; also loads raw sample files.
 */
#include "support/AudioMeasure.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace vftest {

double zeroCrossingFrequency(const AudioView& view, double sampleRate)
{
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (size_t i = 1; i < view.frames; ++i) {
        const int a = view.at(i - 1);
        const int b = view.at(i);
        if (a < 0 && b >= 0) {
            // The crossing time is interpolated between frames i-1 and i, so a = -100 and b = 300
            // give t = (i-1) + 0.25.
            const double t = static_cast<double>(i - 1) + static_cast<double>(-a) / static_cast<double>(b - a);
            if (first < 0) first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2 || last <= first) return 0;
    // Counts the whole periods between the first and last crossing and divides by their time span,
    // e.g. 11 crossings 1000 frames apart at 48000 Hz give 10 * 48000 / 1000 = 480 Hz.
    return (crossings - 1) * sampleRate / (last - first);
}

double rms(const AudioView& view)
{
    if (view.frames == 0) return 0;
    double sum = 0;
    for (size_t i = 0; i < view.frames; ++i) sum += static_cast<double>(view.at(i)) * view.at(i);
    return std::sqrt(sum / static_cast<double>(view.frames));
}

double toneShare(const AudioView& view, double sampleRate, double hz)
{
    if (view.frames == 0) return 0;
    // The mean is subtracted so that a DC offset inflates neither the power nor the correlation
    // with the tone.
    double mean = 0;
    for (size_t i = 0; i < view.frames; ++i) mean += view.at(i);
    mean /= static_cast<double>(view.frames);
    double power = 0, re = 0, im = 0;
    const double step = 2 * 3.14159265358979323846 * hz / sampleRate;
    for (size_t i = 0; i < view.frames; ++i) {
        const double v = view.at(i) - mean;
        power += v * v;
        re += v * std::cos(step * static_cast<double>(i));
        im += v * std::sin(step * static_cast<double>(i));
    }
    if (power <= 0) return 0;
    // A sine of amplitude A gives |X| = A N / 2 and a power of A^2 N / 2.
    const double n = static_cast<double>(view.frames);
    return 2 * (re * re + im * im) / (n * power);
}

int peak(const AudioView& view)
{
    int best = 0;
    for (size_t i = 0; i < view.frames; ++i) best = std::max(best, std::abs(static_cast<int>(view.at(i))));
    return best;
}

std::vector<int16_t> readRawSamples(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An odd trailing byte is dropped, and memcpy reads the samples in host byte order.
    std::vector<int16_t> samples(bytes.size() / 2);
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

}  // namespace vftest
