#include "engine/MouseCursor.h"

#include "data/AssetManager.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"

namespace {

std::unique_ptr<MouseCursor>& holder()
{
    static std::unique_ptr<MouseCursor> cursor;
    return cursor;
}

} // namespace

MouseCursor* MouseCursor::instance()
{
    std::unique_ptr<MouseCursor>& cursor = holder();
    if (!cursor) cursor = std::make_unique<MouseCursor>();
    return cursor.get();
}

void MouseCursor::destroyInstance()
{
    holder().reset();
}

MouseCursor::MouseCursor()
    : display(PalettedDisplay::instance())
{
}

MouseCursor::~MouseCursor() = default;

void MouseCursor::init()
{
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
    RLEShape* shape = shapeState == 0 ? shapes[1].get() : shapes[0].get();
    if (!shape) return;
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
    if (downNow && !downBefore) return kPressed;
    if (!downNow && downBefore) return kReleased;
    return kNoEdge;
}
