#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vftest {

// Deterministic payloads for compression tests and benchmarks.
enum class SampleKind {
    Text,    // English-like words and punctuation
    Random,  // uniform bytes from a seeded generator
    Runs,    // runs of repeated bytes of random lengths, like sprite rows
    AllValues,  // 0, 1, ..., 255 repeated
    Mixed,   // blocks of text, random bytes and runs
};

std::vector<uint8_t> sampleData(SampleKind kind, size_t size, uint32_t seed = 1);
const char* sampleKindName(SampleKind kind);

} // namespace vftest
