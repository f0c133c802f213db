// Writes a seed corpus of shape data into the folder given as argument.
#include "support/RleWriter.h"
#include "support/SeedCorpus.h"

#include <random>

using namespace vftest;

namespace {

// Starts from a picture filled with 255. For each pixel, rng() % 100 is drawn, and the pixel keeps
// 255 when the value is below transparentPercent. Otherwise the pixel becomes 30 two times in
// three, and a value from 0 to 254 the rest of the time. The seed fixes the result, so the corpus
// is the same on every run.
RleImage picture(int w, int h, unsigned seed, int transparentPercent)
{
    std::mt19937 rng(seed);
    RleImage img = RleImage::filled(w, h, 255, w / 2, h / 2);
    for (auto& p : img.pixels)
        if (static_cast<int>(rng() % 100) >= transparentPercent) p = static_cast<uint8_t>(rng() % 3 ? 30 : rng() % 255);
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;
    // A header of all zeros followed by the end marker, with no rows in between.
    corpus.add("empty", RleWriter().header(0, 0, 0, 0).end().take());
    corpus.add("literal", encodeRleShape(picture(12, 7, 1, 30), RleEncoding::Literal));
    corpus.add("runs", encodeRleShape(picture(20, 9, 2, 40), RleEncoding::Runs));
    corpus.add("auto", encodeRleShape(picture(33, 17, 3, 60), RleEncoding::Auto));
    // A 640 by 2 header followed by a literal starting at -1 and a run block.
    corpus.add("refused", RleWriter().header(640, 2, 1, 0).literal(-1, 0, {1, 2, 3}).runs(0, 1, 4, {7, 9}).end().take());
    // The literal at (300, 210) lies beyond the 399-wide, zero-height header.
    corpus.add("oversize", RleWriter().header(399, 0, 0, 250).literal(300, 210, {1, 2, 3}).end().take());
    // The box is 4 by 1, but the run block carries five values.
    corpus.add("overshoot", RleWriter().box(4, 1).runs(0, 0, 2, {0x00, 0x01, 0x05, 0x07, 0x09}).end().take());
    // The value returned by finish becomes the exit status.
    return corpus.finish();
}
