// Writes a seed corpus of cut-scene files, and of shapes archives, into the
// folder given as argument.
#include "support/AnimWriter.h"
#include "support/HostileFileWriter.h"
#include "support/IffWriter.h"
#include "support/PakWriter.h"
#include "support/PaletteWriter.h"
#include "support/RleWriter.h"
#include "support/SeedCorpus.h"
#include "support/ShapeListWriter.h"

using namespace vftest;

// Builds cut-scene files and shapes archives with the vftest writers and adds each to the seed
// corpus, returning 2 when the corpus is unusable and finish's result otherwise. One shapes path
// and one layer record are shared, so the background, foreground and sprite records all point at
// the same archive.
int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;
    const std::string shapes = "..\\..\\DATA\\MIDGAMES\\MID1.PAK";
    AnimLayerRecord layer{shapes, "..\\..\\DATA\\GAMEFLOW\\OPTPALS.PAK", 0, 3, 1, 0, -10, 30, 100, 30, 2, 0};
    AnimSpriteRecord sprite;
    sprite.shapesPath = shapes;
    sprite.startX = 40;
    sprite.endX = 80;
    sprite.stepX = 1;
    sprite.loop = 1;
    AnimCharacterRecord character;
    character.name = "FACE";
    character.talking = 1;
    character.paletteEntry = 2;
    AnimTextRecord text;
    text.midgameKey = "MG01";
    text.x = 40;
    text.y = 170;
    // Two shots: the first fills every record kind this writer offers, using the same layer as
    // background and as foreground; the second carries nothing but a timing of 0.
    corpus.add("intro", animFile({AnimShotWriter()
                                      .timing(20, 1, 3)
                                      .sound("..\\..\\DATA\\MIDGAMES\\MIDVOC.PAK", 0)
                                      .backgrounds({layer})
                                      .sprites({sprite})
                                      .characters({character})
                                      .foregrounds({layer}, true)
                                      .texts({text}),
                                  AnimShotWriter().timing(0)}));
    // A cut-scene file with no shots at all.
    corpus.add("empty", animFile({}));

    const std::vector<uint8_t> box = encodeRleShape(RleImage::filled(6, 4, 9));
    // A PAK whose single entry is itself a PAK holding the same RLE shape twice.
    corpus.add("shapes-pak", PakWriter().plain(PakWriter().plain(box).plain(box).build()).build());
    // Here the PAK's entry is a shape list pairing that shape with a palette form.
    corpus.add("shape-list", PakWriter()
                                 .plain(ShapeListWriter()
                                            .shape(box)
                                            .palette(PaletteWriter().palt(PaletteWriter::ramp6()).paltForm())
                                            .build())
                                 .build());
    // 256 shots side by side, each claiming 256 KB.
    corpus.add("small-claims", hostile::smallClaimsSideBySide({"ANIM", "SHOT"}, IffWriter().chunk("SHTP", std::vector<uint8_t>{1, 0, 2, 0}).take()));
    return corpus.finish();
}
