// Writes a seed corpus for the cockpit display's target into the folder given
// as argument: the HUD file's size, six flight values, a HUD layouts file and
// an ejection art archive.
#include "support/EjectArtWriter.h"
#include "support/HudWriter.h"
#include "support/SeedCorpus.h"

#include <cstdint>
#include <vector>

using namespace vftest;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes seed(const Bytes& hud, const std::vector<int16_t>& values, const Bytes& eject)
{
    Bytes bytes;
    const uint32_t size = static_cast<uint32_t>(hud.size());
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(size >> (8 * i)));
    for (int16_t v : values) {
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    bytes.insert(bytes.end(), hud.begin(), hud.end());
    bytes.insert(bytes.end(), eject.begin(), eject.end());
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;
    const Bytes both = hudfile::hudFile({{"LARG", hudfile::fullSet(1)}, {"SMAL", hudfile::fullSet(2)}});
    const Bytes eject = ejectfile::ejectPak({2, 2, 2, 2, 2, 1, 1, 1}, 3);
    corpus.add("level", seed(both, {0, 0, 3600, 350, 300, 90}, eject));
    corpus.add("banked-climb", seed(both, {150, 450, 1200, 520, 1200, 300}, eject));
    corpus.add("inverted-dive", seed(both, {-800, 1800, 50, 0, -5, 185}, ejectfile::ejectPak({0, 3, 1}, 0)));
    corpus.add("small-only", seed(hudfile::hudFile({{"SMAL", hudfile::fullSet(3)}}), {10, -10, 10, 10, 10, 10}, {}));
    return corpus.finish();
}
