/*
 * Generates test byte buffers that are repeatable: the same kind, size and seed give the same
 * bytes, since all randomness comes from one mt19937 seeded per call. Each kind's filler appends
 * exactly size bytes. Mixed alternates random-length blocks from the text, random and runs
 * fillers, all drawing from that one generator.
 */
#include "support/SampleData.h"

#include <random>
#include <string>

namespace vftest {

namespace {

void appendText(std::vector<uint8_t>& out, size_t size, std::mt19937& rng)
{
    static const char* const words[] = {"the", "wingman", "radar", "contact", "bearing", "angels", "fox", "two",
                                        "missile", "lock", "carrier", "tanker", "waypoint", "mission", "pilot",
                                        "enemy", "fighter", "formation", "break", "left", "right", "altitude"};
    // Appends exactly size bytes, so the last word can be cut off at the target. After each word
    // comes '.' with a 1 in 9 chance, otherwise a space, and then a newline with a 1 in 23 chance.
    const size_t target = out.size() + size;
    while (out.size() < target) {
        const std::string w = words[rng() % (sizeof(words) / sizeof(words[0]))];
        for (const char c : w)
            if (out.size() < target) out.push_back(static_cast<uint8_t>(c));
        if (out.size() < target) out.push_back(rng() % 9 == 0 ? '.' : ' ');
        if (out.size() < target && rng() % 23 == 0) out.push_back('\n');
    }
}

void appendRandom(std::vector<uint8_t>& out, size_t size, std::mt19937& rng)
{
    for (size_t i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(rng()));
}

void appendRuns(std::vector<uint8_t>& out, size_t size, std::mt19937& rng)
{
    const size_t target = out.size() + size;
    while (out.size() < target) {
        // Values 0 to 15 in runs of 1 to 40 bytes, with the last run cut at the target.
        // Neighbouring runs can draw the same value and merge into one longer run.
        const uint8_t value = static_cast<uint8_t>(rng() % 16);
        for (size_t n = 1 + rng() % 40; n > 0 && out.size() < target; --n) out.push_back(value);
    }
}

} // namespace

std::vector<uint8_t> sampleData(SampleKind kind, size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> out;
    out.reserve(size);
    switch (kind) {
    case SampleKind::Text: appendText(out, size, rng); break;
    case SampleKind::Random: appendRandom(out, size, rng); break;
    case SampleKind::Runs: appendRuns(out, size, rng); break;
    case SampleKind::AllValues:
        // Bytes count up and wrap: 0, 1, ..., 255, 0, ...
        for (size_t i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(i));
        break;
    case SampleKind::Mixed:
        while (out.size() < size) {
            // Blocks are 256 to 2303 bytes, capped at what remains, so the total is exact. Every
            // filler draws from the same rng, so block sizes and kinds also change with the seed.
            const size_t block = std::min<size_t>(size - out.size(), 256 + rng() % 2048);
            switch (rng() % 3) {
            case 0: appendText(out, block, rng); break;
            case 1: appendRandom(out, block, rng); break;
            default: appendRuns(out, block, rng); break;
            }
        }
        break;
    }
    return out;
}

const char* sampleKindName(SampleKind kind)
{
    switch (kind) {
    case SampleKind::Text: return "Text";
    case SampleKind::Random: return "Random";
    case SampleKind::Runs: return "Runs";
    case SampleKind::AllValues: return "AllValues";
    case SampleKind::Mixed: return "Mixed";
    }
    return "?";
}

} // namespace vftest
