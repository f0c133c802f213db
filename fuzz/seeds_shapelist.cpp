// Writes a seed corpus of shape lists (and a PAK, which callers also feed in
// as a shape list) into the folder given as argument.
#include "support/PakWriter.h"
#include "support/PaletteWriter.h"
#include "support/RleWriter.h"
#include "support/SeedCorpus.h"
#include "support/ShapeListWriter.h"

#include <cstddef>

using namespace vftest;

namespace {

RleImage picture(int w, int h, uint8_t base)
{
    RleImage img = RleImage::filled(w, h, 255, w / 2, h / 2);
    for (int i = 0; i < w * h; ++i)
        if (i % 5 != 2) img.pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(base + i % 9);
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;
    const auto a = encodeRleShape(picture(6, 4, 10));
    const auto b = encodeRleShape(picture(3, 9, 90), RleEncoding::Runs);
    corpus.add("two-shapes", ShapeListWriter().shape(a).shape(b).build());
    corpus.add("with-palt", ShapeListWriter().shape(a).palette(PaletteWriter().palt(PaletteWriter::ramp6()).blwh(PaletteWriter::ramp6()).paltForm()).build());
    corpus.add("with-cmap", ShapeListWriter().shape(b).shape(lzPackShape(a)).palette(PaletteWriter().cmap(PaletteWriter::ramp8(), 7u).palForm()).build());
    corpus.add("empty", ShapeListWriter().build());
    corpus.add("pak", PakWriter().plain(a).lzw(b).build());
    return corpus.finish();
}
