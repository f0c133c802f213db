// Writes the seed corpus of fuzz_iso into the folder given as argument: disc
// images reduced to the user data of their sectors from 16 on.
#include "support/DiscImageWriter.h"
#include "support/SeedCorpus.h"
#include "support/TreWriter.h"

#include <string>
#include <vector>

using vftest::DiscImageWriter;
using vftest::TreWriter;
using Bytes = std::vector<uint8_t>;

int main(int argc, char** argv)
{
    vftest::SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;
    // Every seed of this file goes through put. It builds the image and keeps only the user data
    // of sectors 16 onward.
    auto put = [&](const DiscImageWriter& w) { corpus.add(DiscImageWriter::userDataOf(w.build(), 16)); };

    put(DiscImageWriter()
            .file("BIGTRE.TRE", TreWriter().file("..\\..\\DATA\\A.IFF", "a").build())
            .file("EMPTY", Bytes{})
            .file("SPAN", Bytes(5000, 0x5A))
            .directory("SUB"));
    DiscImageWriter many;
    // Makes 40 files named F0;1 to F39;1, each holding its index as decimal text.
    for (int i = 0; i < 40; ++i) many.file("F" + std::to_string(i) + ";1", std::to_string(i));
    put(many);
    // A record of 2048 zero bytes is placed by itself after a sector break, between two ordinary
    // files.
    put(DiscImageWriter().file("A", "a").breakSector().rawRecord(Bytes(2048, 0)).file("B", "b"));
    Bytes shortRecord = DiscImageWriter::record("SHORT", 30, 1, false);
    // The record is built for the file SHORT and then has its first byte overwritten with 20.
    shortRecord[0] = 20;
    put(DiscImageWriter().file("A", "a").rawRecord(shortRecord).file("B", "b"));
    // The first file has 0xFFFFFFFF in the first slot of its option pair and the second file has
    // it in the second slot. The other slot is nullopt in each case.
    put(DiscImageWriter()
            .file("FAR", Bytes{1, 2, 3}, {0xFFFFFFFFu, std::nullopt})
            .file("HUGE", Bytes{4}, {std::nullopt, 0xFFFFFFFFu}));
    put(DiscImageWriter().file("A", "a").descriptorType(2));
    put(DiscImageWriter().file("A", "a").rootSize(0xFFFFFFFFu));
    return corpus.finish();
}
