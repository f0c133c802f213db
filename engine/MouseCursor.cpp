/*
 * Keeps the process-wide cursor in a ServiceHolder, loads its shapes from the asset archive, draws
 * one of them around the hot spot and turns button states into edges. init never sets visible to
 * true; draw shows nothing until visible is true and shapes 0 and 1 are loaded.
 */
#include "engine/MouseCursor.h"

#include "data/ServiceHolder.h"
#include "data/AssetManager.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"

MouseCursor* MouseCursor::instance()
{
    return ServiceHolder<MouseCursor>::get();
}

void MouseCursor::destroyInstance()
{
    ServiceHolder<MouseCursor>::destroy();
}

MouseCursor::MouseCursor()
    : display(PalettedDisplay::instance())
{
}

MouseCursor::~MouseCursor() = default;

void MouseCursor::init()
{
    // A missing entry hides the cursor, and the shapes stay unloaded.
    const TreEntry* entry = AssetManager::instance()->getEntryByName("..\\..\\DATA\\MOUSE.SHP");
    if (!entry) {
        visible = false;
        return;
    }
    archive.parse("MOUSE.SHP", entry->data, entry->size);
    for (int i = 0; i < kShapeCount; ++i) {
        const PakEntry* shapeEntry = archive.getEntry(static_cast<size_t>(i));
        if (!shapeEntry) continue;  // a short file: this shape stays missing
        auto shape = std::make_unique<RLEShape>();
        shape->init(shapeEntry->data, shapeEntry->size);
        shapes[i] = std::move(shape);
    }
    if (!shapesLoaded()) visible = false;
}

void MouseCursor::draw()
{
    if (!visible || !display || !shapesLoaded()) return;
    // State 0 draws shape 1; every other state draws shape 0.
    RLEShape* shape = shapeState == 0 ? shapes[1].get() : shapes[0].get();
    if (!shape) return;
    // The shape is placed 4 pixels up and left of the hot spot: a cursor at (100, 50) draws at
    // (96, 46).
    shape->x = x - 4;
    shape->y = y - 4;
    display->surface().drawShape(shape);
}

void MouseCursor::clearFrameButtons()
{
    firstButton = kNoEdge;
    secondButton = kNoEdge;
    thirdButton = kNoEdge;
}

int32_t MouseCursor::edge(bool downNow, bool downBefore)
{
    // Down now and up before gives kPressed; held down in both passes, or up in both, gives
    // kNoEdge.
    if (downNow && !downBefore) return kPressed;
    if (!downNow && downBefore) return kReleased;
    return kNoEdge;
}
