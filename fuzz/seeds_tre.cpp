// Writes the seed corpus of fuzz_tre into the folder given as argument.
#include "support/ByteWriter.h"
#include "support/SeedCorpus.h"
#include "support/TreWriter.h"

#include <string>
#include <vector>

using vftest::TreWriter;
using Bytes = std::vector<uint8_t>;

int main(int argc, char** argv)
{
    vftest::SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;

    // An archive with no files.
    corpus.add(TreWriter().build());
    // Real-looking paths, plus a 65-character path of repeated P.
    corpus.add(TreWriter()
            .file("..\\..\\DATA\\GAMEFLOW\\MAINMENU.PAK", "menu", 1)
            .file("..\\..\\DATA\\FONTS\\HUDFONT.SHP", "font")
            .file(std::string(65, 'P'), "long path")
            .build());
    TreWriter dup;
    // Two files with the same name, then a raw entry whose value is 8 + 3 * 74 = 230.
    dup.file("A.IFF", "first").file("A.IFF", "second").rawEntry("B.IFF", 8 + 3 * 74, 3);
    corpus.add(dup.build());
    // The file count is forced to 0xFFFFFFFF whatever the entries hold.
    corpus.add(TreWriter().file("A.IFF", "abcdefgh").count(0xFFFFFFFFu).build());
    corpus.add(TreWriter().rawEntry("FAR", 0xFFFFFFF0u, 0x20).rawEntry("LONG", 90, 0xFFFFFFFFu).build());
    Bytes cut = TreWriter().file("ONE", "1111").file("TWO", "2222").build();
    // Cut to 8 + 74 + 30 = 112 bytes, which is shorter than both files built.
    cut.resize(8 + 74 + 30);
    corpus.add(cut);
    return corpus.finish();
}
