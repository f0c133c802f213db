/*
 * Builds a 960x600 map picture once in init from seven shape pieces, then moves a marker along the
 * path given to setPath and draws it on each runFrame. advance walks the marker from point to
 * point in half-pixel steps on a 1/30 s clock, startSegment sizes each segment's steps, and
 * followMarker eases the view window toward the marker. drawMap adds the newest piece of the line
 * to a separate trail surface, then copies the view's window of the map and of the trail to the
 * display; drawLabels writes the point labels over both. setPath reads the map size that init sets
 * in order to place the view.
 */
#include "frontend/MapShot.h"

#include "data/FontManager.h"
#include "data/RLEShape.h"
#include "data/ShapeFont.h"
#include "data/ShapeSet.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "engine/MouseCursor.h"
#include "engine/Timer.h"
#include "formats/GameFlowRecords.h"
#include "frontend/SceneArt.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using SceneArt::kWidth;
using SceneArt::kHeight;
// Size of one expanded piece buffer: a full display-sized picture, which is what Expand writes
// into.
constexpr size_t kPieceBytes = size_t{kWidth} * kHeight;
const char* const kLabelFontPath = "..\\..\\DATA\\FONTS\\OPTFONT.SHP";

// Float to int by truncation, held to a range where the arithmetic on the
// result cannot overflow (points come from the data and may be anywhere).
int32_t truncated(float value)
{
    // The cast happens after clamping, so a far-off float stays in range. For example, 3.7 gives 3
    // and -3.7 gives -3, because the cast drops the fraction toward zero.
    constexpr float kLimit = 1.0e9f;
    return static_cast<int32_t>(std::clamp(value, -kLimit, kLimit));
}

float frameDeltaNow()
{
    // With no timer the delta is 0, so advance adds no time and the marker stays still.
    const Timer* timer = Timer::instance().get();
    return timer ? timer->frameDelta() : 0.0f;
}

} // namespace

// Each piece is a shape entry with its top-left place on the map, blitted into mapPicture in this
// order.
const MapShot::Piece MapShot::kPieces[7] = {
    {134, 0, 0}, {132, 0, 200}, {133, 177, 0}, {128, 177, 37}, {129, 177, 237}, {130, 497, 37}, {131, 497, 237},
};

MapShot::MapShot() = default;

MapShot::~MapShot() = default;

void MapShot::init()
{
    TKShot::init();
    // setPath and followMarker clamp the view by these sizes, so they are set before anything else
    // uses them.
    mapWidth = kMapWidth;
    mapHeight = kMapHeight;
    mapPicture = std::make_unique<IndexedSurface>(mapWidth, mapHeight);
    mapPicture->fill(0);
    trail = std::make_unique<IndexedSurface>(mapWidth, mapHeight);
    trail->fill(255);

    layers.clear();
    pagePalette = paletteArchive.getEntry(kMapPalette);

    for (const Piece& piece : kPieces) {
        OwnedShapeSet set = loadShapeSet(piece.entry);
        // A piece that fails to load is skipped, which leaves its area at the fill colour 0.
        if (!set) continue;
        // What the piece's shape leaves uncovered is the map's own ground colour.
        auto buffer = std::make_unique<uint8_t[]>(kPieceBytes);
        std::memset(buffer.get(), 0, kPieceBytes);
        if (!set->sourceIndex.empty()) set->getShape(set->sourceIndex[0])->Expand(buffer.get());
        mapPicture->blit(buffer.get(), piece.x, piece.y, kWidth, kHeight);
        mapPieces.push_back(std::move(buffer));
        // The buffer and the set are both kept alive alongside the picture, one entry per loaded
        // piece.
        layers.push_back(Layer{std::move(set), 0});
    }

    labelFont = fonts ? fonts->getFont(kLabelFontPath) : nullptr;
}

size_t MapShot::pointCount() const
{
    return path ? path->size() : 0;
}

MapShot::Point MapShot::pointAt(int32_t index) const
{
    // An index that is out of range, or that points at a null point, reads as (0, 0).
    if (index < 0 || static_cast<size_t>(index) >= pointCount()) return {};
    const GameFlowMapPoint* point = (*path)[static_cast<size_t>(index)];
    if (!point) return {};
    return Point{static_cast<float>(point->x), static_cast<float>(point->y)};
}

void MapShot::setPath(const std::vector<GameFlowMapPoint*>* points)
{
    path = points;
    segment = 0;
    nextPoint = 1;
    // With fewer than two points there is no segment, so the marker sits on point 0 and runFrame
    // stops after the first frame.
    finished = pointCount() < 2;
    if (!finished) startSegment(0, 1);
    else marker = pointAt(0);

    const Point first = pointAt(0);
    // Puts the first point 160 px right of and 100 px below the view's corner, then clamps to the
    // map. For example, a first point at (100, 50) gives (-60, -50), which clamps to (0, 0).
    const float x = std::max(std::min(first.x - 160.0f, static_cast<float>(mapWidth - kWidth)), 0.0f);
    const float y = std::max(std::min(first.y - 100.0f, static_cast<float>(mapHeight - kHeight)), 0.0f);
    view = Point{x, y};
    viewPlace = Place{truncated(x), truncated(y)};
}

void MapShot::startSegment(int32_t from, int32_t to)
{
    const Point start = pointAt(from);
    const Point end = pointAt(to);
    marker = start;
    const double dx = double{end.x} - start.x;
    const double dy = double{end.y} - start.y;
    // Uses two steps per pixel of length. For example, dx = 3 and dy = 4 give length 5, so 10
    // steps of (0.3, 0.4) each.
    const double steps = std::floor(2.0 * std::sqrt(dx * dx + dy * dy));
    // A segment far across the data's range still ends, one step a frame.
    stepsLeft = static_cast<int32_t>(std::clamp(steps, 1.0, double{std::numeric_limits<int32_t>::max() / 2}));
    // Dividing by the clamped count never divides by zero; a zero-length segment takes one step of
    // (0, 0).
    step = Point{static_cast<float>(dx / stepsLeft), static_cast<float>(dy / stepsLeft)};
}

void MapShot::advance(float frameDelta)
{
    // A segment is left only once stepsLeft has gone below zero. Example with three points (last =
    // 2): 0→1 from setPath, then 1→2, then segment 2 gives nextPoint 3, which becomes 0 and sets
    // finished, so the segment 2→0 is started and the frame ends the map.
    if (stepsLeft < 0 && !finished) {
        const int32_t last = static_cast<int32_t>(pointCount()) - 1;
        segment = segment + 1 > last ? 0 : segment + 1;
        nextPoint = segment + 1;
        if (nextPoint > last) {
            nextPoint = 0;
            finished = true;
        }
        startSegment(segment, nextPoint);
    }

    timeAccumulator += frameDelta;
    // At most one step is taken per call, however much time has piled up; the leftover time
    // carries into later frames.
    if (timeAccumulator >= kStepSeconds) {
        timeAccumulator -= kStepSeconds;
        --stepsLeft;
        // Remembers where the marker was before the step, so drawMap can draw the line from there
        // to the new place.
        previousPoint = Place{truncated(marker.x), truncated(marker.y)};
        marker.x += step.x;
        marker.y += step.y;
    }
    followMarker(frameDelta);
}

void MapShot::followMarker(float frameDelta)
{
    const int32_t mx = truncated(marker.x);
    const int32_t my = truncated(marker.y);
    float targetX = view.x;
    // Keeps the marker inside a dead zone, x 80..240 and y 50..150 from the view's corner; the
    // view only moves once the marker leaves that zone.
    if (mx - viewPlace.x < 80)
        targetX = marker.x - 80.0f;
    else if (mx - viewPlace.x > 240)
        targetX = marker.x - 240.0f;
    float targetY = view.y;
    if (my - viewPlace.y < 50)
        targetY = marker.y - 50.0f;
    else if (my - viewPlace.y > 150)
        targetY = marker.y - 150.0f;
    targetX = std::max(std::min(targetX, static_cast<float>(mapWidth - kWidth)), 0.0f);
    targetY = std::max(std::min(targetY, static_cast<float>(mapHeight - kHeight)), 0.0f);

    // Eases the view toward the target by 1 − e^(−0.25·delta) of the gap. A delta of 0 leaves the
    // view where it is.
    const float k = std::exp(-0.25f * frameDelta);
    view.x += (targetX - view.x) * (1.0f - k);
    view.y += (targetY - view.y) * (1.0f - k);
    viewPlace = Place{truncated(view.x), truncated(view.y)};
}

void MapShot::drawMap()
{
    if (!mapPicture || !trail) return;
    // No trail piece is drawn while either coordinate of previousPoint is 0, as at the start.
    // Pieces land on the trail surface, so the line accumulates from frame to frame.
    if (previousPoint.x != 0 && previousPoint.y != 0)
        trail->drawThickLine(previousPoint.x, previousPoint.y, truncated(marker.x), truncated(marker.y), kTrailColour, 3);
    IndexedSurface& surface = display->surface();
    surface.blitRegionTransparent(mapPicture->pixels(), mapWidth, mapHeight, viewPlace.x, viewPlace.y, 0, 0, kWidth,
                                  kHeight);
    surface.blitRegionTransparent(trail->pixels(), mapWidth, mapHeight, viewPlace.x, viewPlace.y, 0, 0, kWidth,
                                  kHeight);
}

void MapShot::drawLabels()
{
    if (!labelFont || !path) return;
    const RLEShape* a = labelFont->getGlyph('A');
    // The width of the glyph 'A' is passed as the step to drawText; it is 0 when the font has no
    // 'A'.
    const int lineStep = a ? a->width() : 0;
    IndexedSurface& surface = display->surface();
    for (const GameFlowMapPoint* point : *path) {
        if (!point || point->label.empty()) continue;
        // Worked in 64 bits so that far-off point coordinates cannot overflow the subtraction. A
        // label is written only when its point lies inside the view.
        const int64_t x = int64_t{point->x} - viewPlace.x;
        const int64_t y = int64_t{point->y} - viewPlace.y;
        if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) continue;
        TextPosition place{static_cast<int>(x), static_cast<int>(y)};
        surface.drawText(labelFont, place, point->label.c_str(), kLabelColour, 0,
                         static_cast<int>(std::min<size_t>(point->label.size(), 4096)), 1, lineStep, true, false);
    }
}

void MapShot::runFrame()
{
    checkKeyboard();
    // The map palette entry is read again on every frame before the screen is cleared and the
    // palette is set.
    readPaletteEntry(pagePalette);
    display->setDrawColor();
    display->surface().fill(255);
    display->setPalette(palette);

    advance(frameDeltaNow());
    drawMap();
    cursor->draw();
    // Labels are drawn after the cursor, so they lie over it.
    drawLabels();

    display->renderFrame();
    // The frame that finishes the path is still rendered before the shot stops.
    if (finished) stop();
}
