// Writes the seed corpus of fuzz_tre into the folder given as argument.
#include "support/ByteWriter.h"
#include "support/TreWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using vftest::TreWriter;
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

    put(TreWriter().build());
    put(TreWriter()
            .file("..\\..\\DATA\\GAMEFLOW\\MAINMENU.PAK", "menu", 1)
            .file("..\\..\\DATA\\FONTS\\HUDFONT.SHP", "font")
            .file(std::string(65, 'P'), "long path")
            .build());
    TreWriter dup;
    dup.file("A.IFF", "first").file("A.IFF", "second").rawEntry("B.IFF", 8 + 3 * 74, 3);
    put(dup.build());
    put(TreWriter().file("A.IFF", "abcdefgh").count(0xFFFFFFFFu).build());
    put(TreWriter().rawEntry("FAR", 0xFFFFFFF0u, 0x20).rawEntry("LONG", 90, 0xFFFFFFFFu).build());
    Bytes cut = TreWriter().file("ONE", "1111").file("TWO", "2222").build();
    cut.resize(8 + 74 + 30);
    put(cut);
    std::printf("%d seeds written to %s\n", count, dir.string().c_str());
    return 0;
}
