#include "support/SyntheticDataSet.h"

#include "support/AnimWriter.h"
#include "support/AnimationAssets.h"
#include "support/MainMenuWriter.h"
#include "support/MidgameWriter.h"
#include "support/MusicBankWriter.h"
#include "support/MusicData.h"
#include "support/ObjViewWriter.h"
#include "support/ObjectWriter.h"
#include "support/PakWriter.h"
#include "support/PaletteWriter.h"
#include "support/RleWriter.h"
#include "support/SmokeSetWriter.h"
#include "support/SparsePakWriter.h"
#include "support/SyntheticCampaign.h"
#include "support/SyntheticCatalogue.h"
#include "support/SyntheticGameFiles.h"
#include "support/SyntheticScreens.h"
#include "support/LetterFont.h"
#include "support/TreWriter.h"
#include "support/VocWriter.h"

#include "audio/HXMusic.h"
#include "engine/Loader.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>

namespace vftest {

namespace {

std::vector<uint8_t> shape(int width, int height, uint8_t colour)
{
    return encodeRleShape(RleImage::filled(width, height, colour));
}

// An arrow of `colour` with a darker rim, `size` pixels tall.
std::vector<uint8_t> arrow(int size, uint8_t colour, uint8_t rim)
{
    RleImage image = RleImage::filled(size, size, 255);
    for (int row = 0; row < size; ++row)
        for (int column = 0; column <= row && column < size; ++column)
            image.set(column, row, column == 0 || column == row || row == size - 1 ? rim : colour);
    return encodeRleShape(image);
}

std::vector<uint8_t> mainMenu()
{
    // Each button carries its label. The menu's own palette range gives the
    // sky its colour, and the save/load dialog and the labels theirs.
    return mainmenu::archive(syntheticMenuButtons(kSyntheticButtonColour, kSyntheticPressedColour),
                             shape(232, 100, kSyntheticBoardColour),
                             syntheticDialogRange(kSyntheticMenuSkyColour, {{kSyntheticMenuSkyColour, {16, 32, 56}}}));
}

// A 320 x 200 picture, transparent but for the rows [top, bottom) between
// columns [left, right), which are `colour`.
std::vector<uint8_t> band(int left, int right, int top, int bottom, uint8_t colour)
{
    RleImage image = RleImage::filled(320, 200, 255);
    for (int row = top; row < bottom; ++row)
        for (int column = left; column < right; ++column) image.set(column, row, colour);
    return encodeRleShape(image);
}

// The result page's colours: the first page's backdrop and its blinking
// box; the second page (whose palette is all the display shows) and the
// seven tally shapes.
std::vector<uint8_t> resultPageRange()
{
    return paletteRange(kSyntheticResultColour, {20, 20, 40, 63, 50, 0, 63, 20, 0});
}

std::vector<uint8_t> tallyPageRange()
{
    std::vector<uint8_t> triples = {10, 30, 10};
    for (int mark = 0; mark < 7; ++mark) triples.insert(triples.end(), {63, 63, static_cast<uint8_t>(9 * mark)});
    return paletteRange(kSyntheticTallyPageColour, triples);
}

// The map's land and sea, and the trail's colour (246) at the end of the range.
std::vector<uint8_t> mapRange()
{
    std::vector<uint8_t> triples;
    for (int colour = kSyntheticMapLandColour; colour <= 246; ++colour) {
        if (colour == kSyntheticMapLandColour)
            triples.insert(triples.end(), {30, 40, 10});
        else if (colour == kSyntheticMapSeaColour)
            triples.insert(triples.end(), {5, 15, 45});
        else
            triples.insert(triples.end(), {63, 10, 10});
    }
    return paletteRange(kSyntheticMapLandColour, triples);
}

// Tally marks 0 to 6, each in its own colour: for the air kills (1 to 3)
// and the ground kills (4 to 6) a stroke for one kill, four struck through
// for five and a crossed pair of bundles for ten.
std::vector<uint8_t> tallyMarks()
{
    std::vector<std::vector<uint8_t>> marks;
    for (int mark = 0; mark < 7; ++mark) {
        const auto ink = static_cast<uint8_t>(kSyntheticTallyPageColour + 1 + mark);
        const int worth = mark == 0 ? 0 : (mark - 1) % 3;  // 0 one, 1 five, 2 ten
        RleImage image = RleImage::filled(worth == 0 ? 3 : 14, 12, 255);
        const int strokes = worth == 0 ? 1 : 4;
        for (int s = 0; s < strokes; ++s)
            for (int row = 0; row < 12; ++row) image.set(worth == 0 ? 1 : 1 + 3 * s, row, ink);
        if (worth >= 1)
            for (int column = 0; column < 14; ++column) image.set(column, 10 - column * 9 / 13, ink);
        if (worth == 2)
            for (int column = 0; column < 14; ++column) image.set(column, 1 + column * 9 / 13, ink);
        marks.push_back(encodeRleShape(image));
    }
    return PakWriter::of(marks);
}

// The menu's backdrop: the sky (back layer), the hills (front layer) and a
// cloud, with the palette ranges of the hills and the cloud.
std::vector<uint8_t> menuPalettes()
{
    SparsePakWriter entries;
    entries.entry(24, paletteRange(kSyntheticMenuHillColour, {12, 30, 12}))
        .entry(21, paletteRange(kSyntheticMenuCloudColour, {60, 60, 60}))
        .entry(20, resultPageRange())
        .entry(19, tallyPageRange())
        .entry(23, mapRange())
        .entry(kSyntheticCampaignPalette, syntheticCampaignPalette())
        .entries(syntheticScreenPalettes());
    return entries.build(31);
}

// The result page's backdrop and its tally page, with their words.
std::vector<uint8_t> resultBackdrop()
{
    RleImage page = RleImage::filled(320, 200, kSyntheticResultColour);
    letterfont::writeCentred(page, 0, 30, 320, 10, "MISSION OVER", kSyntheticResultBlinkColour);
    letterfont::writeCentred(page, 0, 160, 320, 10, "CLICK TO SEE YOUR KILLS", kSyntheticResultBlinkColour);
    return encodeRleShape(page);
}

std::vector<uint8_t> tallyPage()
{
    const auto ink = static_cast<uint8_t>(kSyntheticTallyPageColour + 1);
    RleImage page = RleImage::filled(320, 200, kSyntheticTallyPageColour);
    letterfont::writeCentred(page, 0, 30, 320, 10, "YOUR KILLS", ink);
    letterfont::write(page, 40, 75, "AIR", ink);
    letterfont::write(page, 40, 95, "GROUND", ink);
    letterfont::writeCentred(page, 0, 170, 320, 10, "CLICK TO GO ON", ink);
    return encodeRleShape(page);
}

std::vector<uint8_t> optionShapes()
{
    SparsePakWriter entries;
    entries.entry(44, mainmenu::nestedShape(band(0, 320, 150, 200, kSyntheticMenuHillColour)))
        .entry(116, mainmenu::nestedShape(shape(320, 200, kSyntheticMenuSkyColour)))
        // The result page: its backdrop with a box blinking over it, then the
        // page of tally marks.
        .entry(143, PakWriter::of({band(140, 180, 80, 100, kSyntheticResultBlinkColour), resultBackdrop(),
                                   band(140, 180, 80, 100, kSyntheticResultBlinkColour + 1)}))
        .entry(141, mainmenu::nestedShape(tallyPage()))
        .entry(142, tallyMarks());
    // The mission map's seven pieces: land and sea in turn, so that the
    // picture shows where each piece lies.
    for (size_t piece = 128; piece <= 134; ++piece)
        entries.entry(piece, mainmenu::nestedShape(
                                 shape(320, 200, piece % 2 ? kSyntheticMapSeaColour : kSyntheticMapLandColour)));
    entries.entries(syntheticCampaignShapes()).entries(syntheticCatalogueShapes()).entries(syntheticScreenShapes());
    return entries.build(161);
}

std::vector<uint8_t> midgameShapes()
{
    return mainmenu::sparsePak(21, {{20, mainmenu::nestedShape(band(10, 40, 5, 20, kSyntheticMenuCloudColour))}});
}

const char* const kIntroPack = "..\\..\\DATA\\MIDGAMES\\MID1.PAK";
const char* const kIntroPalettes = "..\\..\\DATA\\MIDGAMES\\MIDPALS.PAK";
const char* const kIntroVoices = "..\\..\\DATA\\MIDGAMES\\MIDVOC.PAK";

std::vector<uint8_t> shapePak(const std::vector<std::vector<uint8_t>>& shapes)
{
    PakWriter pak;
    for (const auto& s : shapes) pak.plain(s);
    return pak.build();
}

// A small plane pointing right, in `colour`, with a transparent corner.
std::vector<uint8_t> plane(int span, uint8_t colour)
{
    RleImage image = RleImage::filled(24, 9, 255);
    for (int column = 0; column < 24; ++column) image.set(column, 4, colour);
    for (int row = 4 - span; row <= 4 + span; ++row) image.set(10, row, colour), image.set(11, row, colour);
    for (int row = 2; row <= 6; ++row) image.set(1, row, colour);
    return encodeRleShape(image);
}

// The page of the death animation: dusk, with what happened and what the
// player can do now, between the letterbox's bars (rows 23 to 151).
std::vector<uint8_t> deathPage()
{
    const auto ink = static_cast<uint8_t>(kSyntheticIntroTextColour);
    RleImage page = RleImage::filled(320, 200, kSyntheticIntroDuskColour);
    letterfont::writeCentred(page, 0, 40, 320, 10, "YOU WERE KILLED IN THE CRASH", ink);
    letterfont::writeCentred(page, 0, 70, 320, 10, "YOUR CAREER IS OVER", ink);
    letterfont::writeCentred(page, 0, 110, 320, 10, "A SAVED CAREER CAN BE LOADED", ink);
    letterfont::writeCentred(page, 0, 124, 320, 10, "FROM THE MAIN MENU", ink);
    return encodeRleShape(page);
}

// The intro's pictures: entry 0 the sky, 1 the plane's frames (wings
// flapping), 2 the dusk, 3 the ground strip, 4 the death animation's page,
// 27 the intro font.
std::vector<uint8_t> introPack()
{
    PakWriter pak;
    pak.plain(shapePak({shape(320, 200, kSyntheticIntroSkyColour)}))
        .plain(shapePak({plane(4, kSyntheticIntroPlaneColour), plane(4, kSyntheticIntroPlaneColour),
                         plane(2, kSyntheticIntroPlaneColour), plane(3, kSyntheticIntroPlaneColour)}))
        .plain(shapePak({shape(320, 200, kSyntheticIntroDuskColour)}))
        .plain(shapePak({shape(320, 30, kSyntheticIntroGroundColour)}));
    pak.plain(shapePak({deathPage()}));
    for (int i = 5; i < 27; ++i) pak.plain(shapePak({shape(1, 1, 0)}));
    // The intro's own font: the set's letters in the intro's text colour.
    pak.plain(letterfont::fontPak(static_cast<uint8_t>(kSyntheticIntroTextColour)));
    return pak.build();
}

// The intro's colours, 6-bit: sky, plane, dusk, ground, text; colour 0, the
// letterbox's, black; and the death page's, which has no other layer to
// bring the black: one range from the letterbox's black through the game's
// own colours to the dusk, ground and text.
std::vector<uint8_t> introPalettes()
{
    const std::vector<uint8_t> dusk = {40, 12, 8, 10, 36, 10, 63, 56, 20};
    std::vector<uint8_t> deathPage = syntheticGamePalette();
    deathPage.resize(kSyntheticIntroDuskColour * 3);
    std::fill_n(deathPage.begin(), 3, uint8_t{0});
    deathPage.insert(deathPage.end(), dusk.begin(), dusk.end());
    PakWriter pak;
    pak.plain(paletteRange(kSyntheticIntroSkyColour, {8, 16, 40, 63, 63, 63, 40, 12, 8, 10, 36, 10, 63, 56, 20}))
        .plain(paletteRange(kSyntheticIntroDuskColour, dusk))
        .plain(paletteRange(0, {0, 0, 0}))  // the letterbox black
        .plain(paletteRange(0, deathPage));
    return pak.build();
}

} // namespace

std::vector<uint8_t> syntheticIntro(int firstShotTicks, int secondShotTicks)
{
    AnimLayerRecord sky{kIntroPack, kIntroPalettes, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    AnimSpriteRecord flying;
    flying.shapesPath = kIntroPack;
    flying.shapesEntry = 1;
    flying.palettePath = kIntroPalettes;
    flying.paletteEntry = 2;
    flying.startX = 20;
    flying.startY = 90;
    flying.endX = 300;
    flying.endY = 90;
    flying.stepX = 10;
    flying.loop = 1;
    AnimTextRecord title{"MG01", 0, 0, 0, 100, 175, {}, 0};
    AnimLayerRecord dusk{kIntroPack, kIntroPalettes, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    AnimLayerRecord ground{kIntroPack, kIntroPalettes, 3, 2, 0, 0, 0, 150, 0, 122, 0, -4};
    // In the conversation font, whose ink is colour 0: the line's colour,
    // added to it, makes the words the intro's text colour.
    AnimTextRecord subtitle{"MG01", 1, 1, 0, 100, 175, {}, static_cast<uint8_t>(kSyntheticIntroTextColour)};
    return animFile({AnimShotWriter()
                         .timing(firstShotTicks, kSyntheticIntroTune, 2)
                         .sound(kIntroVoices, 0)
                         .backgrounds({sky})
                         .sprites({flying})
                         .texts({title}),
                     AnimShotWriter()
                         .timing(secondShotTicks)
                         .backgrounds({dusk})
                         .foregrounds({ground})
                         .texts({subtitle})});
}

std::vector<uint8_t> syntheticDeathAnimation(int ticks)
{
    AnimLayerRecord page{kIntroPack, kIntroPalettes, 4, 3, 0, 0, 0, 0, 0, 0, 0, 0};
    return animFile({AnimShotWriter().timing(ticks).backgrounds({page})});
}

namespace {

std::vector<uint8_t> introVoices()
{
    std::vector<uint8_t> tone(2205);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = i % 25 < 12 ? 0x60 : 0xA0;
    return PakWriter().plain(vocClip(tone)).build();
}

// The menu and animation music: each tune one note of its own. The
// intro's tune holds its note for a few seconds; the menu's (tune 23) and
// the object viewer's (tune 25) for half a minute, as each plays once when
// its screen gets the focus.
std::vector<uint8_t> menuMusic()
{
    std::vector<std::vector<uint8_t>> tunes;
    for (int t = 0; t < kSyntheticMenuTunes; ++t) {
        const uint8_t key = static_cast<uint8_t>(t == kSyntheticIntroTune    ? kSyntheticIntroTuneKey
                                                 : t == kSyntheticMenuTune   ? kSyntheticMenuTuneKey
                                                 : t == kSyntheticViewerTune ? kSyntheticViewerTuneKey
                                                                             : 48 + t);
        const uint32_t ticks = t == kSyntheticMenuTune || t == kSyntheticViewerTune ? 30 * 120
                               : t == kSyntheticIntroTune                            ? 5 * 120
                                                                                     : 60;
        tunes.push_back(noteTune(key, ticks));
    }
    return MusicBankWriter::pak(tunes);
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

} // namespace

SyntheticDataSet writeSyntheticDataSet(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    SyntheticDataSet result;

    PakWriter mouse;
    mouse.plain(arrow(11, kSyntheticCursorColour, 0))   // over a click zone
        .plain(arrow(9, kSyntheticCursorColour, 0))     // the normal cursor
        .plain(arrow(7, kSyntheticCursorColour, 0))
        .plain(arrow(7, kSyntheticCursorColour, 0));

    TreWriter big;
    big.file("..\\..\\DATA\\PALETTE\\PALETTE.IFF", PaletteWriter().palt(syntheticGamePalette(), 0).paltForm())
        .file("..\\..\\DATA\\MOUSE.SHP", mouse.build())
        .file("..\\..\\DATA\\FONTS\\CONVFONT.SHP", letterfont::fontPak())
        .file("..\\..\\DATA\\FONTS\\MAINOPT.SHP", letterfont::fontPak(21))
        .file("..\\..\\DATA\\GAMEFLOW\\MAINMENU.PAK", mainMenu())
        .file(kIntroPack, introPack())
        .file(kIntroPalettes, introPalettes())
        .file(kIntroVoices, introVoices())
        .file(HXMusic::kTimbreBankPath, sineTimbreBank())
        .file(HXMusic::kMenuMusicPath, menuMusic())
        .file("..\\..\\DATA\\MIDGAMES\\MIDGAMES.IFF",
              midgameFile({midgameForm("MG01", {{"DATA", {"VANTORFALL"}}, {"SPOK", {"A SYNTHETIC INTRO"}}})}))
        .file("..\\..\\DATA\\OBJECTS\\CUBE.IFF",
              objfile::realFile(objfile::polyAppr(objfile::cubePoly(kSyntheticCubeColour))))
        .file("..\\..\\DATA\\OBJECTS\\SMOKESET.IFF", smokefile::smokeFileOf(2))
        .file("..\\..\\DATA\\OBJECTS\\BLOCK.IFF",
              objfile::realFile(objfile::polyAppr(objfile::cubePoly(kSyntheticBlockColour))))
        .file("..\\..\\DATA\\GAMEFLOW\\OPTPALS.PAK", menuPalettes())
        .file("..\\..\\DATA\\GAMEFLOW\\OPTSHPS.PAK", optionShapes())
        .file("..\\..\\DATA\\MIDGAMES\\MIDGAMES.PAK", midgameShapes())
        .file("..\\..\\DATA\\GAMEFLOW\\OBJVIEW.IFF",
              objview::listFile({objview::record("cube", "Cube", objview::rawDistance(kSyntheticCubeDistance)),
                                 objview::record("block", "Block", objview::rawDistance(kSyntheticBlockDistance)),
                                 objview::record("synjet", "Jet", objview::rawDistance(kSyntheticJetDistance)),
                                 objview::record("syntank", "Tank", objview::rawDistance(kSyntheticTankDistance))}));
    for (const auto& [path, bytes] : syntheticScreenFiles(kSyntheticViewerBackgroundColour, kSyntheticViewerFrameColour,
                                                          kSyntheticViewerButtonColour, kSyntheticPressedColour))
        big.file(path, bytes);
    for (const auto& [path, bytes] : syntheticFlightFiles()) big.file(path, bytes);
    for (const auto& [path, bytes] : syntheticCampaignFiles()) big.file(path, bytes);
    writeFile(folder / "BIGTRE.TRE", big.build());
    // The intro and the terrain area are files of their own, beside the archives.
    writeFile(folder / "MID_1.IFF", syntheticIntro(kSyntheticIntroShotTicks[0], kSyntheticIntroShotTicks[1]));
    writeFile(folder / (std::string(kSyntheticAreaName) + ".PAK"), syntheticArea());
    result.archives.push_back({"BIGTRE.TRE", big.entryCount()});
    // A pilot killed in a crash ends the career with the death animation.
    writeFile(folder / "MID_33.IFF", syntheticDeathAnimation(kSyntheticDeathTicks));
    result.looseFiles = {"MID_1.IFF", "MID_33.IFF", std::string(kSyntheticAreaName) + ".PAK"};

    TreWriter lil;
    lil.file("..\\..\\DATA\\GAMEFLOW\\README.TXT", std::string("synthetic data set\n"));
    writeFile(folder / "LILTRE.TRE", lil.build());
    result.archives.push_back({"LILTRE.TRE", lil.entryCount()});

    TreWriter voc;
    // Voice clips: a radio call (a 500 Hz square wave) and a short click.
    voc.file("..\\..\\DATA\\SOUND\\RADIO.VOC", vocFile(squareWave(5000, 20)))
        .file("..\\..\\DATA\\SOUND\\CLICK.VOC", vocFile(squareWave(200, 4)));
    writeFile(folder / "VOCLIST.TRE", voc.build());
    result.archives.push_back({"VOCLIST.TRE", voc.entryCount()});
    return result;
}

void writeNoticeFont(const std::filesystem::path& folder)
{
    const std::filesystem::path unifont = "/usr/share/fonts/opentype/unifont/unifont.otf";
    if (!std::filesystem::exists(unifont))
        throw std::runtime_error("no " + unifont.string() + " for the notice screen (Debian package fonts-unifont)");
    const std::filesystem::path fonts = folder / "fonts";
    std::filesystem::create_directories(fonts);
    std::filesystem::copy_file(unifont, fonts / std::filesystem::path(Loader::fontPath).filename(),
                               std::filesystem::copy_options::overwrite_existing);
}

} // namespace vftest
