/*
 * The training screen as an activity. init reads the object viewer archive for the palette (entry
 * 7), backdrop (entry 6) and overlay (entry 1), then the strip archive for the menu strip and for
 * each button's normal and pressed sprites. It then turns the kButtons table into click zones.
 * runFrame updates the zones, clears the surface, and draws the art, the zones and the cursor in
 * that order.
 */
#include "frontend/TKTrainingMenu.h"

#include "audio/HXMixer.h"
#include "data/AssetManager.h"
#include "data/ByteStream.h"
#include "data/PakArchive.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "display/TextureImage.h"
#include "engine/ClickZone.h"
#include "engine/GameEngine.h"
#include "engine/MouseCursor.h"
#include "sortie/TKVantor.h"
#include "frontend/ActivityMusic.h"
#include "frontend/SceneArt.h"

#include <algorithm>
#include <cstdio>

namespace {

using SceneArt::kObjectViewerArtPath;
const char* const kStripPath = "..\\..\\DATA\\GAMEFLOW\\TM.SHP";
using SceneArt::kPaletteRangeBytes;

// One row per button: its hit rectangle, which also places its sprites, the strip entries for its
// normal and pressed sprites, the member it calls, and whether the zone starts enabled.
struct Button {
    int32_t x, y, width, height;
    size_t normalEntry, pressedEntry;
    void (TKTrainingMenu::*action)();
    bool enabled;
};
constexpr Button kButtons[] = {
    {22, 159, 130, 15, 1, 2, &TKTrainingMenu::onStartTraining, true},
    {161, 159, 130, 15, 3, 4, nullptr, false},
    {161, 173, 60, 15, 5, 6, &TKTrainingMenu::onExit, true},
};

// Logs a missing path and returns null; callers then skip parsing, so that art stays empty.
const TreEntry* findArt(AssetManager* assets, const char* path)
{
    const TreEntry* entry = assets->getEntryByName(path);
    if (!entry) std::printf("TKTrainingMenu: '%s' not found, its art stays empty.\n", path);
    return entry;
}

} // namespace

TKTrainingMenu::TKTrainingMenu()
{
    if (!engine) engine = GameEngine::instance();
    if (!mixer) mixer = HXMixer::instance();
    musicStarted = false;
}

TKTrainingMenu::~TKTrainingMenu() = default;

void TKTrainingMenu::init()
{
    PakArchive art;
    if (const TreEntry* entry = findArt(assets, kObjectViewerArtPath)) {
        art.parse("OBJVIEW.PAK", entry->data, entry->size);
        art.list(stdout);
    }

    // The palette is read only when entry 7 exists and has data, cut to at most one palette range.
    if (const PakEntry* range = art.getEntry(7); range && range->data) {
        ByteStream stream(range->data, std::min(range->size, kPaletteRangeBytes));
        readPaletteRange(palette, stream);
    }
    artBlocks.initFirstShape(backdrop, art.getEntry(6), "OBJVIEW.PAK: file 6");
    artBlocks.initFirstShape(overlay, art.getEntry(1), "");
    overlay.x = 4;
    overlay.y = 0;
    artBlocks.keep(art);

    PakArchive strip;
    if (const TreEntry* entry = findArt(assets, kStripPath)) strip.parse("TM.SHP", entry->data, entry->size);
    if (const PakEntry* entry = strip.getEntry(0)) menuStrip.init(entry->data, entry->size);
    menuStrip.x = 6;
    menuStrip.y = 150;

    // Each zone's callback captures this and the member pointer; a null action gives an empty
    // callback. clickZones gets the raw pointer, while buttons owns the zone for as long as the
    // menu lives.
    for (const Button& button : kButtons) {
        auto zone = std::make_unique<ClickZone>();
        zone->setCallback(button.action ? std::function<void()>([this, action = button.action] { (this->*action)(); })
                                        : std::function<void()>(),
                          button.x, button.y, button.width, button.height);
        if (const PakEntry* normal = strip.getEntry(button.normalEntry))
            zone->sprites[0].initAt(normal->data, normal->size, button.x, button.y);
        if (const PakEntry* pressed = strip.getEntry(button.pressedEntry))
            zone->sprites[1].initAt(pressed->data, pressed->size, button.x, button.y);
        zone->enabled = button.enabled;
        clickZones.push_back(zone.get());
        buttons.push_back(std::move(zone));
    }
    artBlocks.keep(strip);
}

void TKTrainingMenu::runFrame()
{
    updateClickZones();
    display->setDrawColor();
    IndexedSurface& surface = display->surface();
    surface.clear();
    display->setPalette(palette);
    // Shapes whose art was not found have no data and are skipped.
    for (RLEShape* shape : {&backdrop, &overlay, &menuStrip})
        if (shape->hasData()) surface.drawShape(shape);
    drawClickZones();
    cursor->draw();
    display->renderFrame();
}

void TKTrainingMenu::focus()
{
    ActivityMusic::focus(*this, kTune);
}

void TKTrainingMenu::unfocus()
{
    ActivityMusic::unfocus(*this);
}

void TKTrainingMenu::onStartTraining()
{
    // The flight is initialised before its mission is set, then handed to the engine with
    // addActivity.
    auto* flight = new TKVantor();
    flight->init();
    flight->setMission(kTrainingMission);
    engine->addActivity(flight);
}

void TKTrainingMenu::onExit()
{
    engine->stopActivity();
}
