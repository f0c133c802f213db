/*
 * Shows the mission's navigation map. init loads the game palette and the nav map data from the
 * assets and binds the map's keys, so it must run before runFrame. Each runFrame first reads
 * input, which can stop the engine activity or move the shared navPointIndex through the mission's
 * nav entries. It then draws the map image for the mission, its overlay, the info panel, the
 * nav-point areas and the actors, and renders the frame. Labels are spread out by placeMapLabel
 * using placedLabels, and each area's label spot is kept in labelPositions; both are emptied at
 * the start of every drawn frame.
 */
#include "cockpit/TKNavMap.h"

#include "data/AssetManager.h"
#include "data/HXPalette.h"
#include "data/RLEShape.h"
#include "data/ShapeFont.h"
#include "data/TreArchive.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "engine/GameEngine.h"
#include "engine/MouseCursor.h"
#include "formats/HXMission.h"
#include "formats/HXNavMap.h"
#include "formats/MissionAreaDef.h"
#include "formats/MissionPart.h"
#include "formats/MissionSpot.h"
#include "formats/UpperCased.h"
#include "input/InputMap.h"
#include "input/Keyboard.h"
#include "mission/NavEntry.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr int kPanelLeft = 248;
constexpr int kPanelTop = 30;
constexpr uint8_t kTextColour = 0;
constexpr uint8_t kActorLabelColour = 34;
constexpr uint8_t kSelectedColour = 255;
constexpr uint8_t kOtherAreaColour = 134;
constexpr uint8_t kCentreColour = 128;
constexpr uint8_t kPlayerColour = 199;
constexpr uint8_t kEnemyColour = 230;
constexpr uint8_t kFriendColour = 31;
constexpr int kEnemyTeam = 255;
constexpr int kScanEscape = 41;
constexpr int kScanRight = 79;
constexpr int kScanLeft = 80;
constexpr int kScanN = 17;

std::string lowerCased(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool overlaps(const MapRect& a, const MapRect& b)
{
    // The rectangles are half-open, so neighbours that only touch do not overlap: (0, 0, 10, 10)
    // and (10, 0, 10, 10) give 10 < 10, false.
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool isFree(const std::vector<MapRect>& placed, const MapRect& r)
{
    return std::none_of(placed.begin(), placed.end(), [&](const MapRect& p) { return overlaps(p, r); });
}

// The name an actor goes by on the map: the name its profile was loaded
// under, or `fallback` when it has none.
std::string profileName(const TKMissionActors* actor, const char* fallback)
{
    // An actor without a profile takes the fallback even when it has a name.
    return actor && actor->profile ? actor->name : std::string(fallback);
}

} // namespace

TKNavMap::TKNavMap() = default;

TKNavMap::~TKNavMap() = default;

void TKNavMap::setMissionName(const char* name)
{
    // A null name becomes empty, and drawMap then draws nothing.
    missionName = upperCased(name ? name : "");
}

void TKNavMap::init()
{
    HXPalette palette;
    if (assets) {
        // A missing file leaves the palette black rather than failing.
        palette.loadGamePalette(*assets);
        // The whole of mapPalette is filled from the loaded palette's colours.
        std::memcpy(mapPalette, palette.colors(), sizeof mapPalette);
        if (const TreEntry* entry = assets->getEntryByName(assets->navMapIffPath)) {
            mapData = std::make_unique<HXNavMap>();
            mapData->parse(entry->data, entry->size);
        }
    }
    input = engine ? engine->keyboard() : nullptr;
    if (input) {
        // The map is made anew every time the pilot opens it.
        InputMap* map = input->inputMap();
        // Leave, previous, next and close are bound to their scan codes at full strength; the pad
        // actions read in handleInput are not bound here.
        map->bindOnce(kLeaveAction, InputBinding{0, -1, kScanEscape, 1.0f});
        map->bindOnce(kPreviousAction, InputBinding{0, -1, kScanLeft, 1.0f});
        map->bindOnce(kNextAction, InputBinding{0, -1, kScanRight, 1.0f});
        map->bindOnce(kCloseAction, InputBinding{0, -1, kScanN, 1.0f});
    }
}

uint8_t TKNavMap::nextNavPoint(uint8_t index, size_t count)
{
    const uint8_t next = static_cast<uint8_t>(index + 1);
    // The index clamps at the last entry: with 3 entries, index 2 gives next = 3 > 2, so it stays
    // at 2. With no entries it just counts up, wrapping from 255 to 0; beyond 256 entries it stops
    // at 255.
    if (count > 0 && next > count - 1) return static_cast<uint8_t>(std::min<size_t>(count - 1, 255));
    return next;
}

uint8_t TKNavMap::previousNavPoint(uint8_t index)
{
    // Stepping back stops at the first entry.
    return index == 0 ? 0 : static_cast<uint8_t>(index - 1);
}

void TKNavMap::handleInput()
{
    if (!input) return;
    for (int id : {kLeaveAction, kCloseAction, kPadLeaveAction}) {
        // Any of the three actions stops the activity, but the rest of this frame still runs.
        if (input->isActionPressed(id) && engine) engine->stopActivity();
    }
    // Without a shared index only leaving works.
    if (!navPointIndex) return;
    const size_t count = mission ? mission->navEntries.size() : 0;
    // The keyboard and pad actions both apply, so next pressed on both moves two entries in one
    // frame.
    if (input->isActionPressed(kNextAction)) *navPointIndex = nextNavPoint(*navPointIndex, count);
    if (input->isActionPressed(kPreviousAction)) *navPointIndex = previousNavPoint(*navPointIndex);
    if (input->isActionPressed(kPadNextAction)) *navPointIndex = nextNavPoint(*navPointIndex, count);
    if (input->isActionPressed(kPadPreviousAction)) *navPointIndex = previousNavPoint(*navPointIndex);
}

MapPoint TKNavMap::project(float x, float z)
{
    // Clamped before the conversion so far-off or broken positions stay
    // defined; anything that far is off the map anyway.
    const auto toPixel = [](float v, float scale, int origin) {
        // The theatre's span, from -kTheatreHalf to +kTheatreHalf, maps onto scale pixels: a
        // coordinate of 0 lands half the map's size from the origin.
        const float offset = (v + kTheatreHalf) / kTheatreSize * scale;
        // Written as a negated test so that NaN goes to the low clamp.
        if (!(offset > -100000.0f)) return origin - 100000;
        if (offset > 100000.0f) return origin + 100000;
        return origin + static_cast<int>(offset);
    };
    return {toPixel(x, kMapWidth, kMapLeft), toPixel(z, kMapHeight, kMapTop)};
}

MapPoint TKNavMap::placeMapLabel(std::vector<MapRect>& placed, int x, int y, int w, int h)
{
    // The label's own spot is tried first, then the spots above and below, then those to the right
    // and to the left; the first free one is recorded and returned.
    const int offsets[9][2] = {{0, 0},  {0, -h}, {0, h},  {w, 0},  {w, -h},
                               {w, h},  {-w, 0}, {-w, -h}, {-w, h}};
    for (const auto& o : offsets) {
        const MapRect r{x + o[0], y + o[1], w, h};
        if (isFree(placed, r)) {
            placed.push_back(r);
            return {r.x, r.y};
        }
    }
    // Next comes a column centred on x below the point, at offsets 6 up to under 60 in steps of h
    // + 2: with h = 8 that is 6, 16, 26, 36, 46 and 56.
    const int rowX = x - w / 2;
    const int step = h + 2;
    // A label of no height would step on the spot for ever.
    if (step > 0) {
        for (int g = 6; g < 60; g += step) {
            const MapRect r{rowX, y + g, w, h};
            if (isFree(placed, r)) {
                placed.push_back(r);
                return {r.x, r.y};
            }
        }
    }
    // When nothing is free the label overlaps others here, and this spot is not added to placed.
    return {rowX, y + 4};
}

bool TKNavMap::textMetrics(int& w, int& h) const
{
    // The size of glyph 'A' serves as the fixed cell for all map text; without a font nothing is
    // written.
    const RLEShape* a = mapData && mapData->font ? mapData->font->getGlyph('A') : nullptr;
    if (!a) return false;
    w = a->width();
    h = a->height();
    return true;
}

// Texts are placed by their top-left corner; the surface sets them on
// their foot line, one line height below.
void TKNavMap::text(IndexedSurface& surface, const std::string& s, int x, int top, uint8_t colour,
                    bool descenders) const
{
    int w = 0, h = 0;
    if (!textMetrics(w, h) || s.empty()) return;
    TextPosition p{x, top + h};
    surface.drawText(mapData->font, p, s.c_str(), colour, 0, static_cast<int>(std::min<size_t>(s.size(), 4096)),
                     2, w, descenders, false);
}

void TKNavMap::runFrame()
{
    handleInput();
    if (!display) return;
    // The super eagle mode is off for the map and restored after rendering.
    const bool superEagle = display->superEagle;
    display->superEagle = false;
    display->setDrawColor();
    IndexedSurface& surface = display->surface();
    surface.clear();
    display->setPalette(mapPalette);
    drawMap(surface);
    // The cursor is drawn after the map so it sits on top.
    if (cursor) cursor->draw();
    display->renderFrame();
    display->superEagle = superEagle;
}

void TKNavMap::drawMap(IndexedSurface& surface)
{
    // Both label tables are emptied every frame, so labels are placed afresh each time.
    placedLabels.clear();
    labelPositions.clear();
    if (!mapData || missionName.empty()) return;
    // The map image is found by mission name first, then by the mission's world file; without
    // either nothing is drawn, not even the panel.
    RLEShape* image = mapData->findMap(missionName);
    if (!image && missionData) image = mapData->findMap(missionData->worldFile);
    if (!image) return;
    surface.drawShape(image);
    if (mapData->overlayShape) surface.drawShape(mapData->overlayShape.get());
    drawPanel(surface);
    if (showNavPoints) drawNavPoints(surface);
    if (showActors) drawActors(surface);
}

void TKNavMap::drawPanel(IndexedSurface& surface)
{
    int w = 0, h = 0;
    if (!textMetrics(w, h)) return;
    const std::string world = missionData ? missionData->worldFile : std::string();
    text(surface, "mission", kPanelLeft, kPanelTop, kTextColour, false);
    text(surface, lowerCased(world), 260, kPanelTop + h, kTextColour, false);
    // The cast members' actors come first in the mission's list.
    const size_t castActors = mission && missionData ? std::min(missionData->cast.size(), mission->actors.size()) : 0;
    const TKMissionActors* leader = castActors > 0 ? mission->actors[0] : nullptr;
    text(surface, "leader", kPanelLeft, kPanelTop + 2 * h, kTextColour, false);
    text(surface, lowerCased(profileName(leader, "solo")), 260, kPanelTop + 3 * h, kTextColour, false);
    if (castActors >= 2) {
        text(surface, "wingman", 252, kPanelTop + 4 * h, kTextColour, false);
        text(surface, lowerCased(profileName(mission->actors[1], "wingman")), 260, kPanelTop + 5 * h, kTextColour,
             false);
    }
}

void TKNavMap::markAreaCentre(IndexedSurface& surface, const MissionAreaDef& area) const
{
    const MapPoint c = project(area.position.x, area.position.z);
    if (!drawable(c)) return;
    // A centre pixel with a circle of radius 3 in colour 1 around it.
    surface.setPixel(c.x, c.y, kCentreColour);
    surface.drawCircle(c.x, c.y, 3, 1);
}

void TKNavMap::drawNavPoints(IndexedSurface& surface)
{
    if (!mission || !missionData) return;
    int w = 0, h = 0;
    const bool hasText = textMetrics(w, h);
    const auto& areas = missionData->areas;
    for (size_t i = 0; i < mission->navEntries.size(); ++i) {
        const NavEntry* nav = mission->navEntries[i].get();
        if (!nav) continue;
        // 0xFFFF marks a spot with no area, as does a missing spot.
        const int areaIndex = nav->spot && nav->spot->areaIndex != 0xFFFF ? nav->spot->areaIndex : -1;
        const bool valid = areaIndex >= 0 && static_cast<size_t>(areaIndex) < areas.size() && areas[areaIndex];
        // The selected entry writes its objective and notes into the panel and draws its area in
        // the selected colour, even when that area is already labelled.
        if (navPointIndex && i == *navPointIndex) {
            if (hasText) {
                text(surface, "objective", 252, 80, kTextColour, false);
                if (!nav->label.empty()) text(surface, lowerCased(nav->label), 257, 80 + h, kTextColour, false);
                text(surface, "notes", 255, 135, kTextColour, false);
                if (nav->message && !nav->message->empty())
                    text(surface, lowerCased(*nav->message), 258, 135 + h, kTextColour, true);
            }
            if (valid) {
                markAreaCentre(surface, *areas[areaIndex]);
                drawSymbol(surface, *areas[areaIndex], static_cast<size_t>(areaIndex), kSelectedColour);
            }
        } else if (valid && areaIndex != 255 && !labelPositions.contains(areaIndex)) {
            markAreaCentre(surface, *areas[areaIndex]);
            drawSymbol(surface, *areas[areaIndex], static_cast<size_t>(areaIndex), kOtherAreaColour);
        }
    }
}

void TKNavMap::drawSymbol(IndexedSurface& surface, const MissionAreaDef& area, size_t areaIndex, uint8_t colour)
{
    const MapPoint c = project(area.position.x, area.position.z);
    if (!drawable(c)) return;
    // An area is drawn round when both extents match or its kind is 'S'.
    const bool round = area.extent == area.secondExtent || area.kind == 'S';
    // Extents come from the file; keep the pixel sizes in int range.
    const auto scaled = [](uint32_t extent, float scale) {
        // Extents are scaled like positions in project, as a share of the theatre size, and capped
        // at 1e6 pixels.
        return static_cast<int>(std::min(static_cast<double>(extent) / kTheatreSize * scale, 1.0e6));
    };
    const int hx = scaled(area.extent, kMapWidth);
    const int hy = round ? hx : scaled(area.secondExtent, kMapHeight);
    if (round) {
        surface.drawCircle(c.x, c.y, hx, colour);
    } else if (area.kind == 'C') {
        // Kind 'C' draws a circle of the second extent's radius plus one.
        surface.drawCircle(c.x, c.y, hy + 1, colour);
    } else {
        // Any other area gets a centre pixel in colour 1 and a rectangle with half-sizes hx and
        // hy.
        surface.setPixel(c.x, c.y, 1);
        surface.drawLine(c.x - hx, c.y - hy, c.x + hx, c.y - hy, colour);
        surface.drawLine(c.x + hx, c.y - hy, c.x + hx, c.y + hy, colour);
        surface.drawLine(c.x + hx, c.y + hy, c.x - hx, c.y + hy, colour);
        surface.drawLine(c.x - hx, c.y + hy, c.x - hx, c.y - hy, colour);
    }
    int w = 0, h = 0;
    if (!textMetrics(w, h)) return;
    // The label's width is estimated as w + 1 pixels per character, with the count capped at 4096.
    const int length = (w + 1) * static_cast<int>(std::min<size_t>(area.name.size(), 4096));
    MapPoint at{c.x - length / 2, c.y};
    // A label that would start left of the screen starts at the centre instead.
    if (at.x < 0) at.x = c.x;
    const int key = static_cast<int>(areaIndex);
    // An area keeps the first label spot it got this frame.
    if (auto found = labelPositions.find(key); found != labelPositions.end()) {
        at = found->second;
    } else {
        at = placeMapLabel(placedLabels, at.x, at.y, length, h);
        labelPositions[key] = at;
    }
    text(surface, area.name, at.x, at.y, colour, true);
}

void TKNavMap::drawActors(IndexedSurface& surface)
{
    if (!mission) return;
    int w = 0, h = 0;
    const bool hasText = textMetrics(w, h);
    for (const TKMissionActors* actor : mission->actors) {
        if (!actor || !actor->part || !actor->navMapVisible) continue;
        // Inactive actors are hidden, except the player.
        if (!actor->active && !actor->isPlayer()) continue;
        const MapPoint at = project(actor->part->position.x, actor->part->position.z);
        if (!drawable(at)) continue;
        if (hasText) {
            const std::string label = upperCased(profileName(actor, "FRIEND"));
            const int width = (w + 1) * static_cast<int>(std::min<size_t>(label.size(), 4096));
            // The label is first tried one label width to the left of the actor and one line below
            // it.
            const MapPoint placed = placeMapLabel(placedLabels, at.x - width, at.y + h, width, h);
            text(surface, label, placed.x, placed.y, kActorLabelColour, true);
        }
        // The player has its own colour, team 255 is drawn as enemy, and every other team as
        // friend.
        const uint8_t colour = actor->isPlayer() ? kPlayerColour
                               : actor->team == kEnemyTeam ? kEnemyColour
                                                           : kFriendColour;
        surface.setPixel(at.x, at.y, colour);
        surface.drawCircle(at.x, at.y, 2, colour);
    }
}
