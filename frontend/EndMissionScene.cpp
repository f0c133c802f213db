/*
 * Runs the result page after a flight. init loads the tally marks, both page pictures and the
 * palettes from the shot's archives. runFrame stops at once when the first page palette is
 * missing; otherwise it reads input, plays the tune, clears the screen and draws the current page.
 * Tallies are read from pilot 0 of the career.
 */
#include "frontend/EndMissionScene.h"

#include "audio/HXMixer.h"
#include "data/RLEShape.h"
#include "data/ShapeSet.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "display/TextureImage.h"
#include "data/ByteStream.h"
#include "engine/MouseCursor.h"
#include "career/GameState.h"
#include "frontend/SceneArt.h"

#include <algorithm>

namespace {

constexpr int32_t kMarkSpacing = 16;
constexpr int32_t kMarksPerRow = 8;
using SceneArt::kPaletteRangeBytes;

} // namespace

EndMissionScene::EndMissionScene() = default;

EndMissionScene::~EndMissionScene() = default;

void EndMissionScene::init()
{
    TKShot::init();
    tallyShapes = loadShapeSet(kTallyShapes);

    layers.clear();
    pageLayers = {};
    OwnedShapeSet first = loadShapeSet(kFirstPageShapes);
    OwnedShapeSet second = loadShapeSet(kSecondPageShapes);
    const bool hasFirst = first != nullptr;
    const bool hasSecond = second != nullptr;
    if (first) layers.push_back(Layer{std::move(first), 0});
    if (second) layers.push_back(Layer{std::move(second), 0});
    // Set only after both entries are added. When the first picture is missing, layers holds only
    // the second, and front() and back() both name it, so the flags keep it off page 0.
    if (hasFirst) pageLayers[0] = &layers.front();
    if (hasSecond) pageLayers[1] = &layers.back();

    pagePalette = paletteArchive.getEntry(kFirstPagePalette);

    if (const PakEntry* entry = paletteArchive.getEntry(kSecondPagePalette)) {
        secondPalette = std::make_unique<std::array<uint8_t, 256 * 4>>();
        secondPalette->fill(0);
        // At most one palette range of bytes is read into the zeroed 256-entry table.
        ByteStream stream(entry->data, std::min(entry->size, kPaletteRangeBytes));
        readPaletteRange(secondPalette->data(), stream);
    }
}

int32_t EndMissionScene::playerTally(uint8_t kind)
{
    const auto& tallies = GameState::instance()->pilotTallies;
    const auto pilot = tallies.find(0);
    if (pilot == tallies.end()) return 0;
    const auto tally = pilot->second.find(kind);
    if (tally == pilot->second.end()) return 0;
    // Kills can be taken away below zero: the 16 bits hold a signed count.
    return static_cast<int16_t>(tally->second);
}

void EndMissionScene::turnPageOrStop()
{
    if (page == 0)
        page = 1;
    else
        stop();
}

void EndMissionScene::checkKeyboard()
{
    if (actionPressed(kLeaveAction)) stop();
    if (actionPressed(kConfirmAction) || actionPressed(kPageTurnAction)) turnPageOrStop();
    if (takeClick()) turnPageOrStop();
}

void EndMissionScene::drawTallyMarks(int32_t count, int32_t x, int32_t y, int32_t base)
{
    if (!tallyShapes || tallyShapes->sourceIndex.empty()) return;
    const ShapeSet& set = *tallyShapes;
    const int64_t last = static_cast<int64_t>(set.sourceIndex.size()) - 1;
    int32_t column = 0;
    int32_t row = 0;
    int32_t left = count;
    while (left > 0) {
        if (column == kMarksPerRow) {
            ++row;
            column = 0;
        }
        int32_t worth = 1;
        int64_t position = base;
        // Each step takes the largest mark that fits. For 23 it draws 10, 10, then three 1s, at
        // positions base + 2, base + 2, base, base and base.
        if (left >= 10) {
            worth = 10;
            position = int64_t{base} + 2;
        } else if (left >= 5) {
            worth = 5;
            position = int64_t{base} + 1;
        }
        // Positions past the end of the source list fall back to its last entry.
        position = std::clamp<int64_t>(position, 0, last);
        RLEShape* shape = set.getShape(set.sourceIndex[static_cast<size_t>(position)]);
        shape->x = x + kMarkSpacing * column;
        shape->y = y + kMarkSpacing * row;
        display->surface().drawShape(shape);
        left -= worth;
        ++column;
    }
}

void EndMissionScene::drawFirstPage(Layer& layer, bool tick)
{
    const ShapeSet& set = *layer.shapeSet;
    // Source entry 1 is drawn first and the current frame over it. The frame advances by one per
    // tick and wraps at the list's length, so a list of one entry never moves.
    drawSourceShape(set, 1);
    drawSourceShape(set, layer.frame);
    const size_t length = set.sourceIndex.size();
    if (length > 1) layer.frame = static_cast<uint8_t>((layer.frame + (tick ? 1u : 0u)) % length);
}

void EndMissionScene::drawSecondPage(Layer* layer)
{
    // Replaces, for this frame's drawing, the first page palette that runFrame set.
    if (secondPalette) display->setPalette(secondPalette->data());
    if (layer) drawSourceShape(*layer->shapeSet, 0);
    // Air kills (tally 0) use marks from source position 1, ground kills (tally 1) from position
    // 4.
    drawTallyMarks(playerTally(0), 110, 75, 1);
    drawTallyMarks(playerTally(1), 110, 95, 4);
}

void EndMissionScene::runFrame()
{
    if (!pagePalette) {
        stop();
        return;
    }
    checkKeyboard();
    const bool tick = takeTick();

    if (mixer) {
        mixer->selectBank(0);
        mixer->playTune(kTune, 1);
    }

    // Each frame starts again from the first page's palette.
    readPaletteEntry(pagePalette);
    display->setDrawColor();
    display->surface().fill(0);
    display->setPalette(palette);

    if (page == 0) {
        if (pageLayers[0]) drawFirstPage(*pageLayers[0], tick);
    } else {
        drawSecondPage(pageLayers[1]);
    }

    cursor->draw();
    display->renderFrame();
}
