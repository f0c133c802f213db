// Writes a seed corpus for fuzz_textureimage into the folder given as argv[1].
#include <string>

#include "support/ByteWriter.h"
#include "support/SeedCorpus.h"

namespace {

// Header, a palette range of `count` entries from `first`, then the pixels.
vftest::ByteWriter image(int w, int h, int frames, int mode, int first, int count, size_t pixelBytes)
{
    vftest::ByteWriter out;
    out.u16le(w).u16le(h).u16le(frames).u8(mode).i16le(first).i16le(count);
    for (int i = 0; i < count; ++i) out.u8(i % 64).u8((i * 3) % 64).u8((i * 7) % 64);
    for (size_t i = 0; i < pixelBytes; ++i) out.u8(i % 5 == 0 ? 255 : i % 256);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    vftest::SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;
    corpus.add("still_bleed.bin", image(8, 8, 1, 1, 0, 16, 64).data());
    corpus.add("animated.bin", image(4, 4, 3, 0, 250, 6, 48).data());
    corpus.add("frames_short.bin", image(4, 4, 9, 1, 0, 2, 20).data());
    corpus.add("range_outside.bin", image(2, 2, 1, 1, 200, 100, 4).data());
    corpus.add("negative_range.bin", image(3, 1, 1, 0, -4, 8, 3).data());
    corpus.add("huge_size.bin", image(65535, 65535, 65535, 1, 0, 0, 10).data());
    return corpus.finish();
}
