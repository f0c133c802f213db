/*
 * Shows one option shot full screen until it ends. init must run before setShotId, which reads the
 * parsed option file and both archives to build the layers and their palette entries. Each
 * runFrame checks the leave action and clicks, draws every layer over a palette built from its
 * entries, advances animated layers on a tick, covers the top and bottom with the letterbox, and
 * stops the activity once an animated layer passes its last shape.
 */
#include "frontend/TKShot.h"

#include "data/AssetManager.h"
#include "data/ByteStream.h"
#include "data/HXPalette.h"
#include "data/ShapeSet.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "display/TextureImage.h"
#include "platform/Clock.h"
#include "engine/GameEngine.h"
#include "engine/MouseCursor.h"
#include "input/Keyboard.h"
#include "frontend/SceneArt.h"

#include <algorithm>

namespace {

using SceneArt::kPaletteRangeBytes;

uint32_t hundredths()
{
    return static_cast<uint32_t>(Clock::ticks() / 10);
}

} // namespace

TKShot::TKShot() : tickStamp(hundredths())
{
    if (!engine) engine = GameEngine::instance();
}

TKShot::~TKShot() = default;

void TKShot::init()
{
    if (const TreEntry* entry = assets->getEntryByName(assets->optionsIffPath))
        options.parse(entry->data, entry->size);
    if (const TreEntry* entry = assets->getEntryByName(assets->optShapesPakPath))
        shapeArchive.parse("OPTSHPS.PAK", entry->data, entry->size);
    if (const TreEntry* entry = assets->getEntryByName(assets->optPalettesPakPath))
        paletteArchive.parse("OPTPALS.PAK", entry->data, entry->size);
}

// Appends to layers and layerPalettes, so each call adds to what earlier calls built. A layer
// record whose shape set cannot be loaded adds no layer, but every palette reference adds an
// entry, null included; runFrame pairs palette i with layer i by position only.
void TKShot::setShotId(uint8_t id)
{
    const auto found = options.shots.find(id);
    if (found == options.shots.end() || !found->second) return;
    const OptionShot& shot = *found->second;
    for (const OptionShotLayer* record : shot.layers) {
        if (!record) continue;
        if (OwnedShapeSet set = loadShapeSet(record->bytes[0])) layers.push_back(Layer{std::move(set), 0});
    }
    for (const OptionPair* reference : shot.palettes)
        layerPalettes.push_back(reference ? paletteArchive.getEntry((*reference)[0]) : nullptr);
}

OwnedShapeSet TKShot::loadShapeSet(size_t entryId) const
{
    const PakEntry* entry = shapeArchive.getEntry(entryId);
    if (!entry) return nullptr;
    OwnedShapeSet set(new ShapeSet);
    PakArchive nested;
    // The entry is first tried as a PAK of its own, with the outer archive's keepEntries setting.
    // If that parse is not valid, the same bytes are read as a plain shape list.
    nested.parse("", entry->data, entry->size, shapeArchive.keepEntries());
    if (nested.isValid())
        set->initFromPak(nested);
    else
        set->initFromShapeList(entry->data, entry->size);
    return set;
}

bool TKShot::takeTick()
{
    const uint32_t now = hundredths();
    // Unsigned subtraction keeps the difference right across a wrap of the counter. Example: with
    // a stamp of 100, a reading of 112 gives 12, which is not above kTickHundredths, so there is
    // no tick; at 113 the tick comes and the stamp moves to 113.
    if (now - tickStamp <= kTickHundredths) return false;
    tickStamp = now;
    return true;
}

void TKShot::stop()
{
    if (running && engine) engine->stopActivity();
}

bool TKShot::readPaletteEntry(const PakEntry* entry)
{
    if (!entry) return false;
    ByteStream stream(entry->data, std::min(entry->size, kPaletteRangeBytes));
    readPaletteRange(palette, stream);
    return true;
}

void TKShot::drawSourceShape(const ShapeSet& set, size_t position)
{
    if (position >= set.sourceIndex.size()) return;
    display->surface().drawShape(set.getShape(set.sourceIndex[position]));
}

void TKShot::drawLetterbox()
{
    IndexedSurface& surface = display->surface();
    for (int row = 0; row <= 22; ++row) surface.fillRow(row, 0);
    for (int row = 152; row < PalettedDisplay::kHeight; ++row) surface.fillRow(row, 0);
}

bool TKShot::takeClick()
{
    // Resetting the edge to kNoEdge consumes the press, so one click is counted only once.
    if (!cursor || cursor->firstButton != MouseCursor::kPressed) return false;
    cursor->firstButton = MouseCursor::kNoEdge;
    return true;
}

bool TKShot::actionPressed(int32_t action) const
{
    return engine && engine->keyboard() && engine->keyboard()->isActionPressed(action);
}

void TKShot::checkKeyboard()
{
    if (actionPressed(kLeaveAction)) stop();
    if (takeClick()) stop();
}

void TKShot::runFrame()
{
    if (layers.empty()) {
        stop();
        return;
    }
    checkKeyboard();
    display->setDrawColor();
    IndexedSurface& surface = display->surface();
    surface.fill(0);
    const bool tick = takeTick();

    bool done = false;
    for (size_t i = 0; i < layers.size(); ++i) {
        Layer& layer = layers[i];
        // The layer's entry is read into the shared palette. A null entry leaves the palette as
        // the earlier layers set it.
        if (i < layerPalettes.size()) {
            readPaletteEntry(layerPalettes[i]);
            display->setPalette(palette);
        }
        ShapeSet& set = *layer.shapeSet;
        HXPalette* own = set.palettes.empty() ? nullptr : set.palettes[0];
        if (own) {
            own->overlay(palette);
            display->setPalette(own->colors());
        } else {
            display->setPalette(palette);
        }
        drawSourceShape(set, layer.frame);
        const size_t length = set.sourceIndex.size();
        if (length > 1 && tick) {
            // The frame is 8 bits: a list longer than that ends when the
            // frame would wrap.
            const size_t next = size_t{layer.frame} + 1;
            layer.frame = static_cast<uint8_t>(next);
            // Example: three shapes show at frames 0, 1 and 2. The tick after frame 2 gives next
            // 3, which is not below the length, so done is set and the stop follows this frame's
            // render.
            if (next >= length || next > 255) done = true;
        }
    }

    drawLetterbox();
    cursor->draw();
    display->renderFrame();
    if (done) stop();
}
