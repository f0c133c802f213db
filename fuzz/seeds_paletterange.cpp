// Writes a seed corpus for fuzz_paletterange into the folder given as argv[1].
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "support/ByteWriter.h"

namespace {

void writeSeed(const std::filesystem::path& dir, const std::string& name, const vftest::ByteWriter& w)
{
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(w.data().data()), static_cast<std::streamsize>(w.size()));
}

vftest::ByteWriter& range(vftest::ByteWriter& out, int first, int count, int present)
{
    out.i16le(first).i16le(count);
    for (int i = 0; i < present; ++i) out.u8(63).u8(i % 64).u8(70);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: seeds_paletterange <folder>\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    vftest::ByteWriter whole, several, cut, outside;
    writeSeed(dir, "whole.bin", range(whole, 0, 256, 256));
    range(several, 0, 2, 2);
    range(several, 250, 6, 6);
    writeSeed(dir, "several.bin", range(several, 16, 4, 4));
    writeSeed(dir, "cut.bin", range(cut, 10, 50, 7));
    writeSeed(dir, "outside.bin", range(outside, 250, 7, 7));
    return 0;
}
