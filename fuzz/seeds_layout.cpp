// Writes a seed corpus of layout files into the folder given as argv[1]: each
// seed is the reader's number (0 HUD, 1 cockpit, 2 plaques, 3 navigation map,
// 4 smoke set) followed by a file.
#include "support/CockpitWriter.h"
#include "support/HostileFileWriter.h"
#include "support/HudWriter.h"
#include "support/IffWriter.h"
#include "support/NavMapWriter.h"
#include "support/PlaqueWriter.h"
#include "support/SeedCorpus.h"
#include "support/ShapeChunkWriter.h"
#include "support/SmokeSetWriter.h"

#include <string>
#include <vector>

using namespace vftest;
using shapechunk::picture;

namespace {

std::vector<uint8_t> seed(uint8_t reader, const std::vector<uint8_t>& file)
{
    std::vector<uint8_t> bytes{reader};
    bytes.insert(bytes.end(), file.begin(), file.end());
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;

    corpus.add("hud", seed(0, hudfile::hudFile({{"LARG", hudfile::fullSet(2)}, {"SMAL", hudfile::fullSet(3)}})));
    corpus.add("cockpit", seed(1, ckptfile::fullCockpit("F16CKPT")));
    corpus.add("plaques", seed(2, plaquefile::plaqueFile({plaquefile::fontBody({"WIDE"}, plaquefile::glyphPak(6)),
                                                          plaquefile::fontBody({"TINY"}, plaquefile::glyphPakWithExtraByte(4))},
                                                         {picture(2, 2, 1), picture(30, 9, 2), picture(5, 5, 3)})));
    std::vector<uint8_t> maps = navmapfile::mapEntry("EGYPT", picture(20, 10, 4));
    const std::vector<uint8_t> second = navmapfile::mapEntry("LIBYA", picture(12, 8, 5));
    maps.insert(maps.end(), second.begin(), second.end());
    corpus.add("navmap", seed(3, navmapfile::navMapFile(maps, plaquefile::glyphPak(4),
                                                        navmapfile::overlay(picture(6, 6, 5), true, true))));
    corpus.add("navmap-plain", seed(3, navmapfile::navMapFile({}, {}, navmapfile::overlay(picture(6, 6, 5), false, false))));
    corpus.add("smoke", seed(4, smokefile::smokeFileOf(3)));
    // Layouts whose FORMs claim 64 MB with a shape chunk claiming more than any
    // buffer after the INFO chunk, and 256 small claims side by side.
    for (const uint8_t reader : {uint8_t{0}, uint8_t{1}}) {
        const std::vector<uint8_t> hud = reader == 0
            ? hostile::chunkClaimingAfterChunk({"REAL", "CHUD", "LARG", "COLL"}, "INFO", {1, 2, 3, 4}, "SHAP", hostile::hugeEmptyShape())
            : hostile::chunkClaimingAfterChunk({"CKPT", "MONI"}, "INFO", {1, 2, 3, 4}, "SPOT", {1, 2, 3, 4});
        const std::vector<uint8_t> side = reader == 0
            ? hostile::smallClaimsSideBySide({"REAL", "CHUD", "LARG", "COLL"}, IffWriter().chunk("SHAP", hostile::hugeEmptyShape()).take())
            : hostile::smallClaimsSideBySide({"CKPT", "MONI"}, IffWriter().chunk("SPOT", std::vector<uint8_t>{1, 2}).take());
        std::vector<uint8_t> one = {reader};
        one.insert(one.end(), hud.begin(), hud.end());
        corpus.add(std::string(reader == 0 ? "hud" : "cockpit") + "-claim-after-chunk", one);
        std::vector<uint8_t> many = {reader};
        many.insert(many.end(), side.begin(), side.end());
        corpus.add(std::string(reader == 0 ? "hud" : "cockpit") + "-small-claims", many);
    }
    // A cockpit object name and a navigation map list, each claiming more than
    // any buffer after another chunk: 64 MB names and millions of empty entries.
    std::vector<uint8_t> object = {1};
    const std::vector<uint8_t> cockpit =
        hostile::chunkClaimingAfterChunk({"CKPT", "REAL"}, "INFO", {4, 5}, "OBJS", {'F', '1', '6'});
    object.insert(object.end(), cockpit.begin(), cockpit.end());
    corpus.add("cockpit-object-claim", object);
    std::vector<uint8_t> navmap = {3};
    const std::vector<uint8_t> mapList = hostile::chunkClaimingAfterChunk(
        {"NMAP"}, "TEXT", {'a', 'b'}, "MAPS", {'E', 'G', 'Y', 'P', 'T', 0, 0, 0, 0x37, 0, 0, 0, 'L', 'Z'});
    navmap.insert(navmap.end(), mapList.begin(), mapList.end());
    corpus.add("navmap-claim", navmap);
    return corpus.finish();
}
