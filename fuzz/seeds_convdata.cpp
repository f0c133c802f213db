// Writes a seed corpus of conversation art into the folder given as argument:
// a 16-bit archive length, the archive, then the CONVDATA bytes.
#include "support/ConvAssets.h"
#include "support/ConvWriter.h"
#include "support/HostileFileWriter.h"
#include "support/IffWriter.h"
#include "support/SeedCorpus.h"

using namespace vftest;

namespace {

std::vector<uint8_t> seed(const std::vector<uint8_t>& archive, const std::vector<uint8_t>& convData)
{
    std::vector<uint8_t> out = {static_cast<uint8_t>(archive.size()), static_cast<uint8_t>(archive.size() >> 8)};
    out.insert(out.end(), archive.begin(), archive.end());
    out.insert(out.end(), convData.begin(), convData.end());
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;
    const std::vector<uint8_t> shapes = ConvAssets::convShapesPak();
    corpus.add("art", seed(shapes, ConvAssets::defaultConvData()));
    corpus.add("palettes", seed(ConvAssets::convPalettesPak(), ConvAssets::defaultConvData()));
    corpus.add("odd", seed(shapes, ConvDataWriter()
                                       .background({"one", {{0, 0, 0}}})
                                       .background({"bad", {{2, 9, 9}, {1, 200, 0}}, false})
                                       .figurePalette("none", 1)
                                       .rawRecords("FGPL", {std::vector<uint8_t>(12, 1)})
                                       .build()));
    // A background whose FORMs claim 64 MB and whose layer chunk claims more
    // than any buffer: one layer, not millions.
    std::vector<uint8_t> claims = {0, 0};
    const std::vector<uint8_t> background =
        hostile::chunkClaimingAfterChunk({"BCKS", "BACK"}, "INFO", {'R', 'O', 'O', 'M'}, "DATA", {0, 1, 2, 3, 4});
    claims.insert(claims.end(), background.begin(), background.end());
    corpus.add("claim-after-chunk", claims);
    return corpus.finish();
}
