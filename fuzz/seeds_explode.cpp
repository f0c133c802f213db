// Writes a seed corpus of PKWare DCL streams into the folder given as argv[1].
#include "support/DclWriter.h"
#include "support/SampleData.h"
#include "support/StormDcl.h"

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
    save(folder, {0x00, 0x04, 0x82, 0x08, 0xCD, 0x11, 0xF0, 0x0F});
    save(folder, DclWriter(6).literal('x').copy(518, 1).copy(2, 1).end().bytes());
    for (const unsigned bits : {4u, 5u, 6u})
        save(folder, DclWriter::compress(sampleData(SampleKind::Mixed, 3000, bits), bits));
    for (const DclMode mode : {DclMode::Binary, DclMode::Ascii})
        for (const unsigned dictionary : {1024u, 2048u, 4096u})
            for (const SampleKind kind : {SampleKind::Text, SampleKind::Runs, SampleKind::Mixed})
                save(folder, stormImplode(sampleData(kind, 2500, dictionary), mode, dictionary));
    return 0;
}
