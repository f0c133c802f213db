// Writes a seed corpus of LZW streams into the folder given as argv[1].
#include "support/GifLzw.h"
#include "support/LzwWriter.h"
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
    save(folder, {0x41, 0x84, 0x08, 0x24, 0x08});
    save(folder, {0x41, 0x84, 0x04, 0x04, 0, 0, 0, 0, 0, 0x86, 0x10, 0x01});
    save(folder, LzwWriter().code(256, 9).code(256, 9).code(258, 9).code(65, 9).bytes());
    const LzwWriter::Options variants[] = {
        {}, {.literalOnly = true}, {.leadingReset = true}, {.resetEvery = 300}, {.endBlockEvery = 200},
        {.resetWhenFull = true}};
    for (const LzwWriter::Options& options : variants)
        for (const SampleKind kind : {SampleKind::Text, SampleKind::Runs, SampleKind::Mixed})
            save(folder, LzwWriter::encode(sampleData(kind, 1500, 3), options));
    save(folder, LzwWriter::encode(sampleData(SampleKind::Text, 12000, 4)));  // past a full dictionary
    save(folder, gifEncode(sampleData(SampleKind::Mixed, 64 * 48, 5), 64, 48).stream);
    return 0;
}
