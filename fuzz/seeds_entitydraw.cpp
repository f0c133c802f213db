// Writes a seed corpus of object files to draw into the folder given as argv[1].
#include "support/IffWriter.h"
#include "support/ObjectWriter.h"
#include "support/SeedCorpus.h"

using namespace vftest;
using namespace vftest::objfile;

int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;

    corpus.add("cube", realFile(polyAppr(cubePoly(40))));
    corpus.add("mesh", realFile(polyAppr(meshPoly(12, 4))));
    corpus.add("textured", realFile(polyAppr(meshPoly(6, 2, 3))));

    // Every kind of face: attributed triangles, quads and lines, two-sided
    // faces, additive and texture-only styles, maps onto both, a degenerate
    // triangle and a face naming a vertex that does not exist.
    IffWriter poly;
    poly.chunk("VERT", vert({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}, {2, 2, 2}}))
        .form("DETA", IffWriter().chunk("LVL0", level(10, {0, 1, 2, 3, 4, 5})).chunk("LVL1", level(20, {1, 5})))
        .form("TRIS", IffWriter()
                          .chunk("VTRI", vtri({{1, 0, 1, 2, 5, 0, 0, 1},
                                               {2, 0, 2, 3, 6, 0, 0, 0},
                                               {6, 1, 1, 4, 7, 0, 0, 0},
                                               {9, 0, 3, 9, 8, 0, 0, 1}}))
                          .chunk("UVXY", uvxy({{0, 0, {0, 0, 1, 0, 1, 1}}, {2, 0, {0, 0, 4, 0, 4, 4}}})))
        .form("QUAD", IffWriter()
                          .chunk("FACE", quadFaces({{1, 3, {0, 1, 2, 3}}, {2, 0, {0, 1, 2, 3}}}))
                          .chunk("MAPS", maps({{0, 0, {0, 0, 1, 0, 1, 1, 0, 1}}})))
        .chunk("ATTR", attr({{0, 'T'}, {1, 'Q', 0, 1}, {2, 'L'}, {3, 'T'}, {4, 'Q'}, {5, 'T', 0, 1}}))
        .form("TXMS", mixedTextures(1));
    corpus.add("faces", realFile(polyAppr(poly.take())));

    // An aircraft with a part and an afterburner child.
    corpus.add("aircraft", realFile(polyAppr(planformPoly()), aircraftObjt("A", "B", "B", {{2, "A"}})));
    return corpus.finish();
}
