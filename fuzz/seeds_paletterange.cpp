// Writes a seed corpus for fuzz_paletterange into the folder given as argv[1].
#include <string>

#include "support/ByteWriter.h"
#include "support/SeedCorpus.h"

namespace {

// Writes first and count as signed 16-bit little-endian values, followed by present triples of
// (63, i % 64, 70). The value of present may be below count. For example, range(cut, 10, 50, 7)
// writes 50 as the count but only 7 triples.
vftest::ByteWriter& range(vftest::ByteWriter& out, int first, int count, int present)
{
    out.i16le(first).i16le(count);
    for (int i = 0; i < present; ++i) out.u8(63).u8(i % 64).u8(70);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    vftest::SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;
    vftest::ByteWriter whole, several, cut, outside;
    // 256 entries starting at 0, all present.
    corpus.add("whole.bin", range(whole, 0, 256, 256).data());
    // Three ranges are written one after another into the same writer, and only the final call's
    // data is added.
    range(several, 0, 2, 2);
    range(several, 250, 6, 6);
    corpus.add("several.bin", range(several, 16, 4, 4).data());
    corpus.add("cut.bin", range(cut, 10, 50, 7).data());
    // Starting at 250 with 7 entries reaches index 256, one past the last index written by
    // whole.bin.
    corpus.add("outside.bin", range(outside, 250, 7, 7).data());
    return corpus.finish();
}
