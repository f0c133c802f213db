#include "support/SyntheticCampaign.h"

#include "support/AnimWriter.h"
#include "support/GameFlowWriter.h"
#include "support/LetterFont.h"
#include "support/MainMenuWriter.h"
#include "support/OptionsWriter.h"
#include "support/PakWriter.h"
#include "support/RleWriter.h"
#include "support/SceneSource.h"
#include "support/SyntheticCatalogue.h"
#include "support/SyntheticDataSet.h"
#include "support/SyntheticScreens.h"

#include <array>
#include <string>
#include <utility>

namespace vftest {

namespace {

constexpr uint8_t kRoom = 40;
constexpr uint8_t kLoadoutScreen = 15;
constexpr uint8_t kSpecialScreen = 30;
constexpr uint8_t kLedgerScreen = 128;
constexpr uint8_t kTakeOff = 12;
// Entries of the option shapes archive: the menu's sky and hills.
constexpr uint8_t kSkyShapes = 116;
constexpr uint8_t kHillShapes = 44;
// The ledger's sheet of paper: an entry past the buttons' (100 to 115).
constexpr uint8_t kLedgerPaper = 121;

struct Button {
    uint8_t id;
    const char* label;
    GameFlowSpec::Pairs effects;
};

// The room of campaign mission `mission`: its briefing asks, and a yes
// picks that mission's flight and goes on to the next campaign mission
// after it. Once both flights are flown the briefing only talks.
std::vector<Button> roomButtons(uint8_t mission)
{
    GameFlowSpec::Pairs briefing = {{0, 0}};
    if (mission < kSyntheticCampaignFlights)
        briefing = {{0, 0}, {20, 0}, {12, mission}, {13, static_cast<uint8_t>(mission + 1)}, {31, 0}};
    return {
        {1, "BRIEFING", briefing},
        {2, "LEDGER", {{25, 0}}},
        {3, "KILL BOARD", {{19, 0}}},
        {4, "CATALOGUE", {{23, 0}}},
        {5, "SAVE", {{16, 0}}},
        {6, "LOAD", {{17, 0}}},
    };
}

std::array<uint16_t, 4> buttonRect(int row)
{
    const int top = kSyntheticCampaignButtonTop + row * kSyntheticCampaignButtonStep;
    return {kSyntheticCampaignButtonLeft, static_cast<uint16_t>(top), kSyntheticCampaignButtonLeft + 100,
            static_cast<uint16_t>(top + 18)};
}

// The option shapes' entry of a button's art: the room's six, then the
// loadout's two TAKE OFF buttons (rows 4 and 5) and the special scenes' BACK
// (row 5), the loadout's two weapons (rows 0 and 1), the pictures of a pair
// of each on the first two stations (rows 2 and 3) and an empty picture.
constexpr int kTakeOffArt = kSyntheticCampaignButtons;
constexpr int kBackArt = kSyntheticCampaignButtons + 2;
constexpr int kWeaponArt = kSyntheticCampaignButtons + 3;
constexpr int kMountedArt = kSyntheticCampaignButtons + 5;
constexpr int kEmptyArt = kSyntheticCampaignButtons + 9;
// The loadout's sprites: the two heat seekers the career's stock holds
// (their loadout shape ids) and the first two stations' buttons.
constexpr uint8_t kAim9M = 30;
constexpr uint8_t kAim9J = 29;
constexpr uint8_t kStationButtons[] = {117, 118, 119, 120};

struct Mounted {
    const char* label;
    int row;
};
// The station pictures the loadout shows, by their place in the screen's
// list: a pair of AIM-9J on station 1 and 2 (4, 5), of AIM-9M (6, 7).
constexpr Mounted kMounted[] = {
    {"AIM9J ON 1", 2}, {"AIM9J ON 2", 3}, {"AIM9M ON 1", 2}, {"AIM9M ON 2", 3}};

OptionsSpec::Sprite optionButton(uint8_t id, int row, const char* label, int art = -1)
{
    OptionsSpec::Sprite sprite;
    sprite.id = id;
    sprite.shapeEntry = static_cast<uint8_t>(kSyntheticCampaignFirstShape + (art < 0 ? row : art));
    sprite.rect = buttonRect(row);
    sprite.label = label;
    return sprite;
}

OptionsSpec::Screen screenOverTheSky(uint8_t id, std::vector<OptionsSpec::Sprite> sprites)
{
    OptionsSpec::Screen screen;
    screen.id = id;
    screen.background = OptionsSpec::Background{OptionsSpec::Pair{kSyntheticCampaignPalette, 0},
                                                {{kSkyShapes, 0}, {kHillShapes, 0}}};
    screen.foreground = OptionsSpec::Foreground{std::nullopt, std::move(sprites)};
    return screen;
}

// The loadout: its way out to the room and its take-off, the career's two
// missiles to mount, the first two stations' buttons (they take a pair off)
// and the pictures of what a station carries.
OptionsSpec::Screen loadoutScreen()
{
    std::vector<OptionsSpec::Sprite> sprites = {optionButton(kRoom, 5, "TAKE OFF", kTakeOffArt + 1),
                                                optionButton(kTakeOff, 4, "TAKE OFF", kTakeOffArt),
                                                optionButton(kAim9M, 0, "AIM9M", kWeaponArt),
                                                optionButton(kAim9J, 1, "AIM9J", kWeaponArt + 1)};
    for (int i = 0; i < 4; ++i) sprites.push_back(optionButton(kStationButtons[i], 2 + i / 2, "", kEmptyArt));
    OptionsSpec::Screen screen = screenOverTheSky(kLoadoutScreen, std::move(sprites));
    const auto entry = [](int art) { return static_cast<uint8_t>(kSyntheticCampaignFirstShape + art); };
    for (int i = 0; i < 4; ++i) screen.extras.push_back({0, entry(kEmptyArt)});
    for (int i = 0; i < 4; ++i) screen.extras.push_back({0, entry(kMountedArt + i)});
    return screen;
}

// The ledger: a sheet of paper over the sky, on which the scene writes its
// lines (from x 67 to 244, y 60 to 126), and the way back.
OptionsSpec::Screen ledgerScreen()
{
    OptionsSpec::Screen screen =
        screenOverTheSky(kLedgerScreen, {optionButton(kRoom, 5, "BACK TO THE ROOM", kBackArt)});
    screen.background->shapes.push_back({kLedgerPaper, 0});
    return screen;
}

// The screen of the catalogue (and of the kill board, which draws only its
// own board): the order form over the sky, its buttons, and BACK at the
// bottom right, which leaves through the room's id.
OptionsSpec::Screen catalogueScreen()
{
    std::vector<OptionsSpec::Sprite> sprites = syntheticCatalogueSprites();
    OptionsSpec::Sprite back;
    back.id = kRoom;
    back.shapeEntry = syntheticCatalogueBackArt();
    back.rect = kSyntheticCatalogueBackRect;
    back.label = "BACK TO THE ROOM";
    sprites.push_back(back);
    OptionsSpec::Screen screen = screenOverTheSky(kSpecialScreen, std::move(sprites));
    screen.background->shapes.push_back({kSyntheticCatalogueFormEntry, 0});
    return screen;
}

std::vector<uint8_t> ledgerPaper()
{
    RleImage paper = RleImage::filled(320, 200, 255);
    for (int row = 38; row < 134; ++row)
        for (int column = 55; column < 265; ++column)
            paper.set(column, row, row == 38 || row == 133 || column == 55 || column == 264 ? kSyntheticLabelColour
                                                                                              : kSyntheticDialogFieldColour);
    letterfont::writeCentred(paper, 55, 44, 210, 10, "LEDGER", kSyntheticLabelColour);
    return mainmenu::nestedShape(encodeRleShape(paper));
}

std::vector<uint8_t> optionsFile()
{
    std::vector<OptionsSpec::Sprite> room;
    int row = 0;
    for (const Button& button : roomButtons(0)) room.push_back(optionButton(button.id, row++, button.label));
    OptionsSpec options;
    options.screens = {
        screenOverTheSky(kRoom, room),
        // The special scenes leave through a sprite of the room's id; the
        // loadout also through its take-off (both fly from this room).
        loadoutScreen(),
        catalogueScreen(),
        ledgerScreen(),
    };
    return OptionsWriter::write(options);
}

std::vector<uint8_t> gameflowFile()
{
    const auto room = [](uint8_t mission) {
        GameFlowSpec::Scene scene{kRoom, 0, {}};
        for (const Button& button : roomButtons(mission)) scene.sprites.push_back({button.id, 0, button.effects, {}});
        return scene;
    };
    GameFlowSpec flow;
    // Mission 0 sets the cash to 800 000; missions 1 and 2 (after each
    // flight) pay 500 000 more each.
    flow.missions = {{0, 0, {{38, 1}, {34, 1}}, {room(0)}},
                     {1, 0, {{38, 1}, {34, 2}}, {room(1)}},
                     {2, 0, {{38, 1}, {34, 2}}, {room(2)}}};
    flow.missionFiles = {kSyntheticMissionName, kSyntheticSecondMissionName};
    GameFlowSpec::Change start;
    start.id = 1;
    start.cash = GameFlowSpec::Amount{2, 800};
    start.weapons = {{0, 0, 8}, {0, 1, 4}};
    GameFlowSpec::Change pay;
    pay.id = 2;
    pay.cash = GameFlowSpec::Amount{0, 500};
    flow.changes = {start, pay};
    return GameFlowWriter::write(flow);
}

} // namespace

std::vector<SyntheticFile> syntheticCampaignFiles()
{
    return {{"..\\..\\DATA\\GAMEFLOW\\GAMEFLOW.IFF", gameflowFile()},
            {"..\\..\\DATA\\GAMEFLOW\\OPTIONS.IFF", optionsFile()}};
}

SparsePakWriter syntheticCampaignShapes()
{
    SparsePakWriter entries;
    // The first shape of a sprite's set is a transparent pixel, which the
    // room's scene drops. The loadout, ledger and catalogue keep it and
    // place every shape of the set by its origin, as they place the game's
    // own: it carries the button's corner, as the button does. The button
    // carries its label.
    const auto button = [&](int art, int row, const char* label) {
        const std::array<uint16_t, 4> r = buttonRect(row);
        entries.entry(kSyntheticCampaignFirstShape + static_cast<size_t>(art),
                      PakWriter::of({boxShape({r[0], r[1], 1, 1, 255}),
                                     syntheticLabelledButton(r[0], r[1], r[2] - r[0], r[3] - r[1],
                                                             kSyntheticCampaignButtonColour, kSyntheticLabelColour,
                                                             label)}));
    };
    int row = 0;
    for (const Button& b : roomButtons(0)) {
        button(row, row, b.label);
        ++row;
    }
    button(kTakeOffArt, 4, "TAKE OFF");
    button(kTakeOffArt + 1, 5, "TAKE OFF");
    button(kBackArt, 5, "BACK");
    button(kWeaponArt, 0, "AIM9M");
    button(kWeaponArt + 1, 1, "AIM9J");
    for (int i = 0; i < 4; ++i) button(kMountedArt + i, kMounted[i].row, kMounted[i].label);
    // A transparent pixel: the station buttons draw nothing of their own.
    entries.entry(kSyntheticCampaignFirstShape + kEmptyArt, PakWriter::of({boxShape({0, 0, 1, 1, 255})}));
    entries.entry(kLedgerPaper, ledgerPaper());
    return entries;
}

std::vector<uint8_t> syntheticCampaignPalette()
{
    static_assert(kSyntheticMenuSkyColour + 3 == kSyntheticCampaignButtonColour);
    // From the dialog's colours on, so that the save/load dialog and the
    // labels show in the room.
    return syntheticDialogRange(kSyntheticCampaignButtonColour, {{kSyntheticMenuSkyColour, {20, 40, 60}},
                                                                 {kSyntheticMenuHillColour, {12, 30, 12}},
                                                                 {kSyntheticMenuCloudColour, {60, 60, 60}},
                                                                 {kSyntheticCampaignButtonColour, {50, 45, 20}}});
}

} // namespace vftest
