/*
 * Tests of the weapon loadout scene, run against a synthetic options screen and shape archive. The
 * fixture builds a SceneSource from loadoutScreen() and shapeEntries(), opens the scene through
 * init, and keeps the sprite list that init returns. Each test sets the career's stock and loadout
 * on the GameState singleton and clicks sprites directly. It then checks the loadout, the rebuilt
 * sprite list and the scene's hardpoint pictures. Drawn frames are read back as palette indices
 * from the PalettedDisplay singleton's surface after the manual clock is advanced.
 */
#include "frontend/WeaponLoadoutScene.h"

#include "audio/HXMixer.h"
#include "audio/HXMusic.h"
#include "data/AssetManager.h"
#include "display/PalettedDisplay.h"
#include "platform/Clock.h"
#include "formats/GameFlowRecords.h"
#include "career/GameState.h"
#include "formats/OptionRecords.h"
#include "support/MusicData.h"
#include "support/SceneSource.h"
#include "support/SceneWindow.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace WeaponLoadoutScene_test {

using namespace vftest;

namespace {

constexpr uint8_t kMission = 1;
constexpr uint8_t kScreen = 15;
// The scene the loadout is opened from. The scene keeps only the exit sprite with this id, so
// opening from 20 shows the Hangar sprite instead of the Back sprite.
constexpr uint8_t kOpenedFrom = 40;

// Shapes archive entries.
constexpr uint8_t kBackLayer = 1;
constexpr uint8_t kHangarLayer = 2;
constexpr uint8_t kExitArt = 3;       // three frames: a click animation can run
constexpr uint8_t kWeaponArt = 10;    // + position of the weapon in kWeapons
constexpr uint8_t kExtraArt = 50;     // + extra index
// Size of the archive handed to SceneSource. Every entry used here, up to kExtraArt + 41 = 91,
// lies below it.
constexpr size_t kShapeCount = 100;
// Extras 0 to 41. Index 0 is the hangar layer and 1 to 41 are station pictures, so hardpoint
// sprite ids run from 201 to 241.
constexpr size_t kExtraCount = 42;

// A weapon's position in this list picks both its shape entry and its box. For example, weapon 31
// at position 2 uses entry 12 and weaponBox(2).
const std::vector<uint8_t> kWeapons = {29, 30, 31, 32, 33, 34, 35, 36, 116};

// Background layers are drawn at the frame's origin, the hangar layer over
// the first one; the click frames of the fly exit land at the origin too
// (5x5), so the layers are checked beyond them.
constexpr Box kBackBox{0, 0, 10, 10, 5};
// Smaller than kBackBox, so a pixel such as (9, 9) still shows the back layer while (6, 6) shows
// the hangar layer drawn over it.
constexpr Box kHangarBox{0, 0, 8, 8, 6};

// Each extra picture is a small box of its own colour at its own place.
Box extraBox(size_t index)
{
    // Index 10 gives a box at x 40, y 100 in colour 110. Boxes sit 4 pixels apart and are 3 wide,
    // so they never touch.
    return {static_cast<int>(4 * index), 100, 3, 3, static_cast<uint8_t>(100 + index)};
}
Box weaponBox(size_t position)
{
    // Position 2 lies at x 50 in colour 72. loadoutScreen() gives the weapon's sprite the same
    // rectangle, so its click area matches its drawing.
    return {static_cast<int>(10 + 20 * position), 150, 8, 8, static_cast<uint8_t>(70 + position)};
}
std::array<uint16_t, 4> buttonRect(uint8_t button)
{
    // Buttons 117 to 124 sit 30 pixels apart from x 0, each 20 wide at y 180 to 190. For example,
    // button 119 starts at x 60.
    const uint16_t x = static_cast<uint16_t>((button - 117) * 30);
    return {x, 180, static_cast<uint16_t>(x + 20), 190};
}

OptionsSpec::Sprite foreSprite(uint8_t id, uint8_t shapeEntry, std::array<uint16_t, 4> rect, const char* label)
{
    OptionsSpec::Sprite sprite;
    sprite.id = id;
    sprite.shapeEntry = shapeEntry;
    sprite.rect = rect;
    // A null label leaves the optional label unset. For station buttons, the scene supplies the
    // label.
    if (label) sprite.label = label;
    return sprite;
}

OptionsSpec loadoutScreen()
{
    OptionsSpec::Screen screen;
    screen.id = kScreen;
    // The background names no palette range, matching the empty palette map that open() passes.
    // Pixel checks therefore compare palette indices, not colours.
    screen.background = OptionsSpec::Background{std::nullopt, {{kBackLayer, 0}}};
    OptionsSpec::Foreground fore;
    // Back and Hangar share one rectangle. Only the one whose id matches the opening scene is
    // kept, so the two never show together.
    fore.sprites.push_back(foreSprite(kOpenedFrom, kExitArt, {0, 0, 30, 10}, "Back"));
    fore.sprites.push_back(foreSprite(20, kExitArt, {0, 0, 30, 10}, "Hangar"));
    OptionsSpec::Sprite fly = foreSprite(12, kExitArt, {40, 0, 70, 10}, "Fly");
    // Only the fly exit has click set. Its three-frame click animation runs before the completion
    // callback, while the back exit calls back at once.
    fly.click = true;
    fore.sprites.push_back(fly);
    for (size_t i = 0; i < kWeapons.size(); ++i) {
        const Box box = weaponBox(i);
        fore.sprites.push_back(foreSprite(kWeapons[i], static_cast<uint8_t>(kWeaponArt + i),
                                          {static_cast<uint16_t>(box.x), 150, static_cast<uint16_t>(box.x + 8), 158},
                                          "weapon"));
    }
    // Shape entry 0 is absent from shapeEntries(). The tests expect these sprites to have no
    // animation and to draw nothing.
    for (uint8_t button = 117; button <= 124; ++button)
        fore.sprites.push_back(foreSprite(button, 0, buttonRect(button), nullptr));
    screen.foreground = fore;
    // Extra 0 carries the hangar layer, which joins the backgrounds only when the scene is opened
    // from scene 20.
    screen.extras.push_back({0, kHangarLayer});
    // Extras 1 to 41 get sprite ids 200 + i, which hardpointIds() reads back. For example, 206 is
    // extra 6.
    for (size_t i = 1; i < kExtraCount; ++i)
        screen.extras.push_back({static_cast<uint8_t>(200 + i), static_cast<uint8_t>(kExtraArt + i)});
    OptionsSpec spec;
    spec.screens.push_back(screen);
    return spec;
}

std::map<size_t, std::vector<uint8_t>> shapeEntries()
{
    std::map<size_t, std::vector<uint8_t>> entries = {
        {kBackLayer, boxShapes({kBackBox})},
        {kHangarLayer, boxShapes({kHangarBox})},
        {kExitArt, boxShapes({{100, 0, 5, 5, 60}, {100, 0, 5, 5, 61}, {100, 0, 5, 5, 62}})},
    };
    for (size_t i = 0; i < kWeapons.size(); ++i) entries[kWeaponArt + i] = boxShapes({weaponBox(i)});
    for (size_t i = 1; i < kExtraCount; ++i) entries[kExtraArt + i] = boxShapes({extraBox(i)});
    return entries;
}

class WeaponLoadoutSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With manual time, only frameAfter moves animations such as the fly exit's click frames.
        Clock::setManual(true);
        // Cleared so that a pixel still at 0 means nothing was drawn there.
        display->surface().fill(0);
    }

    void open(uint8_t sceneId = kOpenedFrom, const OptionsSpec& options = loadoutScreen())
    {
        // Built anew on each open, so a test can pass its own OptionsSpec, as the tune test does.
        source = std::make_unique<SceneSource>(shapeEntries(), kShapeCount, std::map<size_t, std::vector<uint8_t>>{}, 1,
                                               options, singleSceneFlow(kMission, sceneId));
        scene = std::make_unique<WeaponLoadoutScene>(&source->shapes, &source->palettes);
        OptionScreen* screen = source->screen(kScreen);
        ASSERT_NE(screen, nullptr);
        GameFlowScene* record = source->scene(kMission, sceneId);
        ASSERT_NE(record, nullptr);
        // Records each exit's effects pointer and sprite id, so tests can check which exit fired
        // and when.
        list = scene->init(record, screen, [this](std::vector<EFCT*>* effects, uint8_t id) {
            exits.emplace_back(effects, id);
        });
        // init returns the scene's own list. Holding this pointer lets the helpers see the
        // rebuilds that clicks cause.
        ASSERT_EQ(list, &scene->sprites);
    }

    // The sprites of one kind, by id: exit sprites and weapon pictures have
    // frames, station buttons none.
    std::vector<uint8_t> idsOf(bool buttons) const
    {
        std::vector<uint8_t> ids;
        for (const AnimatedSprite* sprite : *list)
            if ((sprite->animation == nullptr) == buttons) ids.push_back(sprite->id);
        return ids;
    }
    AnimatedSprite* pictureOf(uint8_t weapon) const
    {
        for (AnimatedSprite* sprite : *list)
            if (sprite->animation && sprite->animation->spriteId == weapon) return sprite;
        return nullptr;
    }
    // The station buttons as (hit x, label, id).
    std::vector<std::tuple<int32_t, std::string, uint8_t>> buttons() const
    {
        std::vector<std::tuple<int32_t, std::string, uint8_t>> found;
        for (const AnimatedSprite* sprite : *list)
            if (!sprite->animation) found.emplace_back(sprite->x, sprite->label ? *sprite->label : "?", sprite->id);
        return found;
    }
    std::vector<uint8_t> hardpointIds() const
    {
        std::vector<uint8_t> ids;
        // Hardpoint pictures are extras, whose spriteId is 200 plus the extra's index.
        for (const AnimatedSprite* picture : scene->hardpointPictures) ids.push_back(picture->animation->spriteId);
        return ids;
    }
    void clickWeapon(uint8_t weapon)
    {
        AnimatedSprite* picture = pictureOf(weapon);
        ASSERT_NE(picture, nullptr) << int{weapon};
        picture->click();
    }
    // Reads a palette index, not a colour, from a row-major surface PalettedDisplay::kWidth pixels
    // wide.
    uint8_t pixel(int x, int y) { return display->surface().pixels()[y * PalettedDisplay::kWidth + x]; }
    void frameAfter(double ms)
    {
        // Time moves before the clear and render, so the frame shows the state at the new time.
        Clock::advanceMs(ms);
        display->surface().fill(0);
        scene->render();
    }

    GameState* career = GameState::instance();
    PalettedDisplay* display = PalettedDisplay::instance();
    std::unique_ptr<SceneSource> source;
    std::unique_ptr<WeaponLoadoutScene> scene;
    std::vector<AnimatedSprite*>* list = nullptr;
    std::vector<std::pair<std::vector<EFCT*>*, uint8_t>> exits;
};

TEST_F(WeaponLoadoutSceneTest, OpeningEmptiesTheStationsAndWithoutStockShowsOnlyTheTwoExits)
{
    career->loadout = {{1, 30}, {2, 30}, {3, 31}, {4, 31}, {30, 4}, {31, 12}};
    open();
    // Station entries 1 to 4 held weapon ids and entries 30 and 31 held counts. Opening zeroes the
    // stations and drops the counts.
    EXPECT_EQ(career->loadout, (Loadout{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    // Without stock, only the back exit (40, the opening scene) and the fly exit remain. The
    // Hangar sprite 20 is left out.
    EXPECT_EQ(idsOf(false), (std::vector<uint8_t>{kOpenedFrom, 12}));
    EXPECT_TRUE(idsOf(true).empty());
    EXPECT_TRUE(scene->hardpointPictures.empty());
    EXPECT_EQ(scene->backgrounds.size(), 1u) << "the hangar layer belongs to scene 20 only";
}

TEST_F(WeaponLoadoutSceneTest, ANullScreenBuildsNothingAndLetsTheCallbackGo)
{
    career->loadout = {{1, 30}, {30, 2}};
    // The token's use count shows whether init still holds the lambda after returning.
    auto token = std::make_shared<int>(0);
    WeaponLoadoutScene loadout(nullptr, nullptr);
    EXPECT_EQ(loadout.init(nullptr, nullptr, [token](std::vector<EFCT*>*, uint8_t) {}), nullptr);
    EXPECT_EQ(token.use_count(), 1) << "the callback was kept";
    EXPECT_EQ(career->loadout, (Loadout{{1, 30}, {30, 2}}));
    EXPECT_TRUE(loadout.sprites.empty());
}

TEST_F(WeaponLoadoutSceneTest, OnePicturePerWeaponInStockInWeaponIdOrder)
{
    // Weapon 10 has no loadout picture; an empty stock entry offers nothing.
    career->weaponStock = {{9, 2}, {1, 4}, {5, 0}, {10, 3}, {6, 1}};
    open();
    // Keys 9, 1 and 6 keep their pictures. After the exits, the list runs 30, 34, 116, whatever
    // order the stock map was filled in.
    EXPECT_EQ(idsOf(false), (std::vector<uint8_t>{kOpenedFrom, 12, 30, 34, 116}));
    for (const AnimatedSprite* sprite : *list) EXPECT_TRUE(sprite->visible);
}

TEST_F(WeaponLoadoutSceneTest, ClicksMountAndTakeOffPairsAndRebuildStationsWithLabelledButtons)
{
    career->weaponStock = {{1, 2}};
    open();
    // One click mounts a pair. Station 1 gets weapon 30, entry 30 counts 2, and one picture (extra
    // 6) and two buttons at x 0 and 30 appear.
    clickWeapon(30);
    EXPECT_EQ(career->loadout[1], 30);
    EXPECT_EQ(career->loadout[30], 2);
    EXPECT_EQ(hardpointIds(), (std::vector<uint8_t>{206}));
    using Button = std::tuple<int32_t, std::string, uint8_t>;
    EXPECT_EQ(buttons(), (std::vector<Button>{{0, "AIM9M(2)", 30}, {30, "AIM9M(2)", 30}}));

    // The stock held one unit, yet the stations take all they can carry.
    clickWeapon(30);
    clickWeapon(30);
    clickWeapon(30);
    // Four clicks give 6 units, three pictures and six buttons, each labelled with the total of 6.
    EXPECT_EQ(career->loadout[30], 6);
    EXPECT_EQ(hardpointIds(), (std::vector<uint8_t>{206, 207, 241}));
    EXPECT_EQ(buttons(), (std::vector<Button>{{0, "AIM9M(6)", 30},
                                              {30, "AIM9M(6)", 30},
                                              {60, "AIM9M(6)", 30},
                                              {90, "AIM9M(6)", 30},
                                              {120, "AIM9M(6)", 30},
                                              {150, "AIM9M(6)", 30}}));

    // Any station's button takes a pair off the weapon as a whole; the
    // clicked button stays readable after the rebuild it caused.
    AnimatedSprite* first = (*list)[3];
    ASSERT_EQ(first->animation, nullptr);
    first->click();
    // The clicked sprite outlives the rebuild until the next frame, so its label still shows the
    // count from before the click.
    EXPECT_EQ(*first->label, "AIM9M(6)");
    EXPECT_EQ(career->loadout[30], 4);
    (*list)[3]->click();
    EXPECT_EQ(career->loadout[30], 2);
    EXPECT_EQ(career->loadout[3], 0);
    EXPECT_EQ(hardpointIds(), (std::vector<uint8_t>{206, 207}));
    EXPECT_EQ(std::get<1>(buttons().front()), "AIM9M(2)");
    frameAfter(20);  // the rebuilt sprites are released here, the new ones drawn
    EXPECT_EQ(std::get<1>(buttons().front()), "AIM9M(2)");
}

TEST_F(WeaponLoadoutSceneTest, AnAmraamLoadSpillingOverStation3ShowsTwoPicturesWithTheirOwnButtons)
{
    career->weaponStock = {{9, 6}};
    open();
    for (int i = 0; i < 3; ++i) clickWeapon(116);
    EXPECT_EQ(career->loadout[2], 116);
    EXPECT_EQ(career->loadout[3], 116);
    EXPECT_EQ(career->loadout[116], 6);
    EXPECT_EQ(hardpointIds(), (std::vector<uint8_t>{201, 203, 202}));
    std::vector<int32_t> xs;
    for (const auto& [x, label, id] : buttons()) {
        xs.push_back(x);
        EXPECT_EQ(label, "AIM120(6)");
    }
    // Two sets of buttons: x 60 to 150 for one picture, then 120 and 150 again for the other. All
    // carry the shared total.
    EXPECT_EQ(xs, (std::vector<int32_t>{60, 90, 120, 150, 120, 150}));
}

TEST_F(WeaponLoadoutSceneTest, ExitSpritesHandTheirIdsToTheCompletionCallback)
{
    open();
    (*list)[0]->click();
    ASSERT_EQ(exits.size(), 1u);
    // The back exit calls back at once, with no effects list.
    EXPECT_EQ(exits[0], (std::pair<std::vector<EFCT*>*, uint8_t>{nullptr, kOpenedFrom}));

    // The fly exit plays its click animation first and calls back at its end.
    (*list)[1]->click();
    EXPECT_EQ(exits.size(), 1u);
    // Up to four frames of 140 ms give the three click frames time to play. The loop stops once
    // the callback arrives.
    for (int frame = 0; frame < 4 && exits.size() < 2; ++frame) frameAfter(140);
    ASSERT_EQ(exits.size(), 2u);
    EXPECT_EQ(exits[1].second, 12);
}

TEST_F(WeaponLoadoutSceneTest, OpenedFromScene20TheFirstExtraPictureJoinsTheBackground)
{
    open(20);
    // The back layer plus the hangar layer taken from extra 0.
    ASSERT_EQ(scene->backgrounds.size(), 2u);
    EXPECT_EQ(idsOf(false), (std::vector<uint8_t>{20, 12}));
    frameAfter(20);
    EXPECT_EQ(pixel(9, 9), kBackBox.colour);
    EXPECT_EQ(pixel(6, 6), kHangarBox.colour);
}

TEST_F(WeaponLoadoutSceneTest, AFrameDrawsBackgroundStationPicturesAndWeaponPicturesButNoButtons)
{
    career->weaponStock = {{3, 2}, {6, 2}};
    open();
    for (int i = 0; i < 4; ++i) clickWeapon(31);  // station 3 full, station 4 with 2
    frameAfter(20);

    EXPECT_EQ(pixel(6, 6), kBackBox.colour);
    const Box station3 = extraBox(10);  // third picture: 6 on station 3
    const Box station4 = extraBox(11);  // first picture: 8 - 6 on station 4
    EXPECT_EQ(pixel(station3.x + 1, station3.y + 1), station3.colour);
    EXPECT_EQ(pixel(station4.x + 1, station4.y + 1), station4.colour);
    EXPECT_EQ(pixel(extraBox(8).x + 1, extraBox(8).y + 1), 0) << "only the chosen picture is drawn";
    const Box agm = weaponBox(2);
    const Box mk82 = weaponBox(5);
    EXPECT_EQ(pixel(agm.x + 1, agm.y + 1), agm.colour);
    EXPECT_EQ(pixel(mk82.x + 1, mk82.y + 1), mk82.colour);
    // The buttons of stations 3 and 4 cover x 60..170 at y 180..190: nothing there.
    for (int x = 60; x < 170; ++x) EXPECT_EQ(pixel(x, 185), 0) << x;
}

// The screen's tune is a tune of the campaign bank, started when another
// one plays and left alone while it plays.
TEST_F(WeaponLoadoutSceneTest, TheScreensTuneStartsOnceInTheCampaignBank)
{
    const std::vector<uint8_t> first = noteTune(50, 100, true);
    const std::vector<uint8_t> second = noteTune(60, 100, true);
    MusicTrack tracks[2] = {{first.data(), first.size()}, {second.data(), second.size()}};
    auto store = std::make_unique<HXMusic>(AssetManager::instance());
    // Bank 1 lists the two tracks in one order and bank 0 in the other. So the bank check below
    // cannot pass just because the same track plays.
    store->bankTracks[1] = {&tracks[0], &tracks[1]};
    store->bankTracks[0] = {&tracks[1], &tracks[0]};
    HXMixer mixer;
    mixer.prepareMusic(std::move(store), 44100, HXMixer::kFormatS16, 2);
    mixer.selectBank(0);
    mixer.playTune(0, -1);  // the menu bank's tune 0 plays when the loadout opens

    OptionsSpec spec = loadoutScreen();
    spec.screens[0].tune = OptionsSpec::Pair{1, 0};
    open(kOpenedFrom, spec);
    // The mixer is set only after open, so any tune start counted below comes from render, not
    // from init.
    scene->mixer = &mixer;
    // Events logged so far, including the menu tune's start, are left out of the count.
    const size_t before = mixer.eventLog().size();
    for (int frame = 0; frame < 5; ++frame) frameAfter(20);
    size_t starts = 0;
    const std::vector<MusicEvent> log = mixer.eventLog();
    for (size_t i = before; i < log.size(); ++i) starts += log[i].type == MusicEvent::TuneStarted;
    // One start over five frames: the tune is started once, then left alone while it plays.
    EXPECT_EQ(starts, 1u);
    EXPECT_EQ(mixer.music()->selectedBank, 1);
    EXPECT_EQ(mixer.currentTune(), 1);
}

} // namespace

}  // namespace WeaponLoadoutScene_test
