/*
 * Writes a small campaign into a TRE: game-flow and options files whose screens and scenes share
 * sprite ids, the shape and palette archives they draw from, a font and music banks; usePaths
 * points an asset manager at the four game-flow files.
 */
#include "support/GameFlowCampaign.h"

#include "audio/HXMusic.h"
#include "data/AssetManager.h"
#include "support/AnimWriter.h"
#include "support/FontWriter.h"
#include "support/GameFlowWriter.h"
#include "support/MusicBankWriter.h"
#include "support/MusicData.h"
#include "support/OptionsWriter.h"
#include "support/PakWriter.h"
#include "support/SceneSource.h"
#include "support/TreWriter.h"

#include <array>
#include <utility>
#include <vector>

namespace vftest::campaign {

namespace {

// Paths as the archive stores them, backslashed and relative; write and usePaths both take them
// from here, so they stay the same strings.
const char* const kGameFlowPath = "..\\..\\DATA\\GAMEFLOW\\GAMEFLOW.IFF";
const char* const kOptionsPath = "..\\..\\DATA\\GAMEFLOW\\OPTIONS.IFF";
const char* const kShapesPath = "..\\..\\DATA\\GAMEFLOW\\OPTSHPS.PAK";
const char* const kPalettesPath = "..\\..\\DATA\\GAMEFLOW\\OPTPALS.PAK";

// Entries of the option archives.
constexpr uint8_t kBackdropRange = 0;
// Entry 1 of OPTSHPS.PAK is the full 320x200 backdrop box and entry 2 the sprite boxes; entry 0 is
// a one-pixel box in colour 255.
constexpr uint8_t kBackdropEntry = 1;
constexpr uint8_t kSpriteEntry = 2;

// Every labelled sprite draws from shape entry 2; only the id, rectangle and label vary.
OptionsSpec::Sprite labelled(uint8_t id, std::array<uint16_t, 4> rect, const char* label)
{
    OptionsSpec::Sprite sprite;
    sprite.id = id;
    sprite.shapeEntry = kSpriteEntry;
    sprite.rect = rect;
    sprite.label = label;
    return sprite;
}

OptionsSpec::Screen optionScreen(uint8_t id, std::vector<OptionsSpec::Sprite> sprites)
{
    OptionsSpec::Screen screen;
    screen.id = id;
    // The backdrop takes the palette archive's only entry (index 0) and the shape archive's
    // backdrop entry.
    screen.background = OptionsSpec::Background{OptionsSpec::Pair{kBackdropRange, 0}, {{kBackdropEntry, 0}}};
    screen.foreground = OptionsSpec::Foreground{std::nullopt, std::move(sprites)};
    return screen;
}

GameFlowSpec::Sprite acting(uint8_t id, GameFlowSpec::Pairs effects, GameFlowSpec::Pairs requirements = {})
{
    return GameFlowSpec::Sprite{id, 0, std::move(effects), std::move(requirements)};
}

} // namespace

void write(TreWriter& tre)
{
    OptionsSpec options;
    OptionsSpec::Sprite tuned = labelled(4, {200, 100, 250, 130}, "Tune");
    tuned.tune = OptionsSpec::Pair{4, 0};
    // Sprite ids on screens 40, 41 and 29 match the acting sprites of the game-flow scenes with
    // those ids; screens 15, 30 and 128 have no scene.
    options.screens = {
        optionScreen(40, {labelled(1, {50, 50, 100, 80}, "Briefing!!"), labelled(2, {150, 50, 200, 80}, "Scene"),
                          labelled(3, {50, 100, 100, 130}, "Load"), tuned,
                          labelled(5, {250, 10, 300, 40}, "Hidden"), labelled(8, {100, 150, 140, 170}, "Fly"),
                          labelled(9, {150, 150, 190, 170}, "Ledger"), labelled(10, {200, 150, 240, 170}, "Kills"),
                          labelled(11, {250, 150, 290, 170}, "Order")}),
        optionScreen(41, {labelled(7, {10, 10, 60, 60}, "Back")}),
        optionScreen(29, {labelled(6, {10, 10, 60, 60}, "Save")}),
        // The special scenes: an exit with the opening scene's id, and the loadout's flight exit.
        optionScreen(15, {labelled(40, {0, 0, 30, 30}, "Exit"), labelled(12, {280, 170, 319, 199}, "Take off")}),
        optionScreen(30, {labelled(40, {0, 0, 30, 30}, "Exit")}),
        optionScreen(128, {labelled(40, {0, 0, 30, 30}, "Exit")}),
    };
    GameFlowSpec flow;
    GameFlowSpec::Mission mission;
    mission.id = 0;
    mission.effects = {{6, 10}};
    // Sprite 2's pair {1, 41} and sprite 7's pair {1, 40} name each other's scene; sprite 5 alone
    // has a requirement, {1, 99}, and sprite 8 alone has two effects.
    mission.scenes = {
        {40, 0, {acting(1, {{6, 1}}), acting(2, {{1, 41}}), acting(3, {{17, 0}}), acting(4, {{6, 4}}),
                 acting(5, {{6, 5}}, {{1, 99}}), acting(8, {{13, 1}, {12, 0}}), acting(9, {{25, 0}}),
                 acting(10, {{19, 0}}), acting(11, {{23, 0}})}},
        {29, 0, {acting(6, {{16, 0}})}},
        {41, 0, {acting(7, {{1, 40}})}},
    };
    GameFlowSpec::Mission next;
    next.id = 1;
    next.effects = {{6, 20}};
    // Mission 1 keeps only scene 41, with sprite 7 given the pair {6, 21} instead.
    next.scenes = {{41, 0, {acting(7, {{6, 21}})}}};
    flow.missions = {mission, next};
    flow.missionFiles = {"template"};

    tre.file(kGameFlowPath, GameFlowWriter::write(flow))
        .file(kOptionsPath, OptionsWriter::write(options))
        .file(kShapesPath,
              PakWriter::of({boxShapes({{0, 0, 1, 1, 255}}), boxShapes({{0, 0, 320, 200, kBackdropColour}}),
                             boxShapes({{0, 0, 1, 1, 255}, {0, 0, 2, 2, kSpriteColour}})}))
        .file(kPalettesPath, PakWriter::of({paletteRange(kBackdropColour, {63, 0, 0})}))
        .file("..\\..\\DATA\\FONTS\\OPTFONT.SHP", writeFontPak(128));
    // Campaign music: three sets of three tunes.
    std::vector<std::vector<uint8_t>> sets;
    // Tune t of set s gets 40 + 10*s + t as its first argument, so set 1 holds 50, 51 and 52 and
    // no two of the nine match.
    for (uint8_t set = 0; set < 3; ++set) {
        std::vector<std::vector<uint8_t>> tunes;
        for (uint8_t t = 0; t < 3; ++t) tunes.push_back(noteTune(static_cast<uint8_t>(40 + 10 * set + t), 60, true));
        sets.push_back(MusicBankWriter::pak(tunes));
    }
    // The campaign music file is a PAK of three PAKs, one per set.
    tre.file(HXMusic::kTimbreBankPath, sineTimbreBank()).file(HXMusic::kCampaignMusicPath, MusicBankWriter::pak(sets));
}

// Sets only these four fields; the font and music files that write stores are not named here.
void usePaths(AssetManager* assets)
{
    assets->gameflowIffPath = kGameFlowPath;
    assets->optionsIffPath = kOptionsPath;
    assets->optShapesPakPath = kShapesPath;
    assets->optPalettesPakPath = kPalettesPath;
}

} // namespace vftest::campaign
