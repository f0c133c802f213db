// Writes a seed corpus of object files (FORM REAL) into the folder given as argv[1].
#include "support/HostileFileWriter.h"
#include "support/IffWriter.h"
#include "support/ObjectWriter.h"
#include "support/SeedCorpus.h"

using namespace vftest;
using namespace vftest::objfile;

int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;

    // Two meshes from meshPoly: the first takes arguments (12, 4), and the second takes (6, 2)
    // plus a third argument of 3.
    corpus.add("mesh", realFile(polyAppr(meshPoly(12, 4))));
    corpus.add("textured", realFile(polyAppr(meshPoly(6, 2, 3))));

    const Bytes frames = patternPixels(8, 12, 1);
    // half holds the first 8 × 2 = 16 bytes of frames. It is reused for the chained and packed
    // textures.
    const Bytes half(frames.begin(), frames.begin() + 8 * 2);
    IffWriter txms;
    // Three TXMA chunks are built from the same 8-wide frames, written as raw, LZ and a chain of
    // three halves. They are followed by a packed TXMP built from half.
    txms.chunk("TXMA", txmaRaw("RAW", 8, 4, 3, frames))
        .chunk("TXMA", txmaLz("LZ", 8, 4, 3, frames))
        .chunk("TXMA", txmaChain("CHAIN", 8, 4, 3, {half, half, half}))
        .chunk("TXMP", txmpPacked("PACKED", 8, 4, half));
    corpus.add("animated", realFile(polyAppr(IffWriter().form("TXMS", txms).take())));

    IffWriter poly;
    // One POLY holds four vertices, two detail levels, a triangle FORM, a quad FORM and an ATTR
    // chunk.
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

    // A 6 by 4 sprite filled with colour 7, whose pixel at (0, 0) is then set to 255.
    RleImage sprite = RleImage::filled(6, 4, 7, 3, 2);
    sprite.set(0, 0, 255);
    // The ANIM FORM holds a two-byte SEQU and a SHAP chunk that holds the same sprite twice.
    const Bytes anim =
        IffWriter().form("ANIM", IffWriter().chunk("SEQU", Bytes{0, 1}).chunk("SHAP", spriteShapes({sprite, sprite}))).take();
    corpus.add("sprites", realFile(anim));

    // The object half, naming the files the fuzz target's archive holds ("A" and "B").
    corpus.add("aircraft", realFile(polyAppr(planformPoly()), aircraftObjt("A", "B", "B", {{2, "A"}, {1, "B"}, {3, "X"}})));
    // A missile object with an empty appearance part, naming the file "B".
    corpus.add("missile", realFile({}, missileObjt("B")));
    IffWriter objt;
    // One OBJT holding a FORM of each kind, from GRND to RNWY. GRND nests a DYNM FORM, AFTB nests
    // APPR and AFTB again, and RNWY is empty.
    objt.form("GRND", IffWriter().chunk("DAMG", Bytes{9}).chunk("TRGT", Bytes{2}).form("DYNM", IffWriter().chunk("ATMO", Bytes{0, 1, 0, 0}).chunk("THRS", thrsLong(100))))
        .form("SWPN", IffWriter().chunk("DATA", swpnData(20, "B")).chunk("SIGN", Bytes{1, 2, 3}))
        .form("BOMB", IffWriter().chunk("DATA", bombData(1, 2)).chunk("WDAT", wdat(1, 2, 3, 4)))
        .form("PODR", IffWriter().chunk("DATA", podData("A", 4)))
        .form("AFTB", IffWriter().form("APPR", IffWriter().form("AFTB", planformPoly())))
        .form("ORNT", IffWriter().form("DAMG", damageTable({sysm(3, {{1, "GUN", "NOSE"}})})))
        .form("RNWY", IffWriter());
    corpus.add("kinds", realFile({}, objt.take()));
    // The loadout seed is a bare WEAP FORM with no REAL wrapper.
    corpus.add("loadout", IffWriter().form("WEAP", IffWriter().chunk("WPNS", wpns({{1, "B"}})).chunk("HPTS", hpts({{1, 2, 3, 4}}))).take());
    // Small files whose FORMs claim 64 MB, once, side by side and nested:
    // the reader must cost what they hold. The bare loadout FORM is what the
    // target reads as a loadout file.
    const std::vector<std::string> weap{"REAL", "OBJT", "JETP", "WEAP"};
    const std::vector<std::string> mesh{"REAL", "APPR", "POLY"};
    // under takes path by value and appends more to that copy. This leaves weap and mesh unchanged
    // between calls. For example, under(weap, {"WPNS"}) gives REAL OBJT JETP WEAP WPNS.
    const auto under = [](std::vector<std::string> path, std::vector<std::string> more) {
        path.insert(path.end(), more.begin(), more.end());
        return path;
    };
    // Each call below pairs a FORM path with the payload placed at its innermost level. The
    // payload sizes range from 8 to 32 bytes.
    corpus.addClaimingForms("claims-loadout", {"WEAP", "WPNS"}, Bytes(10, 1));
    corpus.addClaimingForms("claims-weapons", under(weap, {"WPNS"}), Bytes(10, 1));
    corpus.addClaimingForms("claims-hardpoints", under(weap, {"HPTS"}), Bytes(26, 1));
    corpus.addClaimingForms("claims-systems", under(weap, {"DAMG", "SYSM"}), Bytes(20, 1));
    corpus.addClaimingForms("claims-children", {"REAL", "OBJT", "JETP", "CHLD"}, Bytes(32, 0));
    corpus.addClaimingForms("claims-vertices", under(mesh, {"VERT"}), Bytes(12, 1));
    corpus.addClaimingForms("claims-attributes", under(mesh, {"ATTR"}), Bytes(18, 1));
    corpus.addClaimingForms("claims-faces", under(mesh, {"TRIS", "FACE"}), Bytes(8, 1));
    corpus.addClaimingForms("claims-quads", under(mesh, {"QUAD", "MAPS"}), Bytes(20, 1));
    corpus.addClaimingForms("claims-levels", under(mesh, {"DETA", "LVL0"}), Bytes(10, 1));
    // The two texture claims carry real LZ-coded textures built from 8 by 8 pattern pixels, not
    // filler bytes.
    corpus.addClaimingForms("claims-still-texture", under(mesh, {"TXMS", "TXMP"}), txmpLz("TEX", 8, 8, patternPixels(8, 8, 1)));
    corpus.addClaimingForms("claims-animated-texture", under(mesh, {"TXMS", "TXMA"}), txmaLz("TEX", 8, 4, 2, patternPixels(8, 8, 1)));
    // The payload here is eight literal bytes, not a writer's output.
    corpus.addClaimingForms("claims-frames", {"REAL", "APPR", "ANIM", "SHAP"},
                            Bytes{0xF4, 0xFF, 0xFF, 0x03, 0xF0, 0xFF, 0xFF, 0x00});
    // Sprite frames: a hundred shapes of a few bytes, each claiming the largest frame.
    corpus.add("huge-frames", IffWriter().form("REAL", IffWriter().form("APPR", IffWriter().form("ANIM",
        IffWriter().chunk("SHAP", hostile::hugeShapeArchive(100)).take()).take()).take()).take());
    // The value returned by finish becomes the exit status.
    return corpus.finish();
}
