// Writes the seed corpus of fuzz_iff into the folder given as argument.
#include "support/ByteWriter.h"
#include "support/IffWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using vftest::ByteWriter;
using vftest::IffWriter;
using Bytes = std::vector<uint8_t>;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    int count = 0;
    auto put = [&](const std::vector<uint8_t>& bytes) {
        std::ofstream(dir / ("seed" + std::to_string(count++)), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };

    const Bytes fields = ByteWriter().u8(1).u8(8).u8(17).u8(4).u16le(0x1234).str("NAME").u8(0).u32be(7).take();
    IffWriter leafs;
    leafs.chunk("DATA", fields).chunk("INFO", Bytes{1, 2, 3}).chunk("NAME", std::string("PILOT")).chunk("PALT", Bytes{});
    IffWriter sub;
    sub.form("SUBF", leafs).chunk("A", Bytes{5});
    IffWriter root;
    root.form("ROOT", IffWriter().form("LIST", sub).chunk("DATA", fields));
    put(root.data());
    put(IffWriter().form("ROOT", leafs).form("OTHR", leafs).take());
    put(IffWriter().chunk("INFO", Bytes{1, 2, 3}, IffWriter::Options::unpadded()).chunk("PALT", Bytes{1, 2}).take());
    put(IffWriter().chunk("INFO", Bytes{1, 2, 3}, IffWriter::Options::unpadded()).chunk("AABB", Bytes{1, 2}).take());
    put(IffWriter().form("ROOT", leafs.data(), IffWriter::Options::sized(200)).truncate(40).take());
    put(IffWriter().chunk("DATA", fields, IffWriter::Options::sized(0xFFFFFF00u)).take());
    put(IffWriter().form("ROOT", Bytes{}, IffWriter::Options::sized(2)).chunk("DATA", fields).take());
    put(IffWriter().chunk(std::string("A\0\0\0", 4), fields).raw(Bytes{1, 2, 3}).take());
    std::printf("%d seeds written to %s\n", count, dir.string().c_str());
    return 0;
}
