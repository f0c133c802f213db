// The radar: the air, ground and single-target MFD pages, and the round
// scopes of the panel. Everything is drawn heading up around the player's
// aircraft in the world's horizontal x-z plane.
#include "cockpit/CockpitDisplay.h"

#include "cockpit/CockpitDrawing.h"
#include "data/ShapeFont.h"
#include "flight/TKPlane.h"
#include "formats/HXCockpit.h"
#include "formats/HXEntity.h"
#include "formats/MissionPart.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "cockpit/CockpitUnits.h"

#include <cmath>
#include <unordered_map>

using namespace cockpitdraw;

namespace {

using CockpitUnits::kPi;
// The radar page puts its full range this many pixels from its centre.
constexpr float kPagePixels = 60.0f;
// The scopes show what lies nearer than this, whatever the page's range.
constexpr float kScopeRange = 30000.0f;
// Returned by contactSymbol for any model name not in its table, for the front and the small scope
// alike.
constexpr int kUnknownSymbol = 29;

// Page symbols (AARD and AGRD shape numbers).
constexpr size_t kOtherAircraft = 0;
constexpr size_t kTargetMark = 2;
constexpr size_t kSingleBackground = 3;
constexpr size_t kAirBackground = 4;
constexpr size_t kOtherDestroyed = 5;
constexpr size_t kFriendlyDestroyed = 8;
constexpr size_t kFriendly = 9;
constexpr size_t kSingleTarget = 10;
// These two index the ground page's shape set; the others index the air page's set, which the
// single-target page also uses.
constexpr size_t kGroundBackground = 1;
constexpr size_t kGroundContact = 3;

// The heading in whole degrees brought into 0..359, in radians.
float headingAngle(float heading)
{
    // A non-finite heading reads as north, angle 0.
    if (!std::isfinite(heading)) return 0.0f;
    // Converting to int truncates toward zero and fmod keeps the sign: -90.5 becomes -90, then
    // (-90 % 360 + 360) % 360 = 270, which is about 4.712 radians.
    int degrees = static_cast<int>(std::fmod(heading, 360.0f));
    degrees = ((degrees % 360) + 360) % 360;
    return static_cast<float>(degrees) * kPi / 180.0f;
}

bool isAircraft(const MissionPart& part)
{
    // Only jets count as aircraft on the air page.
    return part.entity && part.entity->kind == kEntityJet;
}

bool isGroundObject(const MissionPart& part)
{
    // A part without an entity reads as kEntityNone and so never counts as a ground object.
    const uint32_t kind = part.entity ? part.entity->kind : kEntityNone;
    return kind == kEntityGround || kind == kEntityOrnt || kind == kEntityGroundWeapon;
}

} // namespace

const char* CockpitDisplay::radarRangeLabel(int step)
{
    // Step 1 and any unknown step show "10"; the labels double with each step up to 4.
    switch (step) {
    case 2: return "20";
    case 3: return "40";
    case 4: return "80";
    default: return "10";
    }
}

// The match is exact and case-sensitive; the static table is built on the first call and shared by
// every later one.
int CockpitDisplay::contactSymbol(const std::string& modelName, bool smallTable)
{
    // Front scope, small scope.
    static const std::unordered_map<std::string, std::pair<int, int>> kSymbols = {
        {"747", {29, 11}},      {"A-10", {29, 13}},     {"AWACS", {29, 11}},    {"BOATX", {19, 3}},
        {"C130DES", {29, 11}},  {"C130GRN", {29, 11}},  {"CARRIERW", {19, 3}},  {"DESTROYS", {23, 5}},
        {"F-15", {29, 17}},     {"F-16DES", {29, 17}},  {"F-16GRAY", {29, 17}}, {"F-18", {29, 17}},
        {"F-22", {29, 17}},     {"F-4", {29, 13}},      {"LEARJET", {29, 11}},  {"MIG21", {29, 13}},
        {"MIG29", {29, 17}},    {"MIRAGE", {29, 15}},   {"MOBSAMLN", {23, 5}},  {"RDRSTL2", {21, 9}},
        {"STASAMLN", {23, 7}},  {"SU27", {29, 17}},     {"TORNCG", {29, 17}},   {"TU-20", {29, 11}},
        {"YF23", {29, 17}},     {"ZSU-23", {19, 3}},
    };
    const auto found = kSymbols.find(modelName);
    if (found == kSymbols.end()) return kUnknownSymbol;
    return smallTable ? found->second.second : found->second.first;
}

bool CockpitDisplay::radarPagePoint(const Vector3& at, ScreenPoint centre, float range, float angle, int& x,
                                    int& y) const
{
    // A missing player or a range that is not positive, NaN included, yields no point.
    if (!playerPart || !(range > 0.0f)) return false;
    const float dx = at.x - playerPart->position.x;
    const float dz = at.z - playerPart->position.z;
    // The world offset is rotated by minus the heading angle to turn the page heading up. At angle
    // 0, rx = dx and rz = dz; at angle pi/2, an offset of dz = 1000 gives rx = 1000 and rz = 0.
    const float b = -angle;
    const float rx = dx * std::cos(b) - dz * std::sin(b);
    const float rz = dz * std::cos(b) + dx * std::sin(b);
    // The test is strict and fails on NaN, so contacts at or beyond the range are left off the
    // page.
    if (!(std::sqrt(rx * rx + rz * rz) < range)) return false;
    // The full range maps to 60 pixels: with a range of 20,000, rx = 5,000 lands 15 pixels right
    // of the centre; positive z plots below it.
    x = static_cast<int>(kPagePixels / range * rx) + centre.x;
    y = static_cast<int>(kPagePixels / range * rz) + centre.y;
    return true;
}

void CockpitDisplay::drawRadarPage(ScreenPoint position, float range, int mode, IndexedSurface* surface)
{
    // Only modes 0 to 2 draw; any other mode leaves the surface untouched, frame included.
    switch (mode) {
    case 0: drawAirGroundRadar(position, range, "AIR", true, surface); break;
    case 1: drawAirGroundRadar(position, range, "GROUND", false, surface); break;
    case 2: drawSingleTargetRadar(position, range, "SINGLE", surface); break;
    default: break;
    }
}

void CockpitDisplay::drawAirGroundRadar(ScreenPoint position, float range, const char* name, bool air,
                                        IndexedSurface* surface)
{
    if (!cockpit) return;
    IndexedSurface& s = target(surface);
    const int w = cockpit->monitor.shape.width();
    const int h = cockpit->monitor.shape.height();
    drawMfdFrame(position, &s);

    const ShapeSet& set = cockpit->monitor.pages[air ? CockpitMonitor::AirRadar : CockpitMonitor::GroundRadar].shapes;
    RLEShape* background = shapeOf(set, air ? kAirBackground : kGroundBackground);
    const int bw = background ? background->width() : 0;
    const int bh = background ? background->height() : 0;
    // The air background is centred and nudged 5 pixels left; the ground background has its right
    // edge on the monitor's centre line. With w = 100 and bw = 60 at x = 0, that gives 15 and -10.
    const int bx = air ? position.x + w / 2 - bw / 2 - 5 : position.x + w / 2 - bw;
    const int by = position.y + h / 2 - bh / 2;
    drawAt(s, background, bx, by);
    // print moves `at` along, so the range label, the space-padded page name and, on the air page,
    // "360" form one line.
    TextPosition at{bx + 10, by + 2};
    print(s, hudFont, at, radarRangeLabel(radarRangeStep), 0);
    print(s, hudFont, at, std::string(" ") + name + " ", 0);
    if (air) print(s, hudFont, at, "360", 0);

    // The frame, background and labels are drawn even when there is no mission or player.
    if (!mission || !playerPart) return;
    const float angle = headingAngle(heading);
    // Other actors are plotted as hostile and team actors as friendly; the player is left out of
    // the team list.
    for (const TKMissionActors* actor : mission->otherActors)
        if (actor) plotRadarContact(*actor, position, range, angle, air, false, s);
    for (const TKMissionActors* actor : mission->teamActors)
        if (actor && actor != mission->player) plotRadarContact(*actor, position, range, angle, air, true, s);
}

void CockpitDisplay::plotRadarContact(const TKMissionActors& actor, ScreenPoint position, float range, float angle,
                                      bool air, bool friendly, IndexedSurface& s)
{
    if (!actor.active || !actor.part || !cockpit) return;
    const MissionPart& part = *actor.part;
    // The air page plots only aircraft and the ground page only ground objects.
    if (air ? !isAircraft(part) : !isGroundObject(part)) return;
    const int w = cockpit->monitor.shape.width();
    const int h = cockpit->monitor.shape.height();
    const ScreenPoint centre{position.x + w / 2, position.y + h / 2};
    int px = 0, py = 0;
    if (!radarPagePoint(part.position, centre, range, angle, px, py)) return;
    // The point must lie strictly inside the monitor, so points on its edge rows and columns are
    // dropped.
    if (!(position.x < px && px < position.x + w && position.y < py && py < position.y + h)) return;

    const ShapeSet& set = cockpit->monitor.pages[air ? CockpitMonitor::AirRadar : CockpitMonitor::GroundRadar].shapes;
    // The ground page uses one symbol for every contact, whatever its side or state.
    size_t symbol = kGroundContact;
    if (air) {
        if (friendly) symbol = actor.destroyed ? kFriendlyDestroyed : kFriendly;
        else symbol = actor.destroyed ? kOtherDestroyed : kOtherAircraft;
    }
    // The clip box is a fixed 100 by 80 from position, independent of the monitor's size.
    const int x1 = position.x + 100, y1 = position.y + 80;
    drawClippedAt(s, shapeOf(set, symbol), px, py, position.x, x1, position.y, y1);
    // The match is by address; the mark comes from the air page's set and is offset by (-2, -1),
    // even on the ground page.
    if (&part == shownTarget) {
        const ShapeSet& marks = cockpit->monitor.pages[CockpitMonitor::AirRadar].shapes;
        drawClippedAt(s, shapeOf(marks, kTargetMark), px - 2, py - 1, position.x, x1, position.y, y1);
    }
}

void CockpitDisplay::drawSingleTargetRadar(ScreenPoint position, float range, const char* name,
                                           IndexedSurface* surface)
{
    if (!cockpit) return;
    IndexedSurface& s = target(surface);
    const int w = cockpit->monitor.shape.width();
    const int h = cockpit->monitor.shape.height();
    drawMfdFrame(position, &s);
    const ShapeSet& set = cockpit->monitor.pages[CockpitMonitor::AirRadar].shapes;
    RLEShape* background = shapeOf(set, kSingleBackground);
    const int sw = background ? background->width() : 0;
    const int sh = background ? background->height() : 0;
    const int bx = position.x + w / 2 - sw / 2;
    const int by = position.y + h / 2 - sh / 2;
    drawAt(s, background, bx, by);
    TextPosition at{bx + 10, by + 2};
    print(s, hudFont, at, radarRangeLabel(radarRangeStep), 0);
    print(s, hudFont, at, std::string(" ") + name + " ", 0);

    // Without a shown target only the frame, background and labels appear.
    if (!mission || !playerPart || !shownTarget) return;
    const float angle = headingAngle(heading);
    // Both lists are searched and no actor is skipped, so every actor whose part is the shown
    // target is plotted.
    for (const auto* list : {&mission->otherActors, &mission->teamActors})
        for (const TKMissionActors* actor : *list)
            if (actor && actor->part == shownTarget) plotSingleTargetContact(*actor, position, range, angle, s);
}

void CockpitDisplay::plotSingleTargetContact(const TKMissionActors& actor, ScreenPoint position, float range,
                                             float angle, IndexedSurface& s)
{
    if (!actor.active || !actor.part || !cockpit) return;
    const MissionPart& part = *actor.part;
    const int w = cockpit->monitor.shape.width();
    const int h = cockpit->monitor.shape.height();
    const ScreenPoint centre{position.x + w / 2, position.y + h / 2};
    int px = 0, py = 0;
    if (!radarPagePoint(part.position, centre, range, angle, px, py)) return;
    if (!(position.x < px && px < position.x + w && position.y < py && py < position.y + h)) return;
    const ShapeSet& set = cockpit->monitor.pages[CockpitMonitor::AirRadar].shapes;
    drawClippedAt(s, shapeOf(set, kSingleTarget), px, py, position.x, position.x + 100, position.y, position.y + 80);
    const float y = part.position.y;
    // A non-finite height, or one of 1e9 or more in magnitude, prints as 0, which keeps the long
    // long conversion defined.
    const long long altitudeMetres = std::isfinite(y) && std::fabs(y) < 1.0e9f ? static_cast<long long>(y) : 0;
    // Three lines, 6 pixels apart, to the right of the symbol: the height, the heading, and the
    // speed in knots, which is 0 without a plane.
    printAt(s, hudFont, px + 8, py - 1, std::to_string(altitudeMetres), 0, 1, 1);
    printAt(s, hudFont, px + 8, py + 5, std::to_string(part.heading), 0, 1, 1);
    printAt(s, hudFont, px + 8, py + 11, std::to_string(actor.plane ? actor.plane->speedKnots : 0), 0, 1, 1);
}

// A scope: its area cleared, the contacts plotted over it with the symbol
// table of its kind, its frame art on top.
void CockpitDisplay::drawScope(IndexedSurface& s, RLEShape& art, ScreenPoint p, bool zoomed)
{
    const int w = art.width(), h = art.height();
    // Each row is cleared with colour 0 up to and including x = p.x + w.
    for (int y = p.y; y < p.y + h; ++y) s.drawLine(p.x, y, p.x + w, y, 0);
    const float a = headingAngle(heading);
    // The scopes walk mission->actors rather than the side lists, and they mark no shown target.
    if (mission && playerPart)
        for (const TKMissionActors* actor : mission->actors)
            if (actor) drawContactSymbol(*actor, s, a, p, {w, h}, zoomed, w / 2);
    drawAt(s, &art, p.x, p.y);
}

void CockpitDisplay::drawFrontRadarScope(ScreenPoint position, IndexedSurface* surface)
{
    if (!cockpit) return;
    CockpitRadar& radar = cockpit->monitor.instruments.radar;
    RLEShape& art = radar.normalShape;
    if (!art.hasData()) return;
    IndexedSurface& s = target(surface);
    ScreenPoint p = position;
    // The cockpit's own place is used only when it and the caller's point both have two non-zero
    // coordinates; the zoomed scope uses x2 and y2 instead.
    if (radar.x != 0 && radar.y != 0 && position.x != 0 && position.y != 0) p = {radar.x, radar.y};
    drawScope(s, art, p, false);
}

void CockpitDisplay::drawRadarScope(ScreenPoint position, IndexedSurface* surface)
{
    if (!cockpit) return;
    CockpitRadar& radar = cockpit->monitor.instruments.radar;
    RLEShape& art = radar.zoomShape;
    if (!art.hasData()) return;
    IndexedSurface& s = target(surface);
    ScreenPoint p = position;
    if (radar.x2 != 0 && radar.y2 != 0 && position.x != 0 && position.y != 0) p = {radar.x2, radar.y2};
    drawScope(s, art, p, true);
}

void CockpitDisplay::drawContactSymbol(const TKMissionActors& actor, IndexedSurface& s, float angle,
                                       ScreenPoint position, ScreenPoint size, bool smallTable, int radius)
{
    // Contacts whose entity has no signature never show on a scope.
    if (!actor.active || !actor.part || !actor.part->entity || !actor.part->entity->signature) return;
    if (!playerPart || !cockpit) return;
    const MissionPart& part = *actor.part;
    const float dx = part.position.x - playerPart->position.x;
    const float dz = part.position.z - playerPart->position.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    // The scopes use the fixed kScopeRange, not the page's range; a NaN distance fails the test.
    if (!(d < kScopeRange)) return;
    // A contact at zero distance has a zero direction and lands on the scope's centre.
    const float ux = d > 0.0f ? dx / d : 0.0f;
    const float uz = d > 0.0f ? dz / d : 0.0f;
    const int symbol = contactSymbol(part.objectName, smallTable);
    // The distance scales linearly to the radius: 15,000 with a radius of 40 gives 20 pixels.
    const float r = d / kScopeRange * static_cast<float>(radius);
    const int ix = static_cast<int>(r * ux);
    const int iz = static_cast<int>(r * uz);
    const float b = angle;
    // The offset is truncated to whole pixels first, then rotated by the angle: at pi/2 an offset
    // of (10, 0) becomes (0, 10), ten pixels below the centre.
    const int x = static_cast<int>(static_cast<float>(ix) * std::cos(b) - static_cast<float>(iz) * std::sin(b)) +
                  position.x + size.x / 2;
    const int y = static_cast<int>(static_cast<float>(iz) * std::cos(b) + static_cast<float>(ix) * std::sin(b)) +
                  position.y + size.y / 2;
    // The symbol's top-left corner is put at the plotted point.
    drawAt(s, shapeOf(cockpit->monitor.instruments.radar.symbols, static_cast<size_t>(symbol)), x, y);
}
