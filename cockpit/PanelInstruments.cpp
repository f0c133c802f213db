// The small pieces of the cockpit: the altimeter and airspeed dials, the
// missile warning lamps, the radio message box and the ejection art.
#include "cockpit/CockpitDisplay.h"

#include "audio/HXMixer.h"
#include "audio/SoundBank.h"
#include "cockpit/CockpitDrawing.h"
#include "display/PalettedDisplay.h"
#include "flight/TKSimulatedObject.h"
#include "formats/HXCockpit.h"
#include "formats/HXEntity.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "cockpit/CockpitUnits.h"

#include <cctype>
#include <cmath>

using namespace cockpitdraw;

namespace {

constexpr float kTwoPi = 6.28318530717959f;
using CockpitUnits::kFeetPerMetre;
constexpr uint8_t kShortHandColour = 90;
// Frames each ejection picture stays up.
constexpr int kEjectTicks = 12;
// The lamps are lit for the first half of every blink period.
constexpr int kBlinkPeriod = 20;
constexpr int kBlinkLit = 10;

// A dial is put where the cockpit file says when both it and the caller
// name a place; otherwise where the caller says.
ScreenPoint placeDial(const CockpitPanel& panel, ScreenPoint given)
{
    // All four coordinates must be non-zero, so a panel at (0, 40) or a caller point with a zero
    // coordinate falls back to the caller's point.
    if (panel.x != 0 && panel.y != 0 && given.x != 0 && given.y != 0) return {panel.x, panel.y};
    return given;
}

// A hand from the dial's centre: angle 0 points up, angles grow clockwise.
void drawHand(IndexedSurface& s, ScreenPoint centre, float angle, int length, uint8_t colour)
{
    // A non-finite angle would make the int conversions of the sin and cos products below
    // undefined, so such a hand points straight up instead.
    if (!std::isfinite(angle)) angle = 0.0f;
    const float l = static_cast<float>(length);
    // Screen y grows downward, hence the minus: angle 0 gives an end at (0, -l), straight up, and
    // pi/2 gives (+l, 0), to the right, so angles turn clockwise.
    s.drawLine(centre.x, centre.y, centre.x + static_cast<int>(std::sin(angle) * l),
               centre.y - static_cast<int>(std::cos(angle) * l), colour);
}

// The dial face drawn at its place; its centre, or false without a face.
bool drawFace(IndexedSurface& s, const CockpitPanel& panel, ScreenPoint given, ScreenPoint& centre, int& width)
{
    // Shape 0 of the panel is the face; without it the callers return before drawing any hand.
    RLEShape* face = shapeOf(panel.shapes, 0);
    if (!face) return false;
    const ScreenPoint p = placeDial(panel, given);
    drawAt(s, face, p.x, p.y);
    width = face->width();
    // The centre is the face's midpoint: a 41 by 41 face placed at (10, 20) gives a centre of (30,
    // 40).
    centre = {p.x + face->width() / 2, p.y + face->height() / 2};
    return true;
}

} // namespace

void CockpitDisplay::drawAltimeter(ScreenPoint position, IndexedSurface* surface)
{
    if (!cockpit) return;
    IndexedSurface& s = target(surface);
    ScreenPoint m;
    int w = 0;
    if (!drawFace(s, cockpit->monitor.instruments.altimeter, position, m, w)) return;
    // altitude is in metres, and the dial reads feet.
    const float feet = altitude * kFeetPerMetre;
    // The long hand turns once per 10,000 feet: 2,500 feet gives a quarter turn, pointing right.
    drawHand(s, m, feet / 10000.0f * kTwoPi, w / 2 - 5, kHudColour);
    // This hand turns once per 1,000 feet and is one pixel shorter: 2,500 feet leaves a remainder
    // of 500, a half turn, pointing down. fmod keeps the sign, so a negative altitude turns it
    // anticlockwise.
    drawHand(s, m, std::fmod(feet, 1000.0f) / 1000.0f * kTwoPi, w / 2 - 6, kShortHandColour);
}

void CockpitDisplay::drawAirspeedIndicator(ScreenPoint position, IndexedSurface* surface)
{
    if (!cockpit) return;
    IndexedSurface& s = target(surface);
    ScreenPoint m;
    int w = 0;
    if (!drawFace(s, cockpit->monitor.instruments.airspeed, position, m, w)) return;
    // One full turn per 1,500 of speed, so 375 points the hand to the right.
    drawHand(s, m, speed / 1500.0f * kTwoPi, w / 2 - 5, kHudColour);
}

void CockpitDisplay::drawWarningLight(IndexedSurface* surface)
{
    // The lamps are drawn only in views 0 and 4; other views show nothing.
    if (!cockpit || (view != 0 && view != 4)) return;
    const CockpitPanel& lamps = cockpit->monitor.instruments.warnings;
    if (lamps.shapes.count() == 0) return;
    IndexedSurface& s = target(surface);
    // View 0 uses shape 3 as the unlit base and shapes 4 and 5 as lit lamps; view 4 uses shape 0
    // with shapes 1 and 2.
    RLEShape* base = lamps.shapes.getShape(view == 0 ? 3 : 0);
    ScreenPoint at{lamps.x, lamps.y};
    // In view 4 the base is anchored by its bottom-right corner at (x2, y2): a 30 by 20 shape with
    // x2 = 300 and y2 = 190 is drawn at (271, 171).
    if (view == 4) at = {lamps.x2 - (base->width() - 1), lamps.y2 - (base->height() - 1)};
    drawAt(s, base, at.x, at.y);

    const TKMissionActors* player = mission ? mission->player : nullptr;
    const TKSimulatedObject* missile = player ? player->incomingMissile : nullptr;
    // Only a missile whose target is the player lights the lamps; otherwise just the base is
    // shown.
    if (!missile || missile->target != player) return;
    // The counter advances only while a missile threatens the player, so the blink phase picks up
    // where it stopped.
    ++lampBlinkCounter;
    // The lamp shows while the count mod 20 is 0 to 9; as the increment comes first, a counter
    // starting at 0 lights it on the very first frame.
    if (lampBlinkCounter % kBlinkPeriod >= kBlinkLit) return;
    const int id = missile->weapon && missile->weapon->weaponData ? missile->weapon->weaponData->weaponId : 0;
    // Weapon ids 9 and 11 pick the second lit shape, 5 in view 0 or 2 in view 4; any other id, or
    // missing weapon data, picks the first.
    const size_t lamp = (view == 0 ? 4 : 1) + (id == 9 || id == 11 ? 1 : 0);
    drawAt(s, lamps.shapes.getShape(lamp), at.x, at.y);
}

bool CockpitDisplay::drawRadioMessage(ScreenPoint position, IndexedSurface* surface)
{
    if (!mission || mission->radioMessages.empty()) return false;
    const RadioMessage* message = mission->radioMessages.front().get();
    // A timer of zero marks a message that has not started yet: its voice plays once and the timer
    // is set to kMessageFrames.
    if (messageTimer == 0) {
        if (message && message->voice && message->voice->data && mixer)
            mixer->playSound(message->voice->data, message->voice->size);
        messageTimer = kMessageFrames;
    }
    // Without the plaques nothing shows, but the queue still runs down and
    // the voices still play.
    if (cockpit && cockpit->plaques.shapes.count() > 0) {
        IndexedSurface& s = target(surface);
        RLEShape* box = cockpit->plaques.shapes.getShape(2);
        const int bh = box->height();
        // The box is drawn above the given point, its bottom row one pixel above position.y.
        drawAt(s, box, position.x, position.y - bh - 1);
        const ShapeFont* font = cockpit->plaques.current ? cockpit->plaques.current->font : nullptr;
        if (message) {
            std::string text = message->text;
            // The copy is upper-cased, so the message kept in the queue is left unchanged.
            for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // Text starts at x = 4 whatever position.x is, 8 pixels below the box's top.
            printAt(s, font, 4, position.y - bh + 8, text, 0);
        }
    }
    // After kMessageFrames calls the front message is dropped and the next call starts the
    // following one; true is returned while a message is queued, including on the frame that
    // removes it.
    if (--messageTimer <= 0) {
        messageTimer = 0;
        mission->radioMessages.erase(mission->radioMessages.begin());
    }
    return true;
}

bool CockpitDisplay::advanceEjectFrame(const ShapeSet* set)
{
    // Without the art there is nothing to wait for.
    if (!set) return true;
    // The frame moves on only when the tick has wrapped to 0, so each picture is drawn for
    // kEjectTicks calls, 12 here.
    if (ejectTick == 0) ++ejectFrame;
    // Once the index is past the last picture, the sequence reports it is finished and draws
    // nothing.
    if (ejectFrame < 0 || static_cast<size_t>(ejectFrame) >= set->count()) return true;
    ejectTick = (ejectTick + 1) % kEjectTicks;
    drawAt(display->surface(), set->getShape(static_cast<size_t>(ejectFrame)), 0, 0);
    return false;
}

bool CockpitDisplay::drawEjectSequence(const RLEShape* background, const ShapeSet* set)
{
    // Both display modes are saved, switched off for this frame and restored after rendering, so
    // the caller's settings survive the ejection screen.
    const bool superEagle = display->superEagle;
    const bool ambilight = display->ambilightActive;
    display->superEagle = false;
    display->ambilightActive = false;
    display->setDrawColor();
    display->setPalette(palette);
    display->surface().clear();
    // The background goes under the current picture; the const_cast is only to fit drawAt's
    // non-const parameter.
    if (background) drawAt(display->surface(), const_cast<RLEShape*>(background), 0, 0);
    const bool finished = advanceEjectFrame(set);
    display->renderFrame();
    display->superEagle = superEagle;
    display->ambilightActive = ambilight;
    return finished;
}

bool CockpitDisplay::drawEjectSequence1()
{
    // Each sequence pairs one background with its own picture set; without a cockpit the pictures
    // still run over a cleared screen.
    return drawEjectSequence(cockpit ? shapeOf(cockpit->ejectionArt, 2) : nullptr, ejectArt1.get());
}

bool CockpitDisplay::drawEjectSequence2()
{
    return drawEjectSequence(cockpit ? shapeOf(cockpit->art, 0) : nullptr, ejectArt2.get());
}

bool CockpitDisplay::drawEjectSequence3()
{
    return drawEjectSequence(cockpit ? shapeOf(cockpit->ejectionArt, 1) : nullptr, ejectArt3.get());
}
