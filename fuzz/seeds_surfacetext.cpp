// Writes a seed corpus for fuzz_surfacetext into the folder given as argv[1].
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "support/ByteWriter.h"
#include "support/FontWriter.h"

namespace {

void writeSeed(const std::filesystem::path& dir, const std::string& name, const vftest::ByteWriter& w)
{
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(w.data().data()), static_cast<std::streamsize>(w.size()));
}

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
    if (argc < 2) {
        std::cerr << "usage: seeds_surfacetext <folder>\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    writeSeed(dir, "two_lines.bin", seed(128, vftest::FontPacking::Plain, 10, 40, 0, 20, 1, "Agapy\nquick 0123"));
    writeSeed(dir, "height_advance.bin", seed(128, vftest::FontPacking::LzShapes, 300, 190, 2, 100, 3, "WRAP ME AROUND"));
    writeSeed(dir, "few_glyphs.bin", seed(40, vftest::FontPacking::Plain, 0, 10, 0, 5, 4, "A!a\xC3\xA9"));
    writeSeed(dir, "off_top.bin", seed(100, vftest::FontPacking::Plain, 5, 3, 0, 127, 0, "ggg jjj"));
    return 0;
}
