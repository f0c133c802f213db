// Writes a seed corpus of shape lists (and a PAK, which callers also feed in
// as a shape list) into the folder given as argument.
#include "support/PakWriter.h"
#include "support/PaletteWriter.h"
#include "support/RleWriter.h"
#include "support/ShapeListWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace vftest;

namespace {

void write(const std::filesystem::path& dir, const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      static_cast<std::streamsize>(bytes.size()));
}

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
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const auto a = encodeRleShape(picture(6, 4, 10));
    const auto b = encodeRleShape(picture(3, 9, 90), RleEncoding::Runs);
    write(dir, "two-shapes", ShapeListWriter().shape(a).shape(b).build());
    write(dir, "with-palt", ShapeListWriter().shape(a).palette(PaletteWriter().palt(PaletteWriter::ramp6()).blwh(PaletteWriter::ramp6()).paltForm()).build());
    write(dir, "with-cmap", ShapeListWriter().shape(b).shape(lzPackShape(a)).palette(PaletteWriter().cmap(PaletteWriter::ramp8(), 7u).palForm()).build());
    write(dir, "empty", ShapeListWriter().build());
    write(dir, "pak", PakWriter().plain(a).lzw(b).build());
    return 0;
}
