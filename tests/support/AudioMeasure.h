#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace vftest {

// Measures rendered audio: interleaved signed 16-bit frames of `channels`
// samples, one of which (`channel`) is looked at.
struct AudioView {
    const int16_t* samples = nullptr;
    size_t frames = 0;
    int channels = 2;
    int channel = 0;

    int16_t at(size_t frame) const { return samples[frame * channels + channel]; }
};

// The fundamental of a steady tone from its rising zero crossings, placed
// between samples by linear interpolation; 0 when fewer than two are found.
double zeroCrossingFrequency(const AudioView& view, double sampleRate);

// Root mean square and peak magnitude of the samples.
double rms(const AudioView& view);
int peak(const AudioView& view);

// The share of the samples' power (their mean removed) that lies at `hz`:
// about 1 for a sine of that frequency, about 0.81 for a square wave, near 0
// for a sound with nothing there. Used to hear one sound among several
// playing at once.
double toneShare(const AudioView& view, double sampleRate, double hz);

inline AudioView viewOf(const std::vector<int16_t>& interleaved, int channels, int channel)
{
    return {interleaved.data(), interleaved.size() / static_cast<size_t>(channels), channels, channel};
}

// The signed 16-bit samples of a raw file, as SDL's disk audio driver writes
// what a program plays; empty when the file cannot be read.
std::vector<int16_t> readRawSamples(const std::filesystem::path& path);

}  // namespace vftest
