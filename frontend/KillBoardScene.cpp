/*
 * Shows the kill board. init loads the board picture from the shape archive, takes its first
 * palette, and adds one sprite whose polygon covers the whole screen and whose click runs the
 * given callback. render draws the picture and one line per pilot in the order rankedPilots gives,
 * which reads the career's tallies without changing them.
 */
#include "frontend/KillBoardScene.h"

#include "data/FontManager.h"
#include "data/HXPalette.h"
#include "data/NameTables.h"
#include "data/PakArchive.h"
#include "data/ShapeSet.h"
#include "display/PalettedDisplay.h"
#include "career/GameState.h"

#include <algorithm>
#include <map>
#include <utility>

bool compareKillTotals(const PilotKills& a, const PilotKills& b)
{
    // Strictly greater, so stable_sort keeps equal totals in the order they came in.
    return int32_t{a.air} + int32_t{a.ground} > int32_t{b.air} + int32_t{b.ground};
}

std::vector<AnimatedSprite*>* KillBoardScene::init(GameFlowScene*, OptionScreen* screen, ClickCallback callback)
{
    optionScreen = screen;
    backgroundPalette = {};
    foregroundPalette = {};

    // A missing archive, entry or data leaves the scene without a background, and the palette
    // keeps what it held.
    const PakEntry* entry = shapeArchive ? shapeArchive->getEntry(kBoardEntry) : nullptr;
    if (entry && entry->data) {
        OwnedShapeSet set(new ShapeSet);
        set->initFromShapeList(entry->data, entry->size);
        if (!set->palettes.empty() && set->palettes[0]) {
            const uint8_t* colours = set->palettes[0]->colors();
            // Copies only as many bytes as the scene palette holds.
            std::copy(colours, colours + palette.size(), palette.begin());
        }
        addBackgroundLayer(std::move(set));
    }

    clearSprites();
    returnSprite_ = std::make_unique<AnimatedSprite>();
    // The polygon spans the whole screen, so a click anywhere hits it; the corners live in the
    // scene so the polygon's pointers stay valid.
    frameCorners_ = {{{0, 0}, {PalettedDisplay::kWidth, 0}, {PalettedDisplay::kWidth, PalettedDisplay::kHeight},
                      {0, PalettedDisplay::kHeight}}};
    framePolygon_.clear();
    for (PolygonPoint& corner : frameCorners_) framePolygon_.push_back(&corner);
    returnSprite_->id = 0;
    returnSprite_->visible = true;
    returnSprite_->callback = std::move(callback);
    returnSprite_->label = &returnLabel_;
    returnSprite_->polygon = &framePolygon_;
    sprites.push_back(returnSprite_.get());

    font = fonts ? fonts->getFont(kFontPath) : nullptr;
    // Pilot 0 is the player, named from the career.
    pilotCallSigns[0] = career->callSign;
    return &sprites;
}

ShapeSet* KillBoardScene::board() const
{
    return backgrounds.empty() || !backgrounds[0] ? nullptr : backgrounds[0]->shapes;
}

std::vector<PilotKills> KillBoardScene::rankedPilots() const
{
    // The tallies map has no order of its own: pilots are collected by id.
    std::map<uint8_t, const std::unordered_map<uint8_t, uint16_t>*> byId;
    for (const auto& [id, tallies] : career->pilotTallies) byId[id] = &tallies;
    std::vector<PilotKills> pilots;
    for (const auto& [id, tallies] : byId) {
        // Looked up without inserting: the board leaves the career alone.
        const auto air = tallies->find(0);
        const auto ground = tallies->find(1);
        // A missing tally counts as 0. Stored values are read as signed 16-bit, so 65535 shows as
        // -1.
        pilots.push_back({id, air == tallies->end() ? int16_t{0} : static_cast<int16_t>(air->second),
                          ground == tallies->end() ? int16_t{0} : static_cast<int16_t>(ground->second)});
    }
    std::stable_sort(pilots.begin(), pilots.end(), compareKillTotals);
    return pilots;
}

void KillBoardScene::render()
{
    if (!display) return;
    ShapeSet* set = board();
    // Without a board the palette shown before stays, so that the lines can
    // still be read.
    if (set && !set->palettes.empty() && set->palettes[0]) {
        const uint8_t* colours = set->palettes[0]->colors();
        std::copy(colours, colours + palette.size(), palette.begin());
        display->setPalette(palette.data());
    }
    IndexedSurface& surface = display->surface();
    surface.clear();
    // Without a set, only the text is drawn on the cleared surface.
    if (set) surface.drawShape(set->getShape(1));

    surface.printString(font, {kGroundHeaderX, kHeaderY}, "GROUND", kTextColour);
    surface.printString(font, {kAirHeaderX, kHeaderY}, "AIR", kTextColour);
    int y = kFirstRowY;
    for (const PilotKills& pilot : rankedPilots()) {
        // Rows start at y 72 and step down 12, so the third pilot sits at y 96.
        const std::string& callSign = pilotCallSigns[pilot.pilotId];
        surface.printString(font, {kCallSignX, y}, callSign.c_str(), kTextColour);
        surface.printString(font, {kGroundX, y}, std::to_string(pilot.ground).c_str(), kTextColour);
        surface.printString(font, {kAirX, y}, std::to_string(pilot.air).c_str(), kTextColour);
        y += kRowStep;
    }
}
