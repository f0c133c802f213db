// Writes a seed corpus for fuzz_surfacetext into the folder given as argv[1].
#include <string>
#include <vector>

#include "support/ByteWriter.h"
#include "support/FontWriter.h"
#include "support/SeedCorpus.h"

namespace {

// Builds one input: the font PAK's size as a little-endian u32, the PAK itself, then x and y as
// i16, start and length cut to their low byte, the fixed bytes 2 and 4, the flags and the text.
vftest::ByteWriter seed(int glyphs, vftest::FontPacking packing, int x, int y, int start, int length, int flags,
                        const std::string& text)
{
    const std::vector<uint8_t> font = vftest::writeFontPak(glyphs, packing);
    vftest::ByteWriter out;
    out.u32le(static_cast<uint32_t>(font.size())).bytes(font);
    out.i16le(x).i16le(y).u8(start & 0xFF).u8(length & 0xFF).u8(2).u8(4).u8(flags).str(text);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    vftest::SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;
    // Ten glyphs per case vary the font packing, position, range, flags and text.
    corpus.add("two_lines.bin", seed(128, vftest::FontPacking::Plain, 10, 40, 0, 20, 1, "Agapy\nquick 0123").data());
    corpus.add("height_advance.bin", seed(128, vftest::FontPacking::LzShapes, 300, 190, 2, 100, 3, "WRAP ME AROUND").data());
    // Only 40 glyphs, with text that ends in two bytes above 0x7F.
    corpus.add("few_glyphs.bin", seed(40, vftest::FontPacking::Plain, 0, 10, 0, 5, 4, "A!a\xC3\xA9").data());
    // The seed starts at y = 3 and asks for a length of 127.
    corpus.add("off_top.bin", seed(100, vftest::FontPacking::Plain, 5, 3, 0, 127, 0, "ggg jjj").data());
    return corpus.finish();
}
