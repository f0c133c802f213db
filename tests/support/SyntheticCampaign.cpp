#include "support/SyntheticCampaign.h"

#include "support/AnimWriter.h"
#include "support/GameFlowWriter.h"
#include "support/OptionsWriter.h"
#include "support/PakWriter.h"
#include "support/SceneSource.h"
#include "support/SyntheticDataSet.h"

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

struct Button {
    uint8_t id;
    const char* label;
    GameFlowSpec::Pairs effects;
};

const std::vector<Button>& roomButtons()
{
    static const std::vector<Button> buttons = {
        // The conversation asks; a yes picks the mission and goes on to mission 1 after it.
        {1, "BRIEFING", {{0, 0}, {20, 0}, {12, 0}, {13, 1}, {31, 0}}},
        {2, "LEDGER", {{25, 0}}},
        {3, "KILL BOARD", {{19, 0}}},
        {4, "CATALOGUE", {{23, 0}}},
        {5, "SAVE", {{16, 0}}},
        {6, "LOAD", {{17, 0}}},
    };
    return buttons;
}

std::array<uint16_t, 4> buttonRect(int row)
{
    const int top = kSyntheticCampaignButtonTop + row * kSyntheticCampaignButtonStep;
    return {kSyntheticCampaignButtonLeft, static_cast<uint16_t>(top), kSyntheticCampaignButtonLeft + 100,
            static_cast<uint16_t>(top + 18)};
}

OptionsSpec::Sprite optionButton(uint8_t id, int row, const char* label)
{
    OptionsSpec::Sprite sprite;
    sprite.id = id;
    sprite.shapeEntry = static_cast<uint8_t>(kSyntheticCampaignFirstShape + row);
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

std::vector<uint8_t> optionsFile()
{
    std::vector<OptionsSpec::Sprite> room;
    int row = 0;
    for (const Button& button : roomButtons()) room.push_back(optionButton(button.id, row++, button.label));
    OptionsSpec options;
    options.screens = {
        screenOverTheSky(kRoom, room),
        // The special scenes leave through a sprite of the room's id; the
        // loadout also through its take-off (both fly from this room).
        screenOverTheSky(kLoadoutScreen, {optionButton(kRoom, 5, "TAKE OFF"), optionButton(kTakeOff, 4, "TAKE OFF")}),
        screenOverTheSky(kSpecialScreen, {optionButton(kRoom, 5, "BACK TO THE ROOM")}),
        screenOverTheSky(kLedgerScreen, {optionButton(kRoom, 5, "BACK TO THE ROOM")}),
    };
    return OptionsWriter::write(options);
}

std::vector<uint8_t> gameflowFile()
{
    GameFlowSpec::Scene room{kRoom, 0, {}};
    for (const Button& button : roomButtons()) room.sprites.push_back({button.id, 0, button.effects, {}});
    GameFlowSpec flow;
    // Mission 0 sets the cash to 800 000; mission 1 pays 500 000 more.
    flow.missions = {{0, 0, {{38, 1}, {34, 1}}, {room}}, {1, 0, {{38, 1}, {34, 2}}, {room}}};
    flow.missionFiles = {kSyntheticMissionName};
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

std::map<size_t, std::vector<uint8_t>> syntheticCampaignShapes()
{
    std::map<size_t, std::vector<uint8_t>> entries;
    for (int row = 0; row < kSyntheticCampaignButtons; ++row) {
        const std::array<uint16_t, 4> r = buttonRect(row);
        // The first shape of a sprite's set is a transparent pixel, which the
        // room's scene drops. The loadout, ledger and catalogue keep it and
        // place every shape of the set by its origin, as they place the
        // game's own: it carries the button's corner, as the button does.
        entries[kSyntheticCampaignFirstShape + static_cast<size_t>(row)] = boxShapes(
            {{r[0], r[1], 1, 1, 255}, {r[0], r[1], r[2] - r[0], r[3] - r[1], kSyntheticCampaignButtonColour}});
    }
    return entries;
}

std::vector<uint8_t> syntheticCampaignPalette()
{
    static_assert(kSyntheticMenuSkyColour + 3 == kSyntheticCampaignButtonColour);
    return paletteRange(kSyntheticMenuSkyColour, {20, 40, 60, 12, 30, 12, 60, 60, 60, 50, 45, 20});
}

} // namespace vftest
