// Writes a seed corpus of object files (FORM REAL) into the folder given as argv[1].
#include "support/IffWriter.h"
#include "support/ObjectWriter.h"
#include "support/SeedCorpus.h"

using namespace vftest;
using namespace vftest::objfile;

int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;

    corpus.add("mesh", realFile(polyAppr(meshPoly(12, 4))));
    corpus.add("textured", realFile(polyAppr(meshPoly(6, 2, 3))));

    const Bytes frames = patternPixels(8, 12, 1);
    const Bytes half(frames.begin(), frames.begin() + 8 * 2);
    IffWriter txms;
    txms.chunk("TXMA", txmaRaw("RAW", 8, 4, 3, frames))
        .chunk("TXMA", txmaLz("LZ", 8, 4, 3, frames))
        .chunk("TXMA", txmaChain("CHAIN", 8, 4, 3, {half, half, half}))
        .chunk("TXMP", txmpPacked("PACKED", 8, 4, half));
    corpus.add("animated", realFile(polyAppr(IffWriter().form("TXMS", txms).take())));

    IffWriter poly;
    poly.chunk("VERT", vert({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}}))
        .form("DETA", IffWriter().chunk("LVL0", level(10, {0, 1, 2})).chunk("LVL1", level(20, {1})))
        .form("TRIS", IffWriter()
                          .chunk("VTRI", vtri({{1, 0, 1, 2, 5, 0, 0, 1}}))
                          .chunk("UVXY", uvxy({{0, 0, {0, 0, 1, 0, 1, 1}}})))
        .form("QUAD", IffWriter()
                          .chunk("FACE", quadFaces({{1, 3, {0, 1, 2, 3}}}))
                          .chunk("MAPS", maps({{0, 0, {0, 0, 1, 0, 1, 1, 0, 1}}})))
        .chunk("ATTR", attr({{0, 'T'}, {1, 'Q'}, {2, 'L'}}));
    corpus.add("faces", realFile(polyAppr(poly.take())));

    RleImage sprite = RleImage::filled(6, 4, 7, 3, 2);
    sprite.set(0, 0, 255);
    const Bytes anim =
        IffWriter().form("ANIM", IffWriter().chunk("SEQU", Bytes{0, 1}).chunk("SHAP", spriteShapes({sprite, sprite}))).take();
    corpus.add("sprites", realFile(anim));
    return corpus.finish();
}
