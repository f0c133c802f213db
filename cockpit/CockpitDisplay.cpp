/*
 * Draws the player's cockpit over the flight view: cockpit and ejection art, the head-up display
 * with its tapes, pitch ladder, text fields and weapon sights, the instrument dials and the
 * multi-function display pages. init loads the art once the player plane is set, because the
 * cockpit file is picked from that plane's entity. Each frame, updateHud copies the plane's
 * attitude, speed and switches into fields, picks the shown target and fills the hudTexts map by
 * tag. render then calls composeFrame, which sets view and draws from those fields. The HUD is
 * drawn centred on its own surface and copied to the frame at the layout's centre; the drawing
 * routines take an optional surface and fall back to the display's frame.
 */
#include "cockpit/CockpitDisplay.h"

#include "audio/HXMixer.h"
#include "data/AssetManager.h"
#include "data/FontManager.h"
#include "data/HXPalette.h"
#include "data/NameTables.h"
#include "data/PakArchive.h"
#include "data/RLEShape.h"
#include "data/ShapeFont.h"
#include "data/ShapeSet.h"
#include "data/TreArchive.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "engine/MouseCursor.h"
#include "engine/Timer.h"
#include "flight/GunSimulatedObject.h"
#include "flight/TKPlane.h"
#include "formats/HXCockpit.h"
#include "formats/HXEntity.h"
#include "formats/HXHud.h"
#include "formats/MissionPart.h"
#include "formats/MissionSpot.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "cockpit/HudScale.h"
#include "cockpit/CockpitUnits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using CockpitUnits::kPi;
using CockpitUnits::kFeetPerMetre;
// Seconds each gun flash frame stays up: twelve frames a second, advanced in drawGunFlash by the
// timer's frame delta.
constexpr float kGunFlashPeriod = 1.0f / 12.0f;
// Entries of the ejection art archive: five and three nested archives, then
// a shape list.
constexpr size_t kEjectFirstSet = 5;
constexpr size_t kEjectSecondSet = 3;

// Plane attitudes are kept in tenths of a degree: 900 tenths is 90 degrees, about 1.571 radians.
float tenthsToRadians(float tenths)
{
    return tenths / 10.0f * kPi / 180.0f;
}

// Height and width of glyph '0' of a font (0 without it).
int glyphZeroHeight(const ShapeFont* font)
{
    const RLEShape* zero = font ? font->getGlyph('0') : nullptr;
    return zero ? zero->height() : 0;
}

int glyphZeroWidth(const ShapeFont* font)
{
    const RLEShape* zero = font ? font->getGlyph('0') : nullptr;
    return zero ? zero->width() : 0;
}

// HUD text: the glyphs' own colours, 2 pixels between glyphs and for a blank.
void printHudText(IndexedSurface& surface, const ShapeFont* font, int x, int y, const std::string& text)
{
    // A missing font or an empty string draws nothing, so a HUD tag with no text costs no print
    // call.
    if (!font || text.empty()) return;
    TextPosition at{x, y};
    surface.printText(font, at, text.c_str(), 0, 0, static_cast<int>(text.size()), 2, 2);
}

// A shape drawn with its top-left corner at (x, y) and kept inside the
// rectangle.
void drawShapeAt(IndexedSurface& surface, RLEShape* shape, int x, int y, int x0, int x1, int y0, int y1)
{
    if (!shape) return;
    // The shape's own position fields are overwritten, so a shape shared between draws, such as a
    // tape tick or a layout marker, sits wherever the last caller put it.
    shape->x = x;
    shape->y = y;
    surface.drawShapeClipped(shape, x0, x1, y0, y1);
}

// Where a vertical tape draws: its ticks' column, its labels' column, and
// the columns the centre mark runs between.
struct TapeColumns {
    int tick = 0;
    int label = 0;
    int centreFrom = 0;
    int centreTo = 0;
};

// A vertical HUD tape with its top-left at `at`: each mark's tick standing
// on the mark's row, kept within the tape's window moved up by one spacing;
// the mark's label when it has one; the centre mark when the tape has a
// spacing at all.
template <class Label>
void drawVerticalTape(IndexedSurface& s, const HudElement& tape, ScreenPoint at,
                      const std::vector<HudScale::Mark>& marks, const TapeColumns& columns, const ShapeFont* font,
                      Label label)
{
    // k is the spacing between marks, and the clip window is the tape's rectangle raised by one
    // spacing. With at.y 50, height 60 and k 10, ticks are kept between rows 40 and 100.
    const int k = tape.markSpacing;
    const int bottom = at.y + tape.height;
    RLEShape* tick = tape.shape.get();
    for (const HudScale::Mark& mark : marks) {
        // A tape without tick art still prints its labels and its centre mark.
        if (tick)
            drawShapeAt(s, tick, columns.tick, mark.pixel - tick->height(), at.x, at.x + tape.width, at.y - k,
                        bottom - k);
        // The label is printed at the mark's own row, while the tick ends on that row.
        if (mark.labelled) printHudText(s, font, columns.label, mark.pixel, label(mark.value));
    }
    const int mid = at.y + tape.height / 2;
    // A spacing of 0 or less draws no centre line. Otherwise the line runs along the tape's middle
    // row, between the two centre columns.
    if (k > 0) s.drawLine(columns.centreFrom, mid, columns.centreTo, mid, CockpitDisplay::kHudColour);
}

float distance(const Vector3& a, const Vector3& b)
{
    return (a - b).length();
}

// The weapon data record of a hardpoint's store; null when it has none.
const WdatRecord* weaponDataOf(const LoadedHardpoint* hardpoint)
{
    // A null at any step (no hardpoint, no store, no weapon data) gives null instead of a
    // dereference.
    return hardpoint && hardpoint->weapon ? hardpoint->weapon->weaponData.get() : nullptr;
}

int weaponIdOf(const LoadedHardpoint* hardpoint)
{
    // Every hardpoint without weapon data gets the same id, 0.
    const WdatRecord* data = weaponDataOf(hardpoint);
    return data ? data->weaponId : 0;
}

} // namespace

// The services are looked up once here and kept for the display's whole life.
CockpitDisplay::CockpitDisplay()
    : assets(AssetManager::instance()),
      fonts(FontManager::instance()),
      mixer(HXMixer::instance()),
      display(PalettedDisplay::instance()),
      cursor(MouseCursor::instance())
{
    // Starts at a 45 degree field of view with the 320 by 200 frame's aspect; updateHudCamera sets
    // 45 or 30 for views 0 and 4 before each projection update.
    hudCamera.setPerspective(45.0f, 1.6f, 0.1f, 10000.0f);
}

CockpitDisplay::~CockpitDisplay() = default;

// The plane's selected index is checked against its hardpoint list, so a negative index or one
// past the end gives null.
const LoadedHardpoint* CockpitDisplay::selectedHardpoint() const
{
    if (!playerPlane) return nullptr;
    const int32_t index = playerPlane->selectedHardpoint;
    if (index < 0 || static_cast<size_t>(index) >= playerPlane->hardpoints.size()) return nullptr;
    return playerPlane->hardpoints[static_cast<size_t>(index)].get();
}

// Every draw routine takes an optional surface; null means the display's own frame.
IndexedSurface& CockpitDisplay::target(IndexedSurface* surface)
{
    return surface ? *surface : display->surface();
}

// ---- Loading ----------------------------------------------------------------

void CockpitDisplay::init()
{
    // chooseCockpitFile reads playerPlane, so the plane must be set before init. Without a matched
    // cockpit, no HUD, surfaces or fonts are made, and composeFrame draws no cockpit.
    loadPalette();
    loadEjectArt();
    const std::string cockpitPath = chooseCockpitFile();
    if (!cockpitPath.empty()) loadCockpit(cockpitPath);
    // The debug surface matches the 320 by 200 frame, so composeFrame can lay it over the whole
    // screen with index 255 see-through.
    debugSurface = std::make_unique<IndexedSurface>(320, 200);
}

void CockpitDisplay::loadPalette()
{
    // The game palette is copied into the display's own array, which render hands to the display
    // every frame.
    HXPalette local;
    local.loadGamePalette(*assets);
    std::memcpy(palette, local.colors(), sizeof(palette));
}

void CockpitDisplay::loadEjectArt()
{
    // A missing ejection entry still leads to three empty shape sets, so later code finds empty
    // sets, never null ones.
    const TreEntry* entry = assets->getEntryByName(kEjectPath);
    if (entry) {
        readEjectArt(entry->data, entry->size);
    } else {
        readEjectArt(nullptr, 0);
    }
}

void CockpitDisplay::readEjectArt(const uint8_t* data, size_t size)
{
    // The sets are replaced before the data check, so they exist after every call, even one
    // without data.
    ejectArt1 = std::make_unique<ShapeSet>();
    ejectArt2 = std::make_unique<ShapeSet>();
    ejectArt3 = std::make_unique<ShapeSet>();
    if (!data) return;
    PakArchive eject;
    eject.parse("EJECT", data, size);

    // A nested archive names its own size in its first word; it is taken no
    // further than its entry reaches.
    const auto addNested = [&eject](size_t index, ShapeSet& set) {
        const PakEntry* nested = eject.getEntry(index);
        if (!nested || !nested->data || nested->size < 4) return;
        // The size is read little-endian: bytes 10 00 00 00 name 16.
        const uint32_t named = uint32_t{nested->data[0]} | uint32_t{nested->data[1]} << 8 |
                               uint32_t{nested->data[2]} << 16 | uint32_t{nested->data[3]} << 24;
        // A named size of 1000 in a 600-byte entry keeps only 600 bytes; a smaller named size cuts
        // the copy to that size.
        const size_t nestedSize = std::min<size_t>(named, nested->size);
        // The bytes are copied into a shared buffer, and that buffer is passed to parse together
        // with its pointer.
        auto bytes = std::make_shared<std::vector<uint8_t>>(nested->data, nested->data + nestedSize);
        PakArchive pak;
        pak.parse("EJECT", bytes->data(), bytes->size(), bytes);
        set.initFromPakAt(pak, 0);
    };
    // Entries 0 to 4 fill the first set and 5 to 7 the second. An entry that is missing, has no
    // data or is under 4 bytes is skipped, which leaves that set shorter.
    for (size_t i = 0; i < kEjectFirstSet; ++i) addNested(i, *ejectArt1);
    for (size_t i = 0; i < kEjectSecondSet; ++i) addNested(kEjectFirstSet + i, *ejectArt2);
    // Entry 8, right after both nested groups, is the shape list for the third set.
    if (const PakEntry* list = eject.getEntry(kEjectFirstSet + kEjectSecondSet)) {
        // The list's shapes point into its bytes, kept as long as the display.
        if (list->data) {
            ejectListBytes_.assign(list->data, list->data + list->size);
            ejectArt3->initFromShapeList(ejectListBytes_.data(), ejectListBytes_.size());
        }
    }
}

std::string CockpitDisplay::chooseCockpitFile()
{
    // With no player plane or no mission part there is no path, and init then loads no cockpit.
    const HXEntity* plane = playerPlane && playerPlane->missionPart ? playerPlane->missionPart->entity : nullptr;
    if (!plane) return {};
    // A cockpit named by the plane's entity is used when the asset exists. Otherwise the plane's
    // own name picks one of the built-in cockpits.
    if (!plane->cockpitName.empty()) {
        const std::string named = std::string(kObjectsPath) + plane->cockpitName + ".IFF";
        if (assets->getEntryByName(named)) return named;
    }
    // f16Layout is set only on these fallbacks; a cockpit named by the entity leaves the flag as
    // it was.
    if (plane->name == kF16PlanePath) {
        f16Layout = true;
        return kF16CockpitPath;
    }
    if (plane->name == kF22PlanePath || plane->name == kF22BPlanePath) {
        f16Layout = false;
        return kF22CockpitPath;
    }
    return {};
}

void CockpitDisplay::loadCockpit(const std::string& path)
{
    const TreEntry* entry = assets->getEntryByName(path);
    // Without the cockpit entry nothing is created. Without the HUD entry the cockpit is kept, but
    // no HUD, surfaces or fonts are made, and layoutForView then returns null.
    if (!entry) return;
    cockpit = std::make_unique<HXCockpit>();
    cockpit->parse(entry->data, entry->size);

    const TreEntry* hudEntry = assets->getEntryByName(kHudPath);
    if (!hudEntry) return;
    hud = std::make_unique<HXHud>();
    hud->parse(hudEntry->data, hudEntry->size);

    // The scope surface takes the size of the radar zoom shape, with a negative width or height
    // raised to 0.
    const RLEShape& scope = cockpit->monitor.instruments.radar.zoomShape;
    hudSurface = std::make_unique<IndexedSurface>(kHudWidth, kHudHeight);
    leftMfdSurface = std::make_unique<IndexedSurface>(kMfdWidth, kMfdHeight);
    rightMfdSurface = std::make_unique<IndexedSurface>(kMfdWidth, kMfdHeight);
    scopeSurface = std::make_unique<IndexedSurface>(std::max(0, scope.width()), std::max(0, scope.height()));
    overlaySurface = std::make_unique<IndexedSurface>(320, 200);
    altimeterSurface = std::make_unique<IndexedSurface>(33, 29);
    airspeedSurface = std::make_unique<IndexedSurface>(36, 29);
    messageSurface = std::make_unique<IndexedSurface>(320, 13);
    shudFont = fonts->getFont(kSmallHudFontPath);
    hudFont = fonts->getFont(kHudFontPath);
}

// ---- Per-frame values -------------------------------------------------------

void CockpitDisplay::updateHud()
{
    // Every per-frame value is copied from the player plane first, because the steps below read
    // these fields and not the plane.
    TKPlane* p = playerPlane;
    if (!p) return;
    // Attitudes arrive in tenths of a degree: a lastPitch of 125 gives 12.5 degrees.
    pitch = p->lastPitch / 10.0f;
    roll = p->lastRoll / 10.0f;
    yaw = p->lastYaw / 10.0f;
    speed = static_cast<float>(p->speedKnots);
    mach = p->mach;
    altitude = p->position.y;
    gForce = p->loadFactor;
    // Heading runs opposite to yaw: a yaw of 900 tenths shows a heading of 270.
    heading = 360.0f - p->lastYaw / 10.0f;
    gearDown = p->getGear() != 0;
    flapsOut = p->getFlaps() > 0;
    airBrakeOut = p->getAirBrake() > 0;
    playerPart = p->missionPart;

    updateNavPoint();
    // updateShownTarget runs before updateWeapon, which tests the range against shownTarget. Both
    // run before updateTexts, which fills the target lines.
    updateShownTarget();
    // Height above the ground below, in feet: 100 metres above it gives 100 times kFeetPerMetre.
    const float radarAltitudeFeet = (p->position.y - p->groundHeight) * kFeetPerMetre;
    updateWeapon();
    updateTexts(radarAltitudeFeet);
    updateHudCamera();
}

void CockpitDisplay::updateNavPoint()
{
    // Without a nav point at the current number (none given yet, or the
    // number run past the list) the last one stays the one steered to.
    if (!mission || !navPointIndex || !playerPart) return;
    // A nav point with no entry, a null entry or no spot is skipped the same way as an index past
    // the end.
    const size_t index = *navPointIndex;
    if (index >= mission->navEntries.size() || !mission->navEntries[index] || !mission->navEntries[index]->spot)
        return;
    const MissionSpot& spot = *mission->navEntries[index]->spot;
    waypointX = spot.position.x;
    waypointZ = spot.position.z;
    const float dz = waypointZ - playerPart->position.z;
    const float dx = waypointX - playerPart->position.x;
    // atan2 of the ground offset in degrees, turned by -270. A waypoint straight along +x gives 0
    // - 360 + 90 = -270, which the loop below raises to 90.
    float bearing = std::atan2(dz, dx) * 180.0f / kPi - 360.0f + 90.0f;
    // atan2(0, 0) is 0, so only a non-finite position gets here; it is taken as bearing 0.
    if (!std::isfinite(bearing)) bearing = 0.0f;
    if (bearing > 360.0f) bearing -= 360.0f;
    while (bearing < 0.0f) bearing += 360.0f;
    waypointBearing = bearing;
}

void CockpitDisplay::updateShownTarget()
{
    // Cleared every frame, so a target the current radar mode does not accept is hidden but stays
    // designated.
    shownTarget = nullptr;
    if (!designatedTarget) return;
    const uint32_t kind = designatedTarget->entity ? designatedTarget->entity->kind : kEntityNone;
    const bool aircraft = kind == kEntityJet;
    const bool ground = kind == kEntityGround || kind == kEntityOrnt || kind == kEntityGroundWeapon;
    // Ground mode 1 shows only the ground, Ornt and ground-weapon kinds; every other mode shows
    // only jets. A target without an entity is never shown.
    const bool accepted = radarMode == 1 ? ground : aircraft;
    if (accepted) shownTarget = designatedTarget;
}

void CockpitDisplay::updateWeapon()
{
    // Dereferences playerPlane; updateHud calls this only after checking the plane.
    TKPlane& p = *playerPlane;
    const LoadedHardpoint* selected = selectedHardpoint();
    if (!selected || !selected->weapon) {
        // With no selected store, only the weapon line changes: targetInRange and shownWeaponId
        // keep their last values.
        hudTexts["NUMW"] = "0 NO WEAP";
        return;
    }
    const int id = weaponIdOf(selected);
    // Adds up every hardpoint carrying the selected weapon id, using the pods' counts where the
    // store has pods and the hardpoint's rounds otherwise. Pods of 4 and 2 on one station plus 1
    // round on another give 7.
    int64_t total = 0;
    for (const auto& hardpoint : p.hardpoints) {
        if (!hardpoint || !hardpoint->weapon || weaponIdOf(hardpoint.get()) != id) continue;
        if (!hardpoint->weapon->weapons.empty()) {
            for (const auto& pod : hardpoint->weapon->weapons) total += pod ? pod->count : 0;
        } else {
            total += hardpoint->rounds;
        }
    }
    const WdatRecord* data = weaponDataOf(selected);
    // The reach is cut to a whole number before it is compared with the distance between
    // positions.
    const uint32_t range = data ? static_cast<uint32_t>(data->reach()) : 0;
    // In range needs both a shown target and a player part. A reach of 1000 against a target 999.5
    // away counts as in range.
    targetInRange = shownTarget && playerPart &&
                    static_cast<float>(range) >= distance(playerPart->position, shownTarget->position);
    const auto known = weaponShortNames.find(id);
    // The count, a space, then the weapon's short name, or UNKNOWN for an id the name table lacks.
    hudTexts["NUMW"] = std::to_string(total) + " " + (known == weaponShortNames.end() ? "UNKNOWN" : known->second);
    shownWeaponId = id;
}

void CockpitDisplay::updateTexts(float radarAltitudeFeet)
{
    TKPlane& p = *playerPlane;
    const auto mode = hudModeNames.find(hudMode);
    // A HUD mode with no name leaves the mode line empty.
    hudTexts["HUDM"] = mode == hudModeNames.end() ? std::string() : mode->second;

    // The shown target's actor is searched in otherActors first, then in teamActors. Only an
    // active actor whose part is the target counts.
    TKMissionActors* actor = nullptr;
    if (shownTarget && mission) {
        for (const auto* list : {&mission->otherActors, &mission->teamActors}) {
            for (TKMissionActors* candidate : *list) {
                if (candidate && candidate->part == shownTarget && candidate->active) {
                    actor = candidate;
                    break;
                }
            }
            if (actor) break;
        }
    }

    if (shownTarget) {
        // Range is passed on in kilometres: 1234 m becomes 1.234.
        const float km = distance(p.positionVector(), shownTarget->position) / 1000.0f;
        // The C line carries the target actor's own speed in knots, or 0 when there is no actor,
        // it has no plane or it is destroyed.
        const bool moving = actor && !actor->destroyed && actor->plane;
        const float knots = moving ? static_cast<float>(actor->plane->speedKnots) : 0.0f;
        hudTexts["TARG"] = "R " + HudScale::fixed(km, 2, 3, '0');
        hudTexts["CLSR"] = "C " + HudScale::fixed(knots, 2, 3, '0');
    } else {
        hudTexts["TARG"] = "";
        hudTexts["CLSR"] = "";
    }
    hudTexts["IRNG"] = shownTarget && targetInRange ? "IN RNG" : "";
    hudTexts["GFRC"] = HudScale::fixed(gForce, 1, 2) + "G";
    const HXEntity* aircraft = playerPart ? playerPart->entity : nullptr;
    // MAXG shows the aircraft's pitch_load_gain, or 0 when it has no jet dynamics.
    const float maxG = aircraft && aircraft->jetDynamics ? aircraft->jetDynamics->pitch_load_gain : 0.0f;
    hudTexts["MAXG"] = HudScale::fixed(maxG, 1, 2) + "G";
    hudTexts["MACH"] = HudScale::fixed(mach, 2, 3) + "M";
    float navDistance = 0.0f;
    if (playerPart) {
        const float dz = waypointZ - playerPart->position.z;
        const float dx = waypointX - playerPart->position.x;
        // Ground distance only, over x and z. A waypoint 3000 m along one axis and 4000 m along
        // the other gives 5000, passed on as 5.0.
        navDistance = std::sqrt(dz * dz + dx * dx);
    }
    hudTexts["WAYP"] = "D" + HudScale::fixed(navDistance / 1000.0f, 1, 4, '0');
    hudTexts["RALT"] = "R" + HudScale::fixed(radarAltitudeFeet / 1000.0f, 1, 4, '0');
    // Gear is read as a signed 16-bit value, so only a positive value there shows GEAR.
    hudTexts["LNDG"] = static_cast<int16_t>(p.getGear()) > 0 ? "GEAR" : "";
    hudTexts["FLAP"] = p.getFlaps() > 0 ? "FLAP" : "";
    hudTexts["SPDB"] = p.getAirBrake() > 0 ? "BREAK" : "";
    hudTexts["THRO"] = std::to_string(p.getThrottle());
    hudTexts["CALA"] = "T";

    // A destroyed target actor drops the designation entirely, so the next frame starts without a
    // target. Otherwise the actor is kept for the missile sight's lock check.
    if (actor && actor->destroyed) {
        designatedTarget = nullptr;
        shownTarget = nullptr;
        shownTargetActor = nullptr;
    } else {
        shownTargetActor = actor;
    }
}

void CockpitDisplay::updateHudCamera()
{
    // Without a player part the camera keeps its last position but still takes the plane's
    // attitude.
    if (playerPart) hudCamera.setPosition(playerPart->position);
    hudCamera.resetOrientation();
    // The negated attitude in radians turns the view against the plane's turn.
    hudCamera.rotate(-tenthsToRadians(playerPlane->lastPitch), -tenthsToRadians(playerPlane->lastYaw),
                     -tenthsToRadians(playerPlane->lastRoll));
    // view holds what composeFrame last set; views other than 0 and 4 keep the previous field of
    // view.
    if (view == 0) hudCamera.fov = 45.0f;
    if (view == 4) hudCamera.fov = 30.0f;
    hudCamera.updateProjection();
}

// ---- The 2D frame -----------------------------------------------------------

int CockpitDisplay::radarRangeMetres(int step)
{
    // Each step doubles the range of the one before; any step outside 1 to 4 gives 0.
    switch (step) {
    case 1: return 18520;
    case 2: return 37040;
    case 3: return 74080;
    case 4: return 148160;
    default: return 0;
    }
}

int CockpitDisplay::radarModeForWeapon(int weaponId) const
{
    // Single-target mode 2 is kept whatever weapon is selected.
    if (radarMode == 2) return radarMode;
    switch (weaponId) {
    // These ids put the radar in air mode 0 and the next group in ground mode 1. The gun follows
    // the HUD mode, with strafe mode 1 picking ground. Any other id keeps the current mode.
    case 1: case 2: case 9: return 0;
    case 3: case 4: case 5: case 6: case 7: case 8: return 1;
    case kGunWeaponId: return hudMode == 1 ? 1 : 0;
    default: return radarMode;
    }
}

int CockpitDisplay::placeMfdPages(MfdPlacement (&placements)[5]) const
{
    // Without cockpit art the pages are placed as for a monitor 0 by 0, at the bottom corners.
    int w = 0, h = 0;
    if (cockpit) {
        w = cockpit->monitor.shape.width();
        h = cockpit->monitor.shape.height();
    }
    const ScreenPoint right{319 - w, 200 - h};
    const ScreenPoint left{0, 200 - h};
    // The order here sets priority: radar, weapons, comm, damage, then target camera. At most five
    // placements, one per page, are filled.
    const std::pair<MfdPage, bool> pages[] = {{MfdPage::Radar, radarPageOn},
                                              {MfdPage::Weapons, weaponsPageOn},
                                              {MfdPage::Comm, commPageOn},
                                              {MfdPage::Damage, damagePageOn},
                                              {MfdPage::TargetCamera, targetCameraPageOn}};
    int count = 0;
    for (const auto& [page, on] : pages) {
        if (!on) continue;
        // The first page that is on goes bottom-right and every later one bottom-left. With three
        // pages on, the second and third share the left spot, and the third is drawn over the
        // second.
        placements[count] = {page, count == 0 ? right : left};
        ++count;
    }
    return count;
}

void CockpitDisplay::drawMfdFrame(ScreenPoint position, IndexedSurface* surface)
{
    // Without monitor art nothing is drawn, not even the background.
    if (!cockpit || !cockpit->monitor.shape.hasData()) return;
    IndexedSurface& s = target(surface);
    RLEShape& art = cockpit->monitor.shape;
    art.x = position.x;
    art.y = position.y;
    const int w = art.width();
    const int h = art.height();
    // The background colour fills the art's rectangle row by row before the art goes on top, so
    // the art's see-through pixels show the background and not the cockpit behind.
    for (int y = position.y; y < position.y + h; ++y)
        s.drawLine(position.x, y, position.x + w, y, kMfdBackground);
    s.drawShape(&art);
}

// Draws the HUD into its own surface only; unlike composeHud, nothing is copied to the frame.
void CockpitDisplay::renderHudSurface()
{
    if (!hudSurface) return;
    hudSurface->fill(255);
    drawHud({hudSurface->width() / 2, hudSurface->height() / 2}, hudSurface.get());
}

void CockpitDisplay::composeHud(int hudView)
{
    const HudLayoutSet* layout = layoutForView(hudView);
    if (!hudSurface || !layout) return;
    hudSurface->fill(255);
    // With a surface 160 by 100 and point A at (160, 70), the copy starts at (80, 20).
    drawHud({hudSurface->width() / 2, hudSurface->height() / 2}, hudSurface.get());
    // The HUD's centre lands on the centre the layout names.
    if (!layout->hinf) return;
    const int x = layout->hinf->pointA.x - hudSurface->width() / 2;
    const int y = layout->hinf->pointA.y - hudSurface->height() / 2;
    display->surface().blit(hudSurface->pixels(), x, y, hudSurface->width(), hudSurface->height());
}

void CockpitDisplay::drawGunFlash(int flashView)
{
    // Only views 0 and 4, and only while the gun is both selected and firing.
    if (flashView != 0 && flashView != 4) return;
    if (!gunFiring || weaponIdOf(selectedHardpoint()) != kGunWeaponId) return;
    const std::unique_ptr<Timer>& timer = Timer::instance();
    // Without a timer nothing is added, and the flash stays on its current frame.
    gunFlash_.time += timer ? timer->frameDelta() : 0.0f;
    // With frame deltas of 1/60 s the frame steps about every fifth frame; resetting the time to 0
    // drops any excess.
    if (gunFlash_.time >= kGunFlashPeriod) {
        ++gunFlash_.frame;
        gunFlash_.time = 0.0f;
    }
    // View 0 takes the cockpit's gun art and view 4 its HUD art; frames cycle modulo the set's
    // count.
    ShapeSet& flash = flashView == 0 ? cockpit->gunArt : cockpit->hudArt;
    if (flash.count() == 0) return;
    display->surface().drawShape(flash.getShape(static_cast<size_t>(gunFlash_.frame) % flash.count()));
}

void CockpitDisplay::composeFrame(int frameView)
{
    // drawHud, the sights and updateHudCamera all read the view stored here.
    view = frameView;
    IndexedSurface& screen = display->surface();
    screen.clear();
    if (debugOverlay && debugSurface) debugSurface->clear();

    if (cockpit) {
        // The HUD is composed before the cockpit art, so the art covers the HUD where the art is
        // drawn; the gun flash then goes over the art.
        if (hud && (view == 0 || view == 4)) composeHud(view);
        // A view with no matching shape in the cockpit art set draws no cockpit shape.
        if (view >= 0 && cockpit->art.count() > static_cast<size_t>(view))
            screen.drawShape(cockpit->art.getShape(static_cast<size_t>(view)));
        drawGunFlash(view);
        const LoadedHardpoint* selected = selectedHardpoint();
        // The radar mode follows the selected weapon each frame, before the MFD pages read it.
        if (selected && selected->weapon) radarMode = radarModeForWeapon(weaponIdOf(selected));
        if (view == 0 || view == 4) {
            composeInstruments(view);
            MfdPlacement placements[5];
            const int count = placeMfdPages(placements);
            for (int i = 0; i < count; ++i) drawMfdPage(placements[i].page, placements[i].position);
        }
        // The radio message is drawn in every view while a cockpit is loaded, anchored at the
        // frame's bottom-left corner.
        drawRadioMessage({0, 200});
    }

    if (cursorVisible && cursor) cursor->draw();
    // The debug overlay goes over everything, cursor included, with index 255 left see-through.
    if (debugOverlay && debugSurface)
        screen.blitTransparent(debugSurface->pixels(), 0, 0, debugSurface->width(), debugSurface->height(), 255);
}

void CockpitDisplay::composeInstruments(int frameView)
{
    // View 0 has the front scope with the altimeter and airspeed dials; view 4, the other caller,
    // gets the plain radar scope.
    if (frameView == 0) {
        drawFrontRadarScope({84, 112});
        drawAltimeter({161, 166});
        drawAirspeedIndicator({125, 166});
    } else {
        drawRadarScope({84, 112});
    }
    drawWarningLight();
}

void CockpitDisplay::drawMfdPage(MfdPage page, ScreenPoint position)
{
    switch (page) {
    case MfdPage::Radar: {
        // An unknown range step gives a range of 0. A radar mode other than 0, 1 or 2 leaves the
        // radar page blank.
        const float range = static_cast<float>(radarRangeMetres(radarRangeStep));
        if (radarMode == 0) drawAirGroundRadar(position, range, "AIR", true);
        else if (radarMode == 1) drawAirGroundRadar(position, range, "GROUND", false);
        else if (radarMode == 2) drawSingleTargetRadar(position, range, "SINGLE");
        break;
    }
    case MfdPage::Weapons: drawWeaponsPage(position); break;
    case MfdPage::Comm: drawCommPage(position, commStep); break;
    case MfdPage::Damage: drawDamagePage(position); break;
    case MfdPage::TargetCamera: drawTargetView(position); break;
    }
}

void CockpitDisplay::render(int frameView)
{
    // The display's superEagle and ambilight settings are off for the cockpit frame and restored
    // afterwards, so the caller sees them unchanged.
    const bool superEagle = display->superEagle;
    const bool ambilight = display->ambilightActive;
    display->setDrawColor();
    display->setPalette(palette);
    display->superEagle = false;
    display->ambilightActive = false;
    composeFrame(frameView);
    display->renderFrame();
    display->superEagle = superEagle;
    display->ambilightActive = ambilight;
}

// ---- Head-up display --------------------------------------------------------

const HudLayoutSet* CockpitDisplay::layoutForView(int hudView) const
{
    // Only views 0 and 4 have a HUD: the small layout set for 0, the large one for 4.
    if (!hud) return nullptr;
    if (hudView == 0) return hud->smallSet.get();
    if (hudView == 4) return hud->largeSet.get();
    return nullptr;
}

const ShapeFont* CockpitDisplay::fontForView(int hudView) const
{
    // Paired with layoutForView: the small HUD font for view 0, the large one for view 4.
    if (hudView == 0) return shudFont;
    if (hudView == 4) return hudFont;
    return nullptr;
}

void CockpitDisplay::drawHud(ScreenPoint centre, IndexedSurface* surface)
{
    // The layout comes from the view composeFrame last stored, not from the surface passed in.
    const HudLayoutSet* layout = layoutForView(view);
    if (!layout) return;
    IndexedSurface& s = target(surface);
    drawHudInstruments(centre, &s, *layout, fontForView(view));

    const LoadedHardpoint* hardpoint = selectedHardpoint();
    // The instruments are drawn even with no weapon; a sight needs a selected store and the
    // layout's hinf points.
    if (!hardpoint || !hardpoint->weapon) return;
    if (!layout->hinf) return;
    // Points B and C, relative to the HUD centre, give the sight's clip box; point A is the HUD
    // centre on the screen.
    const ScreenPoint topLeft{centre.x + layout->hinf->pointB.x, centre.y + layout->hinf->pointB.y};
    const ScreenPoint bottomRight{centre.x + layout->hinf->pointC.x, centre.y + layout->hinf->pointC.y};
    const ScreenPoint screenCentre{layout->hinf->pointA.x, layout->hinf->pointA.y};
    switch (hudMode) {
    case 0:
        if (layout->lcos) drawDogfightGunSight(&s, *layout->lcos, topLeft, bottomRight, screenCentre);
        break;
    case 1:
        if (layout->strf) drawStrafeSight(&s, *layout->strf, topLeft, bottomRight, screenCentre);
        break;
    case 2:
    // Modes 2 and 5 share the missile sight; mode 4 and unknown modes draw no sight.
    case 5: drawMissileSight(centre, &s, *layout, topLeft, bottomRight, screenCentre); break;
    case 3: drawCcipSight(&s, topLeft, bottomRight, screenCentre); break;
    case 6: drawIrMarker(&s, *layout, topLeft, bottomRight, screenCentre); break;
    default: break;
    }
}

void CockpitDisplay::drawHudInstruments(ScreenPoint centre, IndexedSurface* surface, const HudLayoutSet& layout,
                                        const ShapeFont* font)
{
    IndexedSurface& s = target(surface);
    // Each text field prints the hudTexts entry whose tag sits at the same index in kTags.
    if (layout.ttag) {
        for (size_t i = 0; i < HudTextLayout::kFieldCount; ++i)
            drawHudText(centre, layout.ttag->fields[i], HudTextLayout::kTags[i], &s, font);
    }
    if (layout.alti) drawAltitudeTape(centre, &s, *layout.alti, font);
    if (layout.aspd) drawSpeedTape(centre, &s, *layout.aspd, font);
    if (layout.head) drawHeadingTape(centre, &s, *layout.head, font);
    if (layout.ladd) drawPitchLadder(centre, &s, *layout.ladd, font);
}

void CockpitDisplay::drawHudText(ScreenPoint centre, const HudTextField& field, const std::string& tag,
                                 IndexedSurface* surface, const ShapeFont* font)
{
    if (field.enabled == 0) return;
    const int x = centre.x + field.x;
    // The row is lowered by the height of the font's '0' glyph. A tag no update has filled is
    // inserted as an empty string and prints nothing.
    const int y = centre.y + field.y + glyphZeroHeight(font);
    printHudText(target(surface), font, x, y, hudTexts[tag]);
}

void CockpitDisplay::drawAltitudeTape(ScreenPoint centre, IndexedSurface* surface, const HudElement& tape,
                                      const ShapeFont* font)
{
    const ScreenPoint at{centre.x + tape.x, centre.y + tape.y};
    const auto marks = HudScale::altitudeMarks(altitude * kFeetPerMetre, at.y, tape.height, tape.markSpacing);
    // Ticks on the tape's left edge, labels 6 pixels right of it, and a centre mark from 4 to 1
    // pixels left of it.
    const TapeColumns columns{at.x, at.x + 6, at.x - 4, at.x - 1};
    drawVerticalTape(target(surface), tape, at, marks, columns, font,
                     [](int64_t feet) { return HudScale::fixed(static_cast<double>(feet) / 1000.0, 1); });
}

void CockpitDisplay::drawSpeedTape(ScreenPoint centre, IndexedSurface* surface, const HudElement& tape,
                                   const ShapeFont* font)
{
    const ScreenPoint at{centre.x + tape.x, centre.y + tape.y};
    const auto marks = HudScale::speedMarks(speed, at.y, tape.height, tape.markSpacing);
    // The labels take the two digits left of the ticks.
    const int g = 2 * glyphZeroWidth(font) + 4;
    // With a '0' glyph 5 pixels wide, g is 14: ticks at x + 14 and the centre mark from x + 16 to
    // x + 23.
    const TapeColumns columns{at.x + g, at.x, at.x + 2 + g, at.x + 2 + g + g / 2};
    drawVerticalTape(target(surface), tape, at, marks, columns, font,
                     [](int64_t knots) { return std::to_string(knots / 10); });
}

void CockpitDisplay::drawHeadingTape(ScreenPoint centre, IndexedSurface* surface, const HudElement& tape,
                                     const ShapeFont* font)
{
    IndexedSurface& s = target(surface);
    // The heading tape is centred on the HUD centre across, whatever its x offset.
    const int ax = centre.x - tape.width / 2;
    const int ay = centre.y + tape.y;
    const int right = ax + tape.width;
    const int bottom = ay + tape.height;
    const int mid = ax + tape.width / 2;
    const int k = tape.markSpacing;
    // Without a spacing nothing is drawn, not even the centre mark or the nav mark.
    if (k <= 0) return;
    RLEShape* tick = tape.shape.get();
    const int tickHeight = tick ? tick->height() : 0;
    for (const HudScale::Mark& mark : HudScale::headingMarks(heading, ax, tape.width, k)) {
        if (tick) drawShapeAt(s, tick, mark.pixel - tick->width() / 2, ay, ax, right, ay, bottom);
        if (!mark.labelled) continue;
        const std::string label = std::to_string(HudScale::headingLabel(mark.value));
        // The label starts 2 pixels per character left of the mark and sits below the tick, one
        // '0' glyph height down.
        printHudText(s, font, mark.pixel - 2 * static_cast<int>(label.size()), ay + tickHeight + glyphZeroHeight(font),
                     label);
    }
    // The centre mark is a 7-pixel upright line on the tape's middle column.
    s.drawLine(mid, ay - 3, mid, ay + 3, kHudColour);
    if (RLEShape* navMark = tape.shape2.get()) {
        const int x = HudScale::navMarkColumn(waypointBearing, heading, ax, tape.width, k);
        // The nav mark is placed at the column navMarkColumn gives, moved right by half its width,
        // resting on the tape's top row.
        navMark->x = x + navMark->width() / 2;
        navMark->y = ay - navMark->height();
        s.drawShape(navMark);
    }
}

void CockpitDisplay::drawPitchLadder(ScreenPoint centre, IndexedSurface* surface, const HudLadder& ladder,
                                     const ShapeFont* font)
{
    IndexedSurface& s = target(surface);
    const int perFive = ladder.ladderValues[0];
    const int labelGap = ladder.ladderValues[1];
    const int barLength = ladder.ladderValues[2];
    const int tickLength = ladder.ladderValues[3];
    const int centreGap = ladder.ladderValues[4];
    // The clip box spans five rungs down and both bars, gaps and labels across, plus 20. The
    // values 10, 4, 20, 3, 30 give a box 98 wide and 50 high.
    const int boxWidth = centreGap + 2 * labelGap + 2 * barLength + 20;
    const int boxHeight = 5 * perFive;
    const int x0 = centre.x - boxWidth / 2, x1 = centre.x + boxWidth / 2;
    const int y0 = centre.y - boxHeight / 2, y1 = centre.y + boxHeight / 2;
    // The gap is halved in integers first: 31 gives a half gap of 15.
    const float g = static_cast<float>(centreGap / 2);
    const float bar = static_cast<float>(barLength);
    const HudScale::Turn turn(roll);
    const auto sx = [&](float u, float v) { return turn.x(u, v, centre.x); };
    const auto sy = [&](float u, float v) { return turn.y(u, v, centre.y); };
    const auto line = [&](float u0, float v0, float u1, float v1, int step) {
        s.drawLineStepped(sx(u0, v0), sy(u0, v0), sx(u1, v1), sy(u1, v1), kHudColour, x0, x1, y0, y1, step);
    };
    const auto inside = [&](int x, int y) { return x > x0 && x < x1 && y > y0 && y < y1; };
    const int textHeight = glyphZeroHeight(font);
    const int glyphWidth = glyphZeroWidth(font);

    // Every 5 degrees from 90 down to -90 is stepped through; ladderRow places each one relative
    // to the current pitch, and the clip box drops rungs off the HUD.
    for (int angle = 90; angle >= -90; angle -= 5) {
        const float v = static_cast<float>(HudScale::ladderRow(pitch, angle, perFive));
        if (angle == 0) {
            // The horizon is one solid line across both bars plus 5 pixels at each end, with no
            // centre gap.
            line(-(bar + 5.0f), v, bar + 5.0f, v, 1);
            continue;
        }
        // Rungs above the horizon are drawn with step 1, rungs below it with step 2.
        const int step = angle > 0 ? 1 : 2;
        line(-g - bar, v, -g, v, step);
        line(g, v, g + bar, v, step);
        if (tickLength != 0) {
            // The end ticks point to one side of the bar for positive angles and to the other side
            // for negative ones.
            const float t = static_cast<float>(angle > 0 ? tickLength : -tickLength);
            s.drawLineClipped(sx(-g - bar, v) + 1, sy(-g - bar, v), sx(-g - bar + 1.0f, v + t), sy(-g - bar + 1.0f, v + t),
                              kHudColour, x0, x1, y0, y1);
            line(g + bar, v, g + bar, v + t, 1);
        }

        const std::string label = std::to_string(std::abs(angle));
        const int p1x = sx(-g - bar, v), p1y = sy(-g - bar, v);
        const int p4x = sx(g + bar, v), p4y = sy(g + bar, v);
        // The labels follow the rung's slope: the unit vector from the left end to the right end
        // pushes each label out past its end by the label gap plus half its size.
        float dx = static_cast<float>(p4x - p1x), dy = static_cast<float>(p4y - p1y);
        const float length = std::sqrt(dx * dx + dy * dy);
        if (length > 0.0f) {
            dx /= length;
            dy /= length;
        } else {
            dx = turn.c;
            dy = turn.n;
        }
        const int tw = static_cast<int>(label.size()) * glyphWidth;
        const float gap = static_cast<float>(labelGap);
        const float halfText = static_cast<float>(tw / 2), halfHeight = static_cast<float>(textHeight / 2);
        // A label is printed only when its end of the rung lies strictly inside the clip box.
        if (inside(p1x, p1y)) {
            printHudText(s, font, static_cast<int>(static_cast<float>(p1x) - (gap + halfText) * dx - halfText),
                         static_cast<int>(static_cast<float>(p1y) - (halfHeight + gap) * dy - halfHeight), label);
        }
        if (inside(p4x, p4y)) {
            printHudText(s, font, static_cast<int>((gap + halfText) * dx + static_cast<float>(p4x) - halfText),
                         static_cast<int>((halfHeight + gap) * dy + static_cast<float>(p4y) - halfHeight), label);
        }
    }
}

void CockpitDisplay::drawIrMarker(IndexedSurface* surface, const HudLayoutSet& layout, ScreenPoint topLeft,
                                  ScreenPoint bottomRight, ScreenPoint screenCentre)
{
    if (!shownTarget || !layout.cros || !layout.cros->shape) return;
    int px = 0, py = 0;
    if (!projectToHud(shownTarget->position, px, py)) return;
    // The flat projection is relative to the screen centre, so it is moved into the box between B
    // and C; the 3D cockpit projection already gives HUD pixels.
    if (!cockpit3d) {
        px += (bottomRight.x - topLeft.x) / 2 - screenCentre.x + topLeft.x;
        py += (bottomRight.y - topLeft.y) / 2 - screenCentre.y + topLeft.y;
    }
    IndexedSurface& s = target(surface);
    RLEShape* cross = layout.cros->shape.get();
    // The cross is centred on the target and kept within the whole surface.
    drawShapeAt(s, cross, px - cross->width() / 2, py - cross->height() / 2, 0, s.width() - 1, 0, s.height() - 1);
}

bool CockpitDisplay::projectToHud(const Vector3& point, int& x, int& y) const
{
    // In the 3D cockpit the point is taken into the plane's own frame and must lie ahead of it;
    // fixed scales then map it onto the HUD surface, and anything outside that surface is refused.
    if (cockpit3d) {
        if (!playerPlane) return false;
        Matrix inverse;
        playerPlane->orientation.rigidInverse(inverse);
        float world[4] = {point.x, point.y, point.z, 1.0f};
        float local[4];
        inverse.transformVec4(local, world);
        // Written negated so that a NaN depth is also refused.
        if (!(-local[2] > 0.001f)) return false;
        const float s = -5.9f / local[2];
        const float fx = (local[0] * s + 1.22f) / 2.57f * static_cast<float>(kHudWidth - 1);
        const float fy = (2.0f - local[1] * s) / 2.8f * static_cast<float>(kHudHeight - 1);
        if (!(std::fabs(fx) < 1.0e6f && std::fabs(fy) < 1.0e6f)) return false;
        const int px = static_cast<int>(fx);
        const int py = static_cast<int>(fy);
        if (px < 0 || px >= kHudWidth || py < 0 || py >= kHudHeight) return false;
        x = px;
        y = py;
        return true;
    }
    // The flat case runs the point through the HUD camera's view and projection matrices; clip z
    // not above 0 is refused.
    float world[4] = {point.x, point.y, point.z, 1.0f};
    float eye[4];
    float clip[4];
    hudCamera.viewMatrix().transformVec4(eye, world);
    hudCamera.projectionMatrix().transformVec4(clip, eye);
    if (!(clip[2] > 0.0f)) return false;
    // Clip x from -1 to 1 maps to 0 to 320, so 0 lands on column 160.
    const float fx = (clip[0] / clip[3] + 1.0f) * 160.0f;
    const float fy = (1.0f - clip[1] / clip[3] - 0.45f) * -100.0f;
    // A point beside the eye's plane lands far off the frame; it is kept
    // far off rather than at an undefined place.
    if (!(std::fabs(fx) < 1.0e6f && std::fabs(fy) < 1.0e6f)) return false;
    x = static_cast<int>(fx);
    // fy is built negated and flipped back here, minus 1: clip y 0 gives fy -55 and y 54.
    y = -static_cast<int>(fy) - 1;
    return true;
}

// ---- Weapon sights ----------------------------------------------------------

int CockpitDisplay::rangeMarkShape(int key)
{
    static constexpr int kFirstOrder[13] = {-1, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 9};
    static constexpr int kSecondOrder[13] = {-1, 1, 2, 3, 6, 4, 5, 7, 9, 12, 10, 11, 8};
    // Keys 0 to 12 pick through the first order and 20 to 32 through the second. Keys 0 and 20,
    // and any key outside both ranges, give -1, which draws no range mark.
    if (key >= 0 && key <= 12) return kFirstOrder[key];
    if (key >= 20 && key <= 32) return kSecondOrder[key - 20];
    return -1;
}

bool CockpitDisplay::hudPoint(const Vector3& point, ScreenPoint topLeft, ScreenPoint bottomRight,
                              ScreenPoint screenCentre, int& x, int& y) const
{
    // The same shift into the sight box as drawIrMarker, so both place a point alike.
    if (!projectToHud(point, x, y)) return false;
    if (!cockpit3d) {
        x += (bottomRight.x - topLeft.x) / 2 - screenCentre.x + topLeft.x;
        y += (bottomRight.y - topLeft.y) / 2 - screenCentre.y + topLeft.y;
    }
    return true;
}

Vector3 CockpitDisplay::flySightRound(HXEntity* weapon, float roundSpeed, int steps, float* speedAfterFirst)
{
    TKPlane& p = *playerPlane;
    GunSimulatedObject round;
    round.prediction = true;
    round.weapon = weapon;
    round.position = p.position;
    round.velocity = p.muzzleVelocity(roundSpeed);
    round.heading = tenthsToRadians(p.lastYaw);
    round.pitch = tenthsToRadians(p.lastPitch);
    round.mass = static_cast<float>(weapon ? weapon->mass : 0);
    round.mission = mission;
    // A plane without a tick rate is stepped at 30 ticks a second.
    const int tps = p.ticksPerSecond > 0 ? p.ticksPerSecond : 30;

    // The plane's own turn, in world axes: where the plane itself will be
    // when the round gets there.
    const Matrix& m = p.orientation;
    const Vector3& w = p.angularSmoothing;
    // The angular rate is taken into world axes through the plane's orientation matrix.
    const Vector3 omega(m.e[0] * w.x + m.e[4] * w.y + m.e[8] * w.z, m.e[1] * w.x + m.e[5] * w.y + m.e[9] * w.z,
                        m.e[2] * w.x + m.e[6] * w.y + m.e[10] * w.z);
    Vector3 d = p.position - p.previousPosition;
    Vector3 drift;
    // Each step adds the plane's last tick of motion to the drift and turns that motion by the
    // angular rate. At the end the round's own path is offset by where the plane will have moved.
    for (int i = 0; i < steps; ++i) {
        drift = drift + d;
        d.rotateByRotationVector(omega);
        const TKSimulatedObject::Trajectory next = round.computeTrajectory(tps);
        round.position = next.position;
        round.velocity = next.velocity;
        // Only the first step's speed is recorded, for the debug overlay.
        if (i == 0 && speedAfterFirst) *speedAfterFirst = round.velocity.length();
    }
    return round.position + drift;
}

void CockpitDisplay::drawDogfightGunSight(IndexedSurface* surface, const HudElement& lcos, ScreenPoint topLeft,
                                          ScreenPoint bottomRight, ScreenPoint screenCentre)
{
    if (!playerPlane || !lcos.shapeSet || lcos.shapeSet->count() == 0) return;
    TKPlane& p = *playerPlane;
    // The round is the gun's, on the first station; without one there is no sight.
    if (p.hardpoints.empty() || !p.hardpoints[0] || !p.hardpoints[0]->weapon) return;
    IndexedSurface& s = target(surface);
    const Vector3 start = p.position;
    const float muzzleSpeed = p.muzzleVelocity(1000.0f).length();
    const float range = shownTarget ? distance(shownTarget->position, start) : 0.0f;
    // Time of flight is range over muzzle speed, 0.5 s with no target, capped at
    // kLongestSightFlight, and a NaN is capped as well. 800 m at 1000 m/s gives 0.8 s, or 24 steps
    // at 30 ticks.
    float flight = shownTarget ? (muzzleSpeed > 0.0f ? range / muzzleSpeed : 0.0f) : 0.5f;
    if (!(flight <= kLongestSightFlight)) flight = kLongestSightFlight;
    const int tps = p.ticksPerSecond > 0 ? p.ticksPerSecond : 30;
    const int steps = static_cast<int>(static_cast<float>(tps) * flight);
    float speedAfterFirst = 0.0f;
    // A flight shorter than one tick puts the impact at the plane itself.
    predictedImpact = steps > 0 ? flySightRound(p.hardpoints[0]->weapon, 1000.0f, steps, &speedAfterFirst) : start;

    int x = 0, y = 0;
    const ShapeSet& marks = *lcos.shapeSet;
    if (hudPoint(predictedImpact, topLeft, bottomRight, screenCentre, x, y)) {
        RLEShape* pipper = marks.getShape(0);
        const int ph = pipper->height();
        drawShapeAt(s, pipper, x - pipper->width() / 2 - 1, y - ph / 2 + 1, topLeft.x, bottomRight.x, topLeft.y,
                    bottomRight.y);
        const float feet = range * kFeetPerMetre / 1000.0f;
        // The range in thousands of feet picks the mark: 2000 feet gives key 2, 12000 or more
        // gives 12, and no target gives 0, which shows no mark.
        int key = std::min(feet < 12.0f ? static_cast<int>(feet) : 12, 12);
        // A set whose shape 9 is 13 pixels wide takes the second order, keys 20 to 32.
        if (marks.count() > 9 && marks.getShape(9)->width() == 13) key += 20;
        const int number = rangeMarkShape(key);
        if (number >= 0 && static_cast<size_t>(number) < marks.count()) {
            RLEShape* mark = marks.getShape(static_cast<size_t>(number));
            const int h9 = marks.count() > 9 ? marks.getShape(9)->height() : 0;
            drawShapeAt(s, mark, x - mark->left - 1, y - (ph / 2 - (ph - h9) / 2) + 1, topLeft.x, bottomRight.x,
                        topLeft.y, bottomRight.y);
        }
    }

    if (shownTarget && hudPoint(shownTarget->position, topLeft, bottomRight, screenCentre, x, y)) {
        // The target gets a diamond and a square around it, larger in view 4: 6 and 5 pixels
        // against 4 and 3.
        const int diamond = view == 4 ? 6 : 4;
        const auto clipped = [&s](int x0, int y0, int x1, int y1) {
            // These lines are clipped to the 320 by 200 frame, not the sight box.
            s.drawLineClipped(x0, y0, x1, y1, kHudColour, 0, 320, 0, 200);
        };
        clipped(x, y - diamond, x + diamond, y);
        clipped(x + diamond, y, x, y + diamond);
        clipped(x, y + diamond, x - diamond, y);
        clipped(x - diamond, y, x, y - diamond);
        const int square = view == 4 ? 5 : 3;
        clipped(x - square, y - square, x + square, y - square);
        clipped(x + square, y - square, x + square, y + square);
        clipped(x + square, y + square, x - square, y + square);
        clipped(x - square, y + square, x - square, y - square);
    }

    if (debugOverlay && debugSurface) {
        // The debug lines give the angular rate, time of flight and steps, range, and the
        // predicted impact's distance with the round's speeds.
        const Vector3& w = p.angularSmoothing;
        const std::string texts[5] = {
            "Angular speed: " + std::to_string(w.x) + ", " + std::to_string(w.y) + ", " + std::to_string(w.z),
            "TOF: " + std::to_string(flight) + "s nbsteps: " + std::to_string(steps),
            "Dist: " + std::to_string(static_cast<int64_t>(range)) + "m predict: " +
                std::to_string(static_cast<int64_t>(range)) + "m",
            "Debug TOF: " + std::to_string(muzzleSpeed > 0.0f ? range / muzzleSpeed : 0.0f) + "s",
            "Predicted Impact Dist: " + std::to_string(static_cast<int64_t>(distance(predictedImpact, start))) +
                "m bullet speed: " + std::to_string(static_cast<int64_t>(muzzleSpeed)) +
                " m/s after shot: " + std::to_string(static_cast<int64_t>(speedAfterFirst)) + " m/s"};
        for (int i = 0; i < 5; ++i) debugSurface->printString(hudFont, {5, 10 + 8 * i}, texts[i].c_str(), 0);
    }
}

void CockpitDisplay::drawStrafeSight(IndexedSurface* surface, const HudElement& strf, ScreenPoint topLeft,
                                     ScreenPoint bottomRight, ScreenPoint screenCentre)
{
    if (!playerPlane || !strf.shape) return;
    TKPlane& p = *playerPlane;
    if (p.hardpoints.empty() || !p.hardpoints[0] || !p.hardpoints[0]->weapon) return;
    const int tps = p.ticksPerSecond > 0 ? p.ticksPerSecond : 30;
    // The strafe sight always flies half a second (15 steps at 30 ticks) at a speed of 1000
    // divided by the tick rate.
    const int steps = static_cast<int>(static_cast<float>(tps) * 0.5f);
    predictedImpact = flySightRound(p.hardpoints[0]->weapon, 1000.0f / static_cast<float>(tps), steps, nullptr);
    int x = 0, y = 0;
    if (!hudPoint(predictedImpact, topLeft, bottomRight, screenCentre, x, y)) return;
    RLEShape* pipper = strf.shape.get();
    drawShapeAt(target(surface), pipper, x - pipper->width() / 2 - 1, y - pipper->height() / 2 + 1, topLeft.x,
                bottomRight.x, topLeft.y, bottomRight.y);
}

void CockpitDisplay::drawCcipSight(IndexedSurface* surface, ScreenPoint topLeft, ScreenPoint bottomRight,
                                   ScreenPoint screenCentre)
{
    const LoadedHardpoint* selected = selectedHardpoint();
    if (!selected || !selected->weapon) return;
    // With no surface given, this sight draws on the HUD surface when there is one, not on the
    // frame.
    IndexedSurface& s = surface ? *surface : (hudSurface ? *hudSurface : display->surface());
    TKPlane& p = *playerPlane;
    GunSimulatedObject bomb;
    bomb.prediction = true;
    bomb.weapon = selected->weapon;
    bomb.position = p.position;
    bomb.velocity = p.muzzleVelocity(1.0f);
    // The bomb takes the plane's yaw and pitch, where the gun sights take lastYaw and lastPitch.
    bomb.heading = tenthsToRadians(p.yaw);
    bomb.pitch = tenthsToRadians(p.pitch);
    bomb.mass = static_cast<float>(selected->weapon->mass);
    bomb.mission = mission;
    predictedImpact = bomb.predictGroundImpact(p.ticksPerSecond > 0 ? p.ticksPerSecond : 30).position;

    int x = 0, y = 0;
    if (!hudPoint(predictedImpact, topLeft, bottomRight, screenCentre, x, y)) return;
    const int cx = s.width() / 2, cy = s.height() / 2;
    s.setPixel(cx, cy, kHudColour);
    // The fall line runs from the surface centre to the impact point, clipped to 25 pixels either
    // side and 30 above and below; a circle of radius 6 rings the impact point.
    s.drawLineClipped(cx, cy, x, y, kHudColour, cx - 25, cx + 25, cy - 30, cy + 30);
    s.setPixel(x, y, kHudColour);
    s.drawCircle(x, y, 6, 90);
}

void CockpitDisplay::drawMissileSight(ScreenPoint centre, IndexedSurface* surface, const HudLayoutSet& layout,
                                      ScreenPoint topLeft, ScreenPoint bottomRight, ScreenPoint screenCentre)
{
    IndexedSurface& s = target(surface);
    const int r = layout.circ ? layout.circ->circleA : 0;
    s.drawCircle(centre.x, centre.y, r, kHudColour);
    RLEShape* seeker = layout.misd ? layout.misd->shape.get() : nullptr;
    const LoadedHardpoint* selected = selectedHardpoint();
    // Locked needs a shown target with its actor, a selected store, and the plane's own
    // canLockTarget check.
    const bool locked = shownTarget && shownTargetActor && playerPlane && selected && selected->weapon &&
                        playerPlane->canLockTarget(selected->weapon, shownTargetActor);

    // Unlocked, the seeker mark wanders from the centre: 0.5 pixel a frame across and 0.1 up or
    // down, turning back once it passes the radius. With centre x 160 and radius 20, it turns
    // after passing 180.
    if (!locked) {
        SeekerWander& w = seeker_;
        if (!w.placed) {
            w.placed = true;
            w.x = static_cast<float>(centre.x);
            w.y = static_cast<float>(centre.y);
        }
        const float cx = static_cast<float>(centre.x), cy = static_cast<float>(centre.y);
        const float radius = static_cast<float>(r);
        w.x += w.stepX;
        if (w.stepX == 0.5f && w.x > cx + radius) {
            w.stepX = -0.5f;
        } else if (w.stepX == -0.5f && w.x < cx - radius) {
            w.stepX = 0.5f;
        }
        // The vertical step is turned before it is added, the horizontal one after.
        if (w.stepY == 0.1f && w.y > cy + radius) {
            w.stepY = -0.1f;
        } else if (w.stepY == -0.1f && w.y < cy - radius) {
            w.stepY = 0.1f;
        }
        w.y += w.stepY;
        if (seeker) {
            seeker->x = static_cast<int>(w.x);
            seeker->y = static_cast<int>(w.y);
            s.drawShape(seeker);
        }
    }

    if (shownTarget) {
        const float h = static_cast<float>(shownTarget->heading);
        // The target's heading relative to ours places an arrow on the circle: equal headings give
        // 180 degrees, putting its tip at the circle's bottom.
        const float a = (180.0f - (h - heading)) * kPi / 180.0f;
        const float radius = static_cast<float>(r);
        const int ax = static_cast<int>(radius * std::sin(a) + static_cast<float>(centre.x));
        const int ay = static_cast<int>(-radius * std::cos(a) + static_cast<float>(centre.y));
        // The arrow is a small triangle whose other two corners lie about 4 pixels off the tip.
        const float u = 4.0f * std::sin(a), w = 4.0f * std::cos(a);
        const int bx = ax + static_cast<int>(w + u), by = ay + static_cast<int>(u - w);
        const int cx = ax + static_cast<int>(u - w), cy = ay + static_cast<int>(-w - u);
        s.drawLine(ax, ay, bx, by, kHudColour);
        s.drawLine(ax, ay, cx, cy, kHudColour);
        s.drawLine(bx, by, cx, cy, kHudColour);

        int x = 0, y = 0;
        if (hudPoint(shownTarget->position, topLeft, bottomRight, screenCentre, x, y)) {
            if (layout.targ && layout.targ->shapeSet && layout.targ->shapeSet->count() > 1) {
                RLEShape* box = layout.targ->shapeSet->getShape(1);
                drawShapeAt(s, box, x - box->width() / 2, y - box->height() / 2, 0, s.width() - 1, 0, s.height() - 1);
            }
            // Once locked, the seeker mark sits centred on the target box.
            if (locked && seeker)
                drawShapeAt(s, seeker, x - seeker->width() / 2, y - seeker->height() / 2, 0, s.width() - 1, 0,
                            s.height() - 1);
        }
    }
}

void CockpitDisplay::drawTargetMarker(ScreenPoint origin, IndexedSurface* surface)
{
    // Uses the small HUD set's shapes whatever the view.
    if (!playerPlane || !shownTarget || !hud || !hud->smallSet) return;
    IndexedSurface& s = target(surface);
    int x = 0, y = 0;
    if (!projectToHud(shownTarget->position, x, y)) return;
    // Relative to origin, the point must lie within the surface's width and above its bottom edge.
    if (x - origin.x < 0 || x - origin.x >= s.width() || y - origin.y >= s.height()) return;
    const HudLayoutSet& small = *hud->smallSet;
    if (small.targ && small.targ->shapeSet && small.targ->shapeSet->count() > 1) {
        RLEShape* box = small.targ->shapeSet->getShape(1);
        drawShapeAt(s, box, x - box->width() / 2, y - box->height() / 2, 0, s.width() - 1, 0, s.height() - 1);
    }
    // The lock mark shows for any target in range unless the weapon last shown is the gun.
    if (targetInRange && shownWeaponId != kGunWeaponId && small.misd && small.misd->shape) {
        RLEShape* lock = small.misd->shape.get();
        drawShapeAt(s, lock, x - lock->width() / 2, y - lock->height() / 2, 0, s.width() - 1, 0, s.height() - 1);
    }
}
