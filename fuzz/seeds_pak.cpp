// Writes a seed corpus of PAK archives into the folder given as argv[1].
#include "support/DclWriter.h"
#include "support/PakWriter.h"
#include "support/SampleData.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace vftest;

namespace {

int written = 0;

void save(const std::string& folder, const std::vector<uint8_t>& bytes)
{
    std::ofstream(folder + "/seed_" + std::to_string(written++), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 1;
    }
    const std::string folder = argv[1];
    save(folder, {0x0C, 0, 0, 0, 0x08, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD});
    const std::vector<uint8_t> mixed = PakWriter()
                                           .plain(sampleData(SampleKind::Runs, 200, 1))
                                           .plain({}, 7)
                                           .lzw(sampleData(SampleKind::Text, 600, 2))
                                           .imploded(DclWriter::compress(sampleData(SampleKind::Mixed, 500, 3)), 500)
                                           .raw(0x60, {1, 0, 0, 0})
                                           .raw(0x20, {1, 2})
                                           .build();
    save(folder, mixed);
    save(folder, PakWriter::packLz(mixed));
    save(folder, PakWriter().lzw(sampleData(SampleKind::Runs, 2000, 4), {.resetEvery = 300}).build());
    return 0;
}
