// The MFD pages besides the radar: the weapons page, the damage page, the
// radio menu and the target camera.
#include "cockpit/CockpitDisplay.h"

#include "cockpit/CockpitDrawing.h"
#include "data/NameTables.h"
#include "flight/TKPlane.h"
#include "formats/HXCockpit.h"
#include "formats/HXEntity.h"
#include "formats/HXProf.h"
#include "formats/MissionPart.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "render/SceneRenderer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

using namespace cockpitdraw;

namespace {

// Palette indices for the comm page's titles and contact list, for its phrase rows, and for a
// damaged system's overlay.
constexpr uint8_t kCommTitleColour = 120;
constexpr uint8_t kPhraseColour = 124;
constexpr uint8_t kDamagedColour = 237;
// The target camera's picture uses the palette's grey-green ramp only.
constexpr int kFirstCameraColour = 128;
// The inclusive end of the camera ramp: convertTargetPicture searches only these 32 entries.
constexpr int kLastCameraColour = 159;
// The damage set's shapes 1 up to this number are the part overlays drawn over shape 0, the
// outline.
constexpr int kDamageDiagramParts = 11;

bool holdsWeapon(const LoadedHardpoint* hardpoint)
{
    return hardpoint && hardpoint->weapon;
}

// Returns 0 for an empty hardpoint or for a weapon without weapon data; storeShape maps 0 to shape
// 0.
int heldWeaponId(const LoadedHardpoint* hardpoint)
{
    return holdsWeapon(hardpoint) && hardpoint->weapon->weaponData ? hardpoint->weapon->weaponData->weaponId : 0;
}

// A count cut to four characters, as the decoy lines show it.
std::string cutToFour(const std::string& text)
{
    // C:12345 becomes C:12, so the line never grows past four characters.
    return text.substr(0, 4);
}

} // namespace

// Shape indices of the unselected stores. The caller adds 1 for the selected one, so each kind
// owns an odd shape and the even one after it. Ids 1 and 2 share a pair.
int CockpitDisplay::storeShape(int weaponId)
{
    switch (weaponId) {
    case 1: case 2: return 1;
    case 3: return 5;
    case 4: return 7;
    case 5: return 9;
    case 6: return 11;
    case 7: return 13;
    case 8: return 15;
    case 9: return 3;
    default: return 0;
    }
}

void CockpitDisplay::drawWeaponsPage(ScreenPoint position, IndexedSurface* surface)
{
    // Without the monitor art the page size is unknown, so nothing is drawn, not even the frame.
    if (!cockpit || !cockpit->monitor.shape.hasData() || !playerPlane) return;
    IndexedSurface& s = target(surface);
    drawMfdFrame(position, &s);
    const int w = cockpit->monitor.shape.width(), h = cockpit->monitor.shape.height();
    const ScreenPoint c{position.x + w / 2, position.y + h / 2};
    const ShapeSet& set = cockpit->monitor.pages[CockpitMonitor::Weapons].shapes;
    RLEShape* silhouette = shapeOf(set, 0);
    const int w0 = silhouette ? silhouette->width() : 0;
    const int h0 = silhouette ? silhouette->height() : 0;
    // d and t are the silhouette's top-left corner when centred on the page. The silhouette itself
    // is drawn 10 pixels higher, while the texts below stay placed relative to t.
    const int d = c.x - w0 / 2, t = c.y - h0 / 2;
    drawAt(s, silhouette, d, t - 10);

    TKPlane& p = *playerPlane;
    const int n = static_cast<int>(p.hardpoints.size());
    const int selected = p.selectedHardpoint;
    const auto hardpoint = [&p, n](int i) -> const LoadedHardpoint* {
        return i >= 0 && i < n ? p.hardpoints[static_cast<size_t>(i)].get() : nullptr;
    };
    // Stores are drawn in mirrored pairs: hardpoint i on the left and n - i on the right, for i
    // from 1 to n / 2, so hardpoint 0 gets no store shape. Each step moves the pair 9 pixels
    // inward and 9 pixels up: i = 1 sits 27 pixels either side of the centre and 9 below it, and i
    // = 2 sits at 18 and level with it.
    for (int i = 1; n >= 2 && i <= n / 2; ++i) {
        const LoadedHardpoint* left = hardpoint(i);
        // A left hardpoint without a weapon skips its right partner as well.
        if (!holdsWeapon(left)) continue;
        const int k = i - 1;
        const int leftX = c.x - 27 + 9 * k, rightOff = 27 - 9 * k, rowY = 9 - 9 * k;
        const int id = heldWeaponId(left);
        RLEShape* store = shapeOf(set, static_cast<size_t>(storeShape(id) + (i == selected ? 1 : 0)));
        const int sw = store ? store->width() : 0, sh = store ? store->height() : 0;
        const int y = c.y + rowY - sh / 2;
        // An empty store is left off the page together with its count.
        if (left->rounds > 0) {
            drawAt(s, store, leftX - sw / 2 - 15, y);
            printAt(s, hudFont, leftX - 14, y + sh + 6, std::to_string(left->rounds), 0);
        }
        const int m = n - i;
        const LoadedHardpoint* right = hardpoint(m);
        if (holdsWeapon(right) && right->rounds > 0) {
            // The right store uses the left one's weapon kind and size. Only its own selection
            // decides whether the highlighted shape is used.
            RLEShape* mirror = shapeOf(set, static_cast<size_t>(storeShape(id) + (m == selected ? 1 : 0)));
            drawAt(s, mirror, c.x + rightOff - sw / 2 + 13, y);
            printAt(s, hudFont, c.x + rightOff + 12, y + sh + 6, std::to_string(right->rounds), 0);
        }
    }

    // The selected weapon: every store of its kind counts, hardpoint 0 too.
    const LoadedHardpoint* chosen = hardpoint(selected);
    // total adds the rounds of every hardpoint that holds the same weapon id, so two pylons of one
    // missile show their sum. With nothing selected the id stays 0 and the total stays 0.
    int id = 0;
    long long total = 0;
    if (holdsWeapon(chosen)) {
        id = heldWeaponId(chosen);
        for (int i = 0; i < n; ++i)
            if (holdsWeapon(hardpoint(i)) && heldWeaponId(hardpoint(i)) == id) total += hardpoint(i)->rounds;
    }
    // The short name is printed only when the id has one; the count and NORM are always printed.
    const auto named = weaponShortNames.find(id);
    printAt(s, hudFont, d + w0 / 2 - 8, t - 4, std::to_string(total), 0);
    printAt(s, hudFont, d, t - 5, "NORM", 0);
    if (named != weaponShortNames.end()) printAt(s, hudFont, d + w0 / 2 + 12, t - 5, named->second, 0);
    printAt(s, hudFont, d + w0 / 2 - 7, t + 26, cutToFour("C:" + std::to_string(p.chaffCount)), 0);
    printAt(s, hudFont, d + w0 / 2 - 7, t + 35, cutToFour("F:" + std::to_string(p.flareCount)), 0);
}

void CockpitDisplay::drawDamagePage(ScreenPoint position, IndexedSurface* surface)
{
    if (!cockpit) return;
    IndexedSurface& s = target(surface);
    drawMfdFrame(position, &s);
    const ShapeSet& set = cockpit->monitor.pages[CockpitMonitor::Damage].shapes;
    const int x = position.x + 25, y = position.y + 15;
    drawAt(s, shapeOf(set, 0), x, y);
    // The outline still shows without a plane; only the damage overlays need one.
    if (!playerPlane) return;
    const HXEntity* aircraft = playerPlane->missionPart ? playerPlane->missionPart->entity : nullptr;
    const auto healthIn = [](const SystemDamage& table, const std::string& section, const std::string& system) {
        const auto bySection = table.find(section);
        if (bySection == table.end()) return 0;
        const auto bySystem = bySection->second.find(system);
        return bySystem == bySection->second.end() ? 0 : static_cast<int>(bySystem->second);
    };
    for (int k = 1; k <= kDamageDiagramParts; ++k) {
        const auto entry = damagePartSystems.find(k);
        if (entry == damagePartSystems.end()) continue;
        for (const auto& [section, system] : entry->second) {
            // full is the aircraft type's health for the system and current is the plane's own. A
            // system that either table lacks counts as 0, and an overlay shows only when current
            // has dropped below full.
            const int full = aircraft ? healthIn(aircraft->systemDamage, section, system) : 0;
            const int current = healthIn(playerPlane->damageState, section, system);
            // The overlay is also skipped when the set has no shape k.
            if (!(current < full) || static_cast<size_t>(k) >= set.count()) continue;
            RLEShape* overlay = set.getShape(static_cast<size_t>(k));
            // A system still working shows in the damage colour; one gone
            // shows the overlay's own colours. The colour is put back so
            // that the shared shape does not keep it.
            overlay->fillColor = current != 0 ? kDamagedColour : 0;
            drawAt(s, overlay, x, y);
            overlay->fillColor = 0;
        }
    }
}

std::vector<TKMissionActors*> CockpitDisplay::commContacts() const
{
    std::vector<TKMissionActors*> contacts;
    if (!mission) return contacts;
    for (TKMissionActors* actor : mission->teamActors)
        if (actor && !actor->isPlayer() && actor->active && actor->profile) contacts.push_back(actor);
    return contacts;
}

void CockpitDisplay::selectCommTarget(int n)
{
    if (n == 0) {
        commTarget = nullptr;
        return;
    }
    const std::vector<TKMissionActors*> contacts = commContacts();
    // A number outside 1..size leaves the current target and commStep unchanged. commStep is set
    // only on a valid choice, and 0 clears the target without touching commStep.
    if (n < 0 || static_cast<size_t>(n) > contacts.size()) return;
    commTarget = contacts[static_cast<size_t>(n - 1)];
    commStep = n;
}

void CockpitDisplay::drawCommPage(ScreenPoint position, int level, IndexedSurface* surface)
{
    if (!cockpit || !cockpit->monitor.shape.hasData()) return;
    IndexedSurface& s = target(surface);
    RLEShape& art = cockpit->monitor.shape;
    const int w = art.width(), h = art.height();
    // Clears the page line by line in the MFD background colour, since the comm page has no art of
    // its own under the text.
    for (int y = position.y; y < position.y + h; ++y) s.drawLine(position.x, y, position.x + w, y, kMfdBackground);
    printAt(s, hudFont, position.x + 32, position.y + 20, "Comm mode:", kCommTitleColour);
    printAt(s, hudFont, position.x + 20, position.y + 30, "Select frequency", 0);
    // The rows stop at the page's foot: a longer list is cut there rather
    // than written over the cockpit below.
    const int bottom = position.y + h;
    if (level == 0) {
        const std::vector<TKMissionActors*> contacts = commContacts();
        for (size_t i = 0; i < contacts.size(); ++i) {
            const int y = position.y + 40 + 10 * static_cast<int>(i);
            if (y >= bottom) break;
            printAt(s, hudFont, position.x + 20, y, std::to_string(i + 1) + ". " + contacts[i]->name, kCommTitleColour);
        }
        if (contacts.empty()) printAt(s, hudFont, position.x + 32, position.y + 55, "NO RECIVER", kCommTitleColour);
    } else if (level > 0 && commTarget && commTarget->profile && mission && mission->player &&
               mission->player->profile) {
        const auto& asks = mission->player->profile->askTable;
        const std::vector<uint8_t>& options = commTarget->profile->options;
        for (size_t i = 0; i < options.size(); ++i) {
            const int y = position.y + 40 + 6 * static_cast<int>(i);
            if (y >= bottom) break;
            // A reaction without a phrase keeps its number, so that the
            // numbers still match the radio commands.
            const auto phrase = asks.find(std::string(1, static_cast<char>(options[i])));
            const std::string text = phrase == asks.end() ? std::string() : phrase->second;
            printAt(s, hudFont, position.x + 20, y, std::to_string(i + 1) + ". " + text, kPhraseColour);
        }
    }
    // The monitor frame is drawn last, so it sits above both the background and the text.
    drawAt(s, &art, position.x, position.y);
}

void CockpitDisplay::convertTargetPicture(const uint8_t* rgba, int columns, int rows, uint8_t* out)
{
    // The table is rebuilt whenever the dirty flag is set. For each of the 32768 15-bit keys it
    // holds the nearest camera-ramp palette entry by squared RGB distance, measured at the lowest
    // colour of the key's cell, where r, g and b are multiples of 8.
    if (targetViewColourMapDirty || targetViewColourMap.size() != 32768) {
        targetViewColourMap.assign(32768, kFirstCameraColour);
        for (int r = 0; r < 256; r += 8) {
            for (int g = 0; g < 256; g += 8) {
                for (int b = 0; b < 256; b += 8) {
                    int best = kFirstCameraColour;
                    int bestDistance = -1;
                    for (int i = kFirstCameraColour; i <= kLastCameraColour; ++i) {
                        const uint8_t* c = palette + i * 4;
                        const int dr = r - c[0], dg = g - c[1], db = b - c[2];
                        const int distance = dr * dr + dg * dg + db * db;
                        if (bestDistance < 0 || distance < bestDistance) {
                            best = i;
                            bestDistance = distance;
                        }
                        // An exact match cannot be beaten, so the search stops there.
                        if (distance == 0) break;
                    }
                    targetViewColourMap[static_cast<size_t>((r / 8) * 1024 + (g / 8) * 32 + b / 8)] =
                        static_cast<uint8_t>(best);
                }
            }
        }
        targetViewColourMapDirty = false;
    }
    const int count = columns * rows;
    for (int i = 0; i < count; ++i) {
        const uint8_t* texel = rgba + 4 * i;
        // Keeps the top 5 bits of each channel: texel (200, 100, 50) gives 25 * 1024 + 12 * 32 + 6
        // = 25990.
        const int key = (texel[0] >> 3) << 10 | (texel[1] >> 3) << 5 | texel[2] >> 3;
        // Writing from the end reverses the pixel order, which turns a row-major picture by half a
        // turn.
        out[count - 1 - i] = targetViewColourMap[static_cast<size_t>(key)];
    }
}

void CockpitDisplay::drawTargetView(ScreenPoint position, IndexedSurface* surface)
{
    if (!cockpit || !cockpit->monitor.shape.hasData()) return;
    IndexedSurface& s = target(surface);
    RLEShape& art = cockpit->monitor.shape;
    // The picture fills the frame's window; a frame larger than the target
    // view's texture shows the texture alone, never reads past it.
    const int columns = std::min(art.width() - 8, kTargetViewWidth);
    const int rows = std::min(art.height() - 20, kTargetViewHeight);
    if (columns > 0 && rows > 0) {
        // The buffer is zeroed every frame, so when the texture cannot be read the picture is
        // built from zero texels.
        targetViewPixels_.assign(static_cast<size_t>(kTargetViewWidth) * kTargetViewHeight * 4, 0);
        SceneRenderer* renderer = SceneRenderer::instance();
        if (renderer && renderer->initialised && renderer->targetViewTexture != 0) {
            glBindTexture(GL_TEXTURE_2D, renderer->targetViewTexture);
            GLint width = 0, height = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
            // Reads back only a texture of exactly 107x75, the size the buffer holds; any other
            // size leaves the zeros in place.
            if (width == kTargetViewWidth && height == kTargetViewHeight) {
                // An alignment of 1 packs the rows tightly, matching the buffer's 4 bytes per
                // texel with no padding between rows.
                glPixelStorei(GL_PACK_ALIGNMENT, 1);
                glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, targetViewPixels_.data());
            }
            // Unbinds the texture, so none is left bound after the read.
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        targetPicture_.resize(static_cast<size_t>(columns) * rows);
        convertTargetPicture(targetViewPixels_.data(), columns, rows, targetPicture_.data());
        // The picture sits 8 pixels right of and 11 pixels below the frame's corner, inside its
        // window.
        s.blit(targetPicture_.data(), position.x + 8, position.y + 11, columns, rows);
    }
    drawAt(s, &art, position.x, position.y);
    // The gun-camera symbol is drawn with its top-left corner at half the picture's size from the
    // page's corner.
    drawAt(s, shapeOf(cockpit->monitor.pages[CockpitMonitor::GunCamera].shapes, 0), position.x + columns / 2,
           position.y + rows / 2);
}
