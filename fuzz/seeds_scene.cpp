// Writes the seed corpus of fuzz_scene into the folder given as argument:
// option screens with their shapes and palettes archives.
#include "support/AnimWriter.h"
#include "support/OptionsWriter.h"
#include "support/PakWriter.h"
#include "support/PaletteWriter.h"
#include "support/SceneSource.h"
#include "support/SeedCorpus.h"
#include "support/ShapeListWriter.h"

#include <cstdint>
#include <vector>

using namespace vftest;
using Bytes = std::vector<uint8_t>;

namespace {

void append32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

Bytes input(const Bytes& options, const Bytes& shapes, const Bytes& palettes)
{
    Bytes out;
    append32(out, static_cast<uint32_t>(options.size()));
    append32(out, static_cast<uint32_t>(shapes.size()));
    out.insert(out.end(), options.begin(), options.end());
    out.insert(out.end(), shapes.begin(), shapes.end());
    out.insert(out.end(), palettes.begin(), palettes.end());
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;

    // Every entry the sample screens, the ledger and the kill board name:
    // nested PAKs of shapes and shape lists, the page-turn shapes (41) and the
    // board with its palette (123).
    PakWriter shapes;
    for (int i = 0; i < 124; ++i) {
        const uint8_t c = static_cast<uint8_t>(i);
        if (i == 123)
            shapes.plain(ShapeListWriter()
                             .shape(boxShape({0, 0, 20, 20, 7}))
                             .palette(PaletteWriter().palt(PaletteWriter::ramp6()).paltForm())
                             .build());
        else if (i % 2)
            shapes.plain(boxShapes({{0, 0, 4, 4, c}, {10, 10, 3, 3, static_cast<uint8_t>(c + 1)}}));
        else
            shapes.plain(boxShapeList({{0, 0, 5, 5, c}}));
    }
    PakWriter palettes;
    for (uint16_t i = 0; i < 4; ++i) palettes.plain(paletteRange(static_cast<uint16_t>(i * 30), {10, 20, 30, 40, 50, 60}));
    const Bytes options = OptionsWriter::write(OptionsWriter::sample());
    const Bytes whole = input(options, shapes.build(), palettes.build());
    corpus.add("sample.bin", whole);
    corpus.add("cut.bin", Bytes(whole.begin(), whole.begin() + whole.size() / 2));
    return corpus.finish();
}
