/*
 * Builds the game data described for AnimationAssets. It encodes shapes, palette ranges, a voice
 * clip, a midgame file, an intro PAK and fonts, and stores them all in one TRE written to a
 * temporary folder. It then points the process-wide AssetManager at that folder and loads the
 * archive. Tests rely on the archive paths and on the entry indices fixed by the order of writes
 * here.
 */
#include "support/AnimationAssets.h"

#include "data/AssetManager.h"
#include "support/AnimWriter.h"
#include "support/ByteWriter.h"
#include "support/FontWriter.h"
#include "support/MidgameWriter.h"
#include "support/OutputCapture.h"
#include "support/PakWriter.h"
#include "support/PaletteWriter.h"
#include "support/VocWriter.h"
#include "support/RleWriter.h"
#include "support/ShapeListWriter.h"
#include "support/TreWriter.h"

namespace vftest {


namespace {

std::vector<uint8_t> box(int width, int height, uint8_t colour)
{
    return encodeRleShape(RleImage::filled(width, height, colour));
}

// A box whose top-left pixel is transparent.
std::vector<uint8_t> notchedBox(int width, int height, uint8_t colour)
{
    RleImage image = RleImage::filled(width, height, colour);
    // Index 255 is what marks this pixel as the transparent one the header describes.
    image.set(0, 0, 255);
    return encodeRleShape(image);
}

std::vector<uint8_t> shapesArchive()
{
    RleImage corner = RleImage::filled(4, 4, 40);
    corner.set(0, 0, 41);
    PakWriter pak;
    // The order of these four plain entries fixes the shapes-archive indices 0 to 3 that tests
    // refer to.
    pak.plain(PakWriter::of({notchedBox(8, 6, 10), notchedBox(8, 6, 11), notchedBox(8, 6, 12), notchedBox(8, 6, 13)}))
        .plain(ShapeListWriter()
                   .shape(box(5, 5, 20))
                   .shape(box(5, 5, 21))
                   .palette(PaletteWriter().palt(PaletteWriter::ramp6()).paltForm())
                   .build())
        .plain(PakWriter::of({box(320, 200, 30)}))
        .plain(PakWriter::of({encodeRleShape(corner)}));
    return pak.build();
}

} // namespace

std::vector<uint8_t> vocClip(const std::vector<uint8_t>& samples, int rate)
{
    return vocFile(samples, rate);
}

AnimationAssets::AnimationAssets()
{
    PakWriter palettes;
    palettes.plain(paletteRange(100, {63, 0, 0})).plain(paletteRange(101, {0, 63, 0}));
    PakWriter fallback;
    fallback.plain(paletteRange(110, {0, 0, 63})).plain(paletteRange(111, {63, 63, 0}));
    PakWriter conversation;
    // Entry 0 is deliberately empty so a palette lookup can hit an entry with no range.
    conversation.plain({}).plain(paletteRange(120, {0, 63, 63}));
    std::vector<uint8_t> tone(200);
    // A square wave: runs of 10 samples at 0x40 then 10 at 0xC0, a period of 20 samples (about 551
    // Hz at 11025 Hz). The 200 samples give 10 periods.
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = i % 20 < 10 ? 0x40 : 0xC0;
    PakWriter voices;
    voices.plain(vocClip(tone));
    PakWriter intro;
    // Twenty-seven filler entries push the font to index 27, making 28 entries in all.
    for (int i = 0; i < 27; ++i) intro.plain(PakWriter::of({box(2, 2, 1)}));
    intro.plain(writeFontPak(128));

    TreWriter tre;
    tre.file(shapesPath, shapesArchive())
        .file(palettesPath, palettes.build())
        .file(voicePath, voices.build())
        .file(fallbackPath, fallback.build())
        .file(conversationPalettesPath, conversation.build())
        .file("..\\..\\DATA\\MIDGAMES\\MIDGAMES.IFF", midgameFile({midgameForm("MG01", {{"DATA", {"HELLO", "WORLD"}}})}))
        .file("..\\..\\DATA\\MIDGAMES\\MID1.PAK", intro.build())
        .file("..\\..\\DATA\\FONTS\\CONVFONT.SHP", writeFontPak(128));
    // The TRE must exist in the folder before the base folder is set and the archive is loaded
    // below.
    dir.write("BIGTRE.TRE", tre.build());

    AssetManager* assets = AssetManager::instance();
    assets->setBaseFolder(dir.path().string());
    OutputCapture quiet;
    assets->loadTreArchives({"BIGTRE.TRE"});
    // These paths name files inside the mounted TRE, so they only resolve once it has loaded.
    assets->optPalettesPakPath = fallbackPath;
    assets->convPalettesPakPath = conversationPalettesPath;
}

std::string AnimationAssets::writeAnim(const std::string& name, const std::vector<uint8_t>& bytes) const
{
    return dir.write(name, bytes).string();
}

} // namespace vftest
