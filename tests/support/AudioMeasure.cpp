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
            const double t = static_cast<double>(i - 1) + static_cast<double>(-a) / static_cast<double>(b - a);
            if (first < 0) first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2 || last <= first) return 0;
    return (crossings - 1) * sampleRate / (last - first);
}

double rms(const AudioView& view)
{
    if (view.frames == 0) return 0;
    double sum = 0;
    for (size_t i = 0; i < view.frames; ++i) sum += static_cast<double>(view.at(i)) * view.at(i);
    return std::sqrt(sum / static_cast<double>(view.frames));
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
    std::vector<int16_t> samples(bytes.size() / 2);
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

}  // namespace vftest
