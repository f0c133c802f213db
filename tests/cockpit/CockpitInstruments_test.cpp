// The cockpit's instruments in the 8-bit cockpit frame, on a cockpit file
// written by our writer whose every shape has a colour of its own: radar
// contacts at the pixels the heading-up projection gives, the dials' hands,
// the warning lamps, the MFD pages, the radio message box and the ejection
// art, and what the frame does with missing art and too many contacts.
#include "cockpit/CockpitDisplay.h"

#include "audio/SoundBank.h"
#include "data/HXPalette.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "flight/TKJetpPlane.h"
#include "flight/TKSimulatedObject.h"
#include "formats/HXCockpit.h"
#include "formats/HXEntity.h"
#include "formats/HXProf.h"
#include "formats/MissionPart.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "mission/TKMissionActorsPlayer.h"
#include "support/CockpitWriter.h"
#include "support/CodePointFont.h"
#include "support/EjectArtWriter.h"
#include "support/MountedData.h"
#include "support/OutputCapture.h"
#include "support/PaletteWriter.h"
#include "support/PlaneRig.h"
#include "support/PlaqueWriter.h"
#include "support/ShapeChunkWriter.h"
#include "support/TreWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace CockpitInstruments_test {

using namespace vftest;
namespace art = vftest::ckptfile::instruments;

namespace {

constexpr uint8_t kLine = CockpitDisplay::kHudColour;
// The radio box: plaque shape 2, 320x12.
constexpr int kBoxHeight = 12;
constexpr uint8_t kBoxColour = 62;

// A flight over an empty mission with the F-16's cockpit read from the
// instrument cockpit file, ejection art of 3, 2 and 4 pictures, and the
// plaques; no HUD file, so that nothing but the instruments is drawn. The
// player's aircraft is level at 1000 m at the world's origin, heading north
// (its yaw 0 shows heading 360).
struct Cockpit {
    TreWriter tre;
    std::unique_ptr<MountedData> data;
    PlaneRig rig{AircraftSpec{}, Vector3(0.0f, 1000.0f, 0.0f)};
    std::unique_ptr<TKMission> mission;
    std::vector<std::unique_ptr<HXEntity>> entities;
    std::vector<std::unique_ptr<MissionPart>> parts;
    std::vector<std::unique_ptr<HXProf>> profiles;
    TKMissionActors* player = nullptr;
    CodePointFont codes;
    CockpitDisplay cockpit;

    // The lamp blink and the ejection tick are the program's: a test's
    // cockpit starts them at zero, as the program's first flight does,
    // unless it stands for a later flight.
    enum class Counters { startAtZero, leftAsTheyAre };

    explicit Cockpit(bool withEjectArt = true, Counters counters = Counters::startAtZero)
    {
        if (counters == Counters::startAtZero) {
            CockpitDisplay::lampBlinkCounter = 0;
            CockpitDisplay::ejectTick = 0;
        }
        tre.file(HXPalette::kGamePalettePath, PaletteWriter().palt(PaletteWriter::ramp6()).paltForm());
        if (withEjectArt) tre.file(CockpitDisplay::kEjectPath, ejectfile::ejectPak({1, 1, 1, 0, 0, 2, 0, 0}, 3));
        tre.file(CockpitDisplay::kF16CockpitPath, ckptfile::instrumentCockpit());
        tre.file(HXCockpit::kPlaquesPath,
                 plaquefile::plaqueFile({plaquefile::fontBody({"WIDE"}, plaquefile::glyphPak(40))},
                                        {shapechunk::picture(4, 4, 60), shapechunk::picture(4, 4, 61),
                                         shapechunk::picture(320, kBoxHeight, kBoxColour)}));
        data = std::make_unique<MountedData>(tre);
        {
            OutputCapture quiet;
            mission = std::make_unique<TKMission>("NOWHERE.IFF");
        }
        rig.entity->name = CockpitDisplay::kF16PlanePath;
        TKPlane& p = *rig.plane;
        p.position = Vector3(0.0f, 1000.0f, 0.0f);
        rig.part.position = p.position;
        p.hardpoints.clear();
        p.lastYaw = 0;
        // The player's actor of its own kind, as the mission makes it.
        player = actor(&rig.part, mission->teamActors, nullptr, std::make_unique<TKMissionActorsPlayer>());
        player->name = "PLAYER";
        mission->player = player;
        cockpit.playerPlane = &p;
        {
            OutputCapture quiet;
            cockpit.init();
        }
        cockpit.mission = mission.get();
        cockpit.hudFont = &codes.font;
        if (cockpit.cockpit && cockpit.cockpit->plaques.current) cockpit.cockpit->plaques.current->font = &codes.font;
    }

    // An active actor in `list` (and the mission's list of all actors)
    // standing for the part.
    TKMissionActors* actor(MissionPart* part, std::vector<TKMissionActors*>& list, TKPlane* plane = nullptr,
                           std::unique_ptr<TKMissionActors> made = nullptr)
    {
        TKMissionActors* a = mission->adoptActor(made ? std::move(made) : std::make_unique<TKMissionActors>());
        a->part = part;
        a->plane = plane;
        a->active = 1;
        a->name = "WING" + std::to_string(mission->actors.size());
        list.push_back(a);
        mission->actors.push_back(a);
        return a;
    }
    // A part of an object of `kind` named `model`, `dx` east and `dz` south
    // of the player.
    MissionPart* object(uint32_t kind, float dx, float dz, const std::string& model = "BANDIT", bool signature = false)
    {
        auto entity = std::make_unique<HXEntity>();
        entity->kind = kind;
        if (signature) entity->signature = std::make_unique<SignatureBytes>();
        auto part = std::make_unique<MissionPart>();
        part->entity = entity.get();
        part->objectName = model;
        part->position = Vector3(dx, 1000.0f, dz);
        entities.push_back(std::move(entity));
        parts.push_back(std::move(part));
        return parts.back().get();
    }
    TKMissionActors* hostile(uint32_t kind, float dx, float dz, const std::string& model = "BANDIT",
                             bool signature = false)
    {
        return actor(object(kind, dx, dz, model, signature), mission->otherActors);
    }
    // Heading in degrees: the plane's yaw is 360 less, in tenths.
    void head(int degrees)
    {
        rig.plane->lastYaw = static_cast<float>(((360 - degrees) % 360) * 10);
        cockpit.updateHud();
    }
    IndexedSurface& frame() { return PalettedDisplay::instance()->surface(); }
    uint8_t at(int x, int y) { return frame().pixels()[y * 320 + x]; }
    // Text printed at (x, y) in `colour`, read back off the frame.
    std::string text(int x, int y, int length, uint8_t colour = 0, int blank = -1)
    {
        std::string read;
        for (int i = 0; i < length; ++i) {
            const uint8_t code = at(x + 2 * i, y - 1);
            const auto c = static_cast<uint8_t>(code - colour);
            // A blank leaves whatever was under it.
            read += code == 255 || code == blank || c < 32 || c > 126 ? ' ' : static_cast<char>(c);
        }
        while (!read.empty() && read.back() == ' ') read.pop_back();
        return read;
    }
    int count(uint8_t colour)
    {
        int n = 0;
        for (int i = 0; i < 320 * 200; ++i) n += frame().pixels()[i] == colour;
        return n;
    }
};

// The right MFD slot for a 115x95 frame: (319 - 115, 200 - 95); its centre.
constexpr int kRightX = 204, kRightY = 105;
constexpr int kCentreX = kRightX + 57, kCentreY = kRightY + 47;

} // namespace

TEST(CockpitInstruments, CockpitFileGivesTheInstruments)
{
    Cockpit c;
    ASSERT_NE(c.cockpit.cockpit, nullptr);
    const HXCockpit& data = *c.cockpit.cockpit;
    EXPECT_EQ(data.monitor.shape.width(), art::kFrameWidth);
    EXPECT_EQ(data.monitor.shape.height(), art::kFrameHeight);
    EXPECT_EQ(data.monitor.pages[CockpitMonitor::AirRadar].shapes.count(), 11u);
    EXPECT_EQ(data.monitor.instruments.radar.symbols.count(), 30u);
    EXPECT_EQ(data.plaques.shapes.count(), 3u);
    EXPECT_EQ(c.cockpit.ejectArt1->count(), 3u);
    EXPECT_EQ(c.cockpit.ejectArt2->count(), 2u);
}

// Contacts on the air page (range step 1: 18520 m to 60 pixels), worked out
// by hand: at heading H a point (dx, dz) from the player turns by -H, so
// rx = dx cos H + dz sin H and rz = dz cos H - dx sin H, and it lands at
// (int(60 / 18520 rx), int(60 / 18520 rz)) from the page centre.
TEST(CockpitInstruments, AirContactsLandWhereTheHeadingUpProjectionPutsThem)
{
    const struct Case {
        const char* what;
        int heading;
        float dx, dz;
        int x, y;  // from the page centre
    } cases[] = {
        // rx 3000, rz -4000: 9.72 and -12.96 pixels.
        {"north-east, heading north", 0, 3000.0f, -4000.0f, 9, -12},
        // Straight ahead at heading 90 is due east: straight up the page, 29.16.
        {"due east, heading east", 90, 9000.0f, 0.0f, 0, -29},
        // rx = 5000 x 0.866 - 5000 x 0.5 = 1830.1 (5.93), rz = -4330.1 - 2500 = -6830.1 (-22.13).
        {"north-east, heading 30", 30, 5000.0f, -5000.0f, 5, -22},
        // Behind and to the left at heading 0: rx -6000 (-19.4), rz 3000 (9.7).
        {"south-west, heading north", 0, -6000.0f, 3000.0f, -19, 9},
    };
    for (const Case& k : cases) {
        Cockpit c;
        c.cockpit.radarPageOn = true;
        c.hostile(kEntityJet, k.dx, k.dz);
        c.head(k.heading);
        c.cockpit.composeFrame(0);
        EXPECT_EQ(c.at(kCentreX + k.x, kCentreY + k.y), art::kAirBase + 0) << k.what;
        EXPECT_EQ(c.at(kCentreX + k.x + 1, kCentreY + k.y + 1), art::kAirBase + 0) << k.what;
        EXPECT_EQ(c.count(art::kAirBase + 0), 4) << k.what << ": one 2x2 symbol";
    }
}

TEST(CockpitInstruments, AirPageSymbolsHeaderAndTargetMark)
{
    Cockpit c;
    c.cockpit.radarPageOn = true;
    c.cockpit.radarRangeStep = 2;  // 37040 m: 1000 m is 1.62 pixels, 10000 m 16.2
    TKMissionActors* bandit = c.hostile(kEntityJet, 0.0f, -10000.0f);
    TKMissionActors* wreck = c.hostile(kEntityJet, 10000.0f, 0.0f);
    wreck->destroyed = 1;
    TKMissionActors* wingman = c.actor(c.object(kEntityJet, -10000.0f, 0.0f), c.mission->teamActors);
    TKMissionActors* lostWingman = c.actor(c.object(kEntityJet, 0.0f, 10000.0f), c.mission->teamActors);
    lostWingman->destroyed = 1;
    c.hostile(kEntityGround, 0.0f, -5000.0f);  // not on the air page
    TKMissionActors* asleep = c.hostile(kEntityJet, 5000.0f, -5000.0f);
    asleep->active = 0;
    c.hostile(kEntityJet, 0.0f, -37040.0f);  // exactly at the range
    c.cockpit.designatedTarget = bandit->part;
    c.head(0);
    c.cockpit.composeFrame(0);

    EXPECT_EQ(c.at(kCentreX, kCentreY - 16 - 1), art::kAirBase + 2) << "the target's mark, 2 left and 1 up";
    EXPECT_EQ(c.at(kCentreX + 16, kCentreY), art::kAirBase + 5) << "a destroyed hostile stays, as a wreck";
    EXPECT_EQ(c.at(kCentreX - 16, kCentreY), art::kAirBase + 9) << "a wingman";
    EXPECT_EQ(c.at(kCentreX, kCentreY + 16), art::kAirBase + 8) << "a lost wingman";
    EXPECT_EQ(c.count(art::kAirBase + 0), 0) << "the ground object, the inactive one and the one at the range are not shown";
    EXPECT_EQ(c.count(art::kAirBase + 9), 4);
    (void)wingman;

    // The background (air shape 4, 20x6) sits 5 left of the page's middle;
    // the header from 10 right and 2 down of it: "20 AIR 360".
    const int bx = kRightX + 57 - 10 - 5, by = kRightY + 47 - 3;
    EXPECT_EQ(c.at(bx, by), art::kAirBase + 4);
    EXPECT_EQ(c.text(bx + 10, by + 2, 10), "20 AIR 360");
    EXPECT_EQ(c.at(kRightX, kRightY), art::kFrameColour) << "the frame";
    EXPECT_EQ(c.at(kRightX + 3, kRightY + 3), CockpitDisplay::kMfdBackground);
}

TEST(CockpitInstruments, GroundAndSingleTargetPages)
{
    Cockpit c;
    c.cockpit.radarPageOn = true;
    c.cockpit.radarMode = 1;
    c.hostile(kEntityGround, 0.0f, -9260.0f);        // 30 pixels ahead at range step 1
    c.hostile(kEntityGroundWeapon, 9260.0f, 0.0f);   // 30 right
    TKMissionActors* bandit = c.hostile(kEntityJet, 0.0f, 9260.0f);
    c.cockpit.designatedTarget = bandit->part;
    c.head(0);
    c.cockpit.composeFrame(0);
    EXPECT_EQ(c.at(kCentreX, kCentreY - 30), art::kGroundBase + 3);
    EXPECT_EQ(c.at(kCentreX + 30, kCentreY), art::kGroundBase + 3);
    EXPECT_EQ(c.count(art::kGroundBase + 3), 8) << "the aircraft is not on the ground page";
    EXPECT_EQ(c.count(art::kAirBase + 2), 0) << "nor marked";
    const int bx = kRightX + 57 - 20, by = kRightY + 47 - 3;
    EXPECT_EQ(c.text(bx + 10, by + 2, 10), "10 GROUND");

    // The single-target page: the target alone with its altitude, heading
    // and speed beside it.
    Cockpit s;
    s.cockpit.radarPageOn = true;
    s.cockpit.radarMode = 2;
    TKMissionActors* target = s.hostile(kEntityJet, 0.0f, -9260.0f);
    TKJetpPlane& plane = *s.rig.plane;  // stands for the bandit's aircraft: only its speed is read
    target->plane = &plane;
    plane.speedKnots = 420;
    target->part->heading = 275;
    target->part->position.y = 2345.6f;
    s.hostile(kEntityJet, 0.0f, 9260.0f);
    s.cockpit.designatedTarget = target->part;
    s.head(0);
    s.cockpit.composeFrame(0);
    const int px = kCentreX, py = kCentreY - 30;
    EXPECT_EQ(s.at(px, py), art::kAirBase + 10);
    EXPECT_EQ(s.count(art::kAirBase + 10), 4);
    EXPECT_EQ(s.count(art::kAirBase + 0), 0) << "no other contact";
    const auto spaced = [&s](int x, int y, int length) {
        std::string read;
        for (int i = 0; i < length; ++i) read += static_cast<char>(s.at(x + i, y - 1));
        return read;
    };
    EXPECT_EQ(spaced(px + 8, py - 1, 4), "2345") << "whole metres";
    EXPECT_EQ(spaced(px + 8, py + 5, 3), "275") << "spacing 1";
    EXPECT_EQ(spaced(px + 8, py + 11, 3), "420");
    const int sx = kRightX + 57 - 10, sy = kRightY + 47 - 3;
    EXPECT_EQ(s.at(sx, sy), art::kAirBase + 3);
    EXPECT_EQ(s.text(sx + 10, sy + 2, 10), "10 SINGLE");
}

// The scopes show objects with a radar signature within 30 km, turned by the
// heading itself; the front scope (view 0, 51x51 at its own place) and the
// small one (view 4, 41x41) pick their symbols from two tables.
TEST(CockpitInstruments, ScopeContacts)
{
    const struct Case {
        int view;
        int heading;
        float dx, dz;
        const char* model;
        int x, y;  // absolute
        uint8_t colour;
    } cases[] = {
        // Front scope centre (115, 85), radius 25: 12 km is 10 pixels.
        {0, 0, 12000.0f, 0.0f, "DESTROYS", 125, 85, art::kSymbolBase + 23},
        // At heading 90 the same point turns a quarter the other way: below.
        {0, 90, 12000.0f, 0.0f, "DESTROYS", 115, 95, art::kSymbolBase + 23},
        {0, 0, 0.0f, -6000.0f, "NOSUCH", 115, 80, art::kSymbolBase + 29},
        // Small scope centre (220, 40), radius 20: 12 km is 8 pixels.
        {4, 0, 12000.0f, 0.0f, "DESTROYS", 228, 40, art::kSymbolBase + 5},
        {4, 0, -12000.0f, 0.0f, "MIRAGE", 212, 40, art::kSymbolBase + 15},
    };
    for (const Case& k : cases) {
        Cockpit c;
        c.hostile(kEntityJet, k.dx, k.dz, k.model, true);
        c.hostile(kEntityJet, 0.0f, -30000.0f, k.model, true);  // 30 km: off the scope
        c.hostile(kEntityJet, 0.0f, 5000.0f, k.model, false);   // no signature
        c.head(k.heading);
        c.cockpit.composeFrame(k.view);
        EXPECT_EQ(c.at(k.x, k.y), k.colour) << k.model << " view " << k.view << " heading " << k.heading;
        EXPECT_EQ(c.count(k.colour), 4) << k.model << " view " << k.view;
    }
    Cockpit c;
    c.cockpit.composeFrame(0);
    EXPECT_EQ(c.at(art::kFrontScopeX, art::kFrontScopeY), art::kFrontScopeColour);
    EXPECT_EQ(c.at(art::kFrontScopeX + 5, art::kFrontScopeY + 5), 0) << "the scope's face";
    EXPECT_EQ(c.count(art::kSmallScopeColour), 0) << "the small scope is the large HUD's";
}

// The altimeter (31x31 at its own place, centre (145, 35)) has a 10-pixel
// 10,000 ft hand and a 9-pixel 1,000 ft hand; the airspeed dial (31x31 at
// the front view's place (125, 166), centre (140, 181)) one 10-pixel hand
// turning once for 1500 knots.
TEST(CockpitInstruments, DialHandsAtKnownAltitudeAndSpeed)
{
    const struct Case {
        const char* what;
        float metres;
        int knots;
        int longX, longY, shortX, shortY, speedX, speedY;
    } cases[] = {
        {"at 0 ft both hands point up; 0 knots", 0.0f, 0, 145, 25, 145, 26, 140, 171},
        // 11,125 ft: 1.1125 turns (40.5 degrees: 10 sin = 6.49, 10 cos = 7.60)
        // and 0.125 turn (45 degrees: 9 x 0.707 = 6.36); 300 knots is 72
        // degrees (10 sin = 9.51, 10 cos = 3.09).
        {"11,125 ft at 300 knots", 3390.96f, 300, 151, 28, 151, 29, 149, 178},
        // 750 knots: half a turn, straight down.
        {"750 knots", 0.0f, 750, 145, 25, 145, 26, 140, 191},
    };
    for (const Case& k : cases) {
        Cockpit c;
        c.rig.plane->position.y = k.metres;
        c.rig.plane->speedKnots = k.knots;
        c.cockpit.updateHud();
        c.cockpit.composeFrame(0);
        EXPECT_EQ(c.at(k.longX, k.longY), kLine) << k.what;
        EXPECT_EQ(c.at(k.shortX, k.shortY), 90) << k.what;
        EXPECT_EQ(c.at(k.speedX, k.speedY), kLine) << k.what;
        EXPECT_EQ(c.at(art::kAltimeterX, art::kAltimeterY), art::kAltimeterFace) << k.what;
        EXPECT_EQ(c.at(125, 166), art::kAirspeedFace) << k.what;
    }
}

TEST(CockpitInstruments, WarningLampsBlinkForAMissileOnThePlayer)
{
    Cockpit c;
    TKSimulatedObject missile;
    HXEntity amraam;
    amraam.weaponData = std::make_unique<WdatRecord>();
    amraam.weaponData->weaponId = 1;
    missile.weapon = &amraam;
    c.player->incomingMissile = &missile;
    TKMissionActors* other = c.hostile(kEntityJet, 0.0f, -1000.0f);
    missile.target = other;
    c.cockpit.composeFrame(0);
    EXPECT_EQ(c.at(art::kFrontLampX, art::kFrontLampY), art::kLampBase + 3) << "the dark panel";
    EXPECT_EQ(CockpitDisplay::lampBlinkCounter, 0) << "a missile on someone else";

    missile.target = c.player;
    std::string seen;
    for (int frame = 0; frame < 40; ++frame) {
        c.cockpit.composeFrame(0);
        seen += c.at(art::kFrontLampX, art::kFrontLampY) == art::kLampBase + 4 ? 'L' : '-';
    }
    EXPECT_EQ(seen, std::string(9, 'L') + std::string(10, '-') + std::string(10, 'L') + std::string(10, '-') + "L");

    // A radar missile (id 9) lights the other lamp; the large-HUD view's
    // panel hangs from its corner.
    amraam.weaponData->weaponId = 9;
    CockpitDisplay::lampBlinkCounter = 0;
    c.cockpit.composeFrame(4);
    const int x = art::kLargeLampX - 9, y = art::kLargeLampY - 5;
    EXPECT_EQ(c.at(x, y), art::kLampBase + 2);
    EXPECT_EQ(c.at(x + 9, y + 5), art::kLampBase + 2);
    c.cockpit.composeFrame(0);
    EXPECT_EQ(c.at(art::kFrontLampX, art::kFrontLampY), art::kLampBase + 5);
    c.cockpit.composeFrame(2);
    EXPECT_EQ(c.count(art::kLampBase + 3) + c.count(art::kLampBase + 5), 0) << "no lamps in the side views";
}

TEST(CockpitInstruments, DamagePageLightsTheDamagedSystems)
{
    AircraftSpec spec;
    spec.damage = {{40, "GUN", "FUSELAGE"}, {30, "ENGINE", "FUSELAGE"}, {20, "RUDDER", "RUDDER"}};
    Cockpit c;
    c.rig.entity->systemDamage = aircraftEntity(spec)->systemDamage;
    ASSERT_EQ(c.rig.entity->systemDamage["FUSELAGE"]["GUN"], 40);
    c.rig.plane->damageState = c.rig.entity->systemDamage;
    c.rig.plane->damageState["FUSELAGE"]["GUN"] = 10;     // hit: overlay 3 in the damage colour
    c.rig.plane->damageState["FUSELAGE"]["ENGINE"] = 0;   // gone: overlay 6 in its own colours
    c.cockpit.damagePageOn = true;
    c.cockpit.composeFrame(0);
    const int x = kRightX + 25, y = kRightY + 15;
    EXPECT_EQ(c.at(x, y + 3), art::kDamageBase) << "the outline";
    EXPECT_EQ(c.at(x + 4 * 2, y), 237) << "the gun";
    EXPECT_EQ(c.at(x + 4 * 5, y), art::kDamageBase + 6) << "the engine";
    EXPECT_EQ(c.at(x + 4 * 6, y), art::kDamageBase) << "the rudder is whole";
    EXPECT_EQ(c.count(237), 4);

    c.rig.plane->damageState["FUSELAGE"]["GUN"] = 40;  // repaired
    c.cockpit.composeFrame(0);
    EXPECT_EQ(c.at(x + 4 * 2, y), art::kDamageBase);
    EXPECT_EQ(c.count(237), 0);
}

TEST(CockpitInstruments, WeaponsPageStoresAndTotals)
{
    Cockpit c;
    std::vector<std::unique_ptr<HXEntity>> weapons;
    const auto hang = [&](int id, int rounds) {
        auto weapon = std::make_unique<HXEntity>();
        weapon->weaponData = std::make_unique<WdatRecord>();
        weapon->weaponData->weaponId = static_cast<uint8_t>(id);
        auto hardpoint = std::make_unique<LoadedHardpoint>();
        hardpoint->weapon = weapon.get();
        hardpoint->rounds = rounds;
        c.rig.plane->hardpoints.push_back(std::move(hardpoint));
        weapons.push_back(std::move(weapon));
    };
    hang(12, 500);  // the gun: never a store, counted when selected
    hang(1, 1);     // row 1 left, mirrored by hardpoint 3
    hang(6, 3);     // row 2 left, mirrored by hardpoint 2 itself
    hang(1, 1);
    c.rig.plane->selectedHardpoint = 3;
    c.rig.plane->chaffCount = 123;
    c.rig.plane->flareCount = 7;
    c.cockpit.weaponsPageOn = true;
    c.cockpit.updateHud();
    c.cockpit.composeFrame(0);

    // Silhouette 20x30 centred, 10 up: d = 261 - 10, t = 152 - 15.
    const int d = kCentreX - 10, t = kCentreY - 15;
    EXPECT_EQ(c.at(d, t - 10), art::kWeaponBase);
    // Row 1 (y = 152 + 9 - 3): the AIM-9 store shape 1 on the left (x 261 - 27
    // - 2 - 15), the selected mirror shape 2 on the right (x 261 + 27 - 2 + 13).
    EXPECT_EQ(c.at(kCentreX - 44, kCentreY + 6), art::kWeaponBase + 1);
    EXPECT_EQ(c.at(kCentreX + 38, kCentreY + 6), art::kWeaponBase + 2);
    // Row 2 (y = 152 - 3): MK-82 shape 11 at both ends of hardpoint 2.
    EXPECT_EQ(c.at(kCentreX - 35, kCentreY - 3), art::kWeaponBase + 11);
    EXPECT_EQ(c.at(kCentreX + 29, kCentreY - 3), art::kWeaponBase + 11);
    EXPECT_EQ(c.text(kCentreX - 27 - 14, kCentreY + 6 + 6 + 6, 1), "1");
    EXPECT_EQ(c.text(d + 10 - 8, t - 4, 1), "2") << "both AIM-9s";
    EXPECT_EQ(c.text(d + 10 + 12, t - 5, 6), "AIM-9M");
    EXPECT_EQ(c.text(d + 10 - 7, t + 26, 4), "C:12") << "cut to four characters";
    EXPECT_EQ(c.text(d + 10 - 7, t + 35, 4), "F:7");
}

TEST(CockpitInstruments, CommPageListsTheTeamAndThePhrases)
{
    Cockpit c;
    auto wingProfile = std::make_unique<HXProf>();
    wingProfile->options = {'A', 'B', 'Z'};
    auto playerProfile = std::make_unique<HXProf>();
    playerProfile->askTable = {{"A", "ATTACK"}, {"B", "BREAK"}};
    c.player->profile = playerProfile.get();
    TKMissionActors* duke = c.actor(c.object(kEntityJet, 0.0f, 100.0f), c.mission->teamActors);
    duke->name = "DUKE";
    duke->profile = wingProfile.get();
    TKMissionActors* mute = c.actor(c.object(kEntityJet, 0.0f, 200.0f), c.mission->teamActors);
    mute->name = "MUTE";  // no profile: not listed
    TKMissionActors* ace = c.actor(c.object(kEntityJet, 0.0f, 300.0f), c.mission->teamActors);
    ace->name = "ACE";
    ace->profile = wingProfile.get();
    c.cockpit.commPageOn = true;
    c.cockpit.composeFrame(0);
    EXPECT_EQ(c.text(kRightX + 32, kRightY + 20, 10, 120), "Comm mode:");
    EXPECT_EQ(c.text(kRightX + 20, kRightY + 30, 16), "Select frequency");
    EXPECT_EQ(c.text(kRightX + 20, kRightY + 40, 7, 120), "1. DUKE");
    EXPECT_EQ(c.text(kRightX + 20, kRightY + 50, 6, 120), "2. ACE");
    EXPECT_EQ(c.at(kRightX, kRightY), art::kFrameColour) << "the frame over the texts";

    c.cockpit.selectCommTarget(5);
    EXPECT_EQ(c.cockpit.commTarget, nullptr) << "no fifth contact";
    EXPECT_EQ(c.cockpit.commStep, 0);
    c.cockpit.selectCommTarget(2);
    EXPECT_EQ(c.cockpit.commTarget, ace);
    EXPECT_EQ(c.cockpit.commStep, 2);
    c.cockpit.composeFrame(0);
    EXPECT_EQ(c.text(kRightX + 20, kRightY + 40, 9, 124), "1. ATTACK");
    EXPECT_EQ(c.text(kRightX + 20, kRightY + 46, 8, 124), "2. BREAK");
    EXPECT_EQ(c.text(kRightX + 20, kRightY + 52, 3, 124), "3.") << "a reaction without a phrase keeps its number";
    c.cockpit.selectCommTarget(0);
    EXPECT_EQ(c.cockpit.commTarget, nullptr);

    duke->active = 0;
    ace->active = 0;
    c.cockpit.commStep = 0;
    c.cockpit.composeFrame(0);
    EXPECT_EQ(c.text(kRightX + 32, kRightY + 55, 10, 120), "NO RECIVER");
}

TEST(CockpitInstruments, TargetCameraColoursComeFromTheCameraRamp)
{
    Cockpit c;
    // Two entries of the ramp with known colours: an exact match stops the
    // search; of two equally near entries the lower one wins.
    uint8_t* p = c.cockpit.palette;
    for (int i = 128; i <= 159; ++i) p[i * 4] = p[i * 4 + 1] = p[i * 4 + 2] = 200;
    p[130 * 4] = 16, p[130 * 4 + 1] = 16, p[130 * 4 + 2] = 16;
    p[140 * 4] = 100, p[140 * 4 + 1] = 0, p[140 * 4 + 2] = 0;
    p[141 * 4] = 100, p[141 * 4 + 1] = 0, p[141 * 4 + 2] = 8;
    p[0] = 0, p[1] = 0, p[2] = 0;  // outside the ramp: never chosen
    std::vector<uint8_t> rgba(3 * 2 * 4, 0);
    const auto texel = [&rgba](int i, int r, int g, int b) {
        rgba[4 * i] = static_cast<uint8_t>(r);
        rgba[4 * i + 1] = static_cast<uint8_t>(g);
        rgba[4 * i + 2] = static_cast<uint8_t>(b);
    };
    texel(0, 16, 16, 16);
    texel(1, 100, 0, 4);   // 4 from both 140 and 141 (the key drops the low bits: 96, 0, 0)
    texel(2, 0, 0, 0);
    texel(5, 255, 255, 255);
    uint8_t out[6] = {};
    c.cockpit.convertTargetPicture(rgba.data(), 3, 2, out);
    EXPECT_EQ(out[5], 130) << "texel 0 lands last: the picture is turned half round";
    EXPECT_EQ(out[4], 140);
    EXPECT_EQ(out[3], 130) << "black: the nearest ramp entry";
    EXPECT_EQ(out[0], 128) << "white: the first of the equal greys";
    EXPECT_FALSE(c.cockpit.targetViewColourMapDirty);

    // Without a target picture (no renderer) the page shows the frame, a
    // black picture and the camera cross.
    c.cockpit.targetCameraPageOn = true;
    c.cockpit.composeFrame(0);
    EXPECT_EQ(c.at(kRightX + 8, kRightY + 11), 130);
    EXPECT_EQ(c.at(kRightX, kRightY), art::kFrameColour);
    EXPECT_EQ(c.at(kRightX + 53, kRightY + 37), art::kCameraCross);
}

TEST(CockpitInstruments, RadioMessagesShowFourHundredFramesEachAndSpeakOnce)
{
    Cockpit c;
    SoundClip voice;
    static const uint8_t kClip[] = {1, 2, 3, 4};
    voice.data = kClip;
    voice.size = sizeof kClip;
    c.mission->radioMessages.push_back(std::make_unique<RadioMessage>(RadioMessage{"Duke: fox two", &voice}));
    c.mission->radioMessages.push_back(std::make_unique<RadioMessage>(RadioMessage{"Ace: roger", nullptr}));
    c.cockpit.composeFrame(2);  // a side view shows the box too
    EXPECT_EQ(c.at(0, 200 - kBoxHeight - 1), kBoxColour);
    EXPECT_EQ(c.text(4, 200 - kBoxHeight + 8, 13, 0, kBoxColour), "DUKE: FOX TWO");
    EXPECT_EQ(c.cockpit.messageTimer, 399);
    for (int i = 1; i < 400; ++i) c.cockpit.composeFrame(0);
    ASSERT_EQ(c.mission->radioMessages.size(), 1u) << "the first one gone after 400 frames";
    EXPECT_EQ(c.cockpit.messageTimer, 0);
    c.cockpit.composeFrame(0);
    EXPECT_EQ(c.text(4, 200 - kBoxHeight + 8, 10, 0, kBoxColour), "ACE: ROGER");
    for (int i = 1; i < 400; ++i) c.cockpit.composeFrame(0);
    EXPECT_TRUE(c.mission->radioMessages.empty());
    c.cockpit.composeFrame(0);
    EXPECT_EQ(c.count(kBoxColour), 0) << "nothing queued";
    IndexedSurface strip(320, 13);
    EXPECT_FALSE(c.cockpit.drawRadioMessage({0, 13}, &strip));
}

// Each picture of an ejection animation stays 12 frames over its
// background; the call after the last one says the animation is over.
TEST(CockpitInstruments, EjectionAnimations)
{
    Cockpit c;
    std::string shown;
    int frames = 0;
    c.cockpit.ejectFrame = 0;
    while (!c.cockpit.drawEjectSequence1() && frames < 100) {
        ++frames;
        shown += static_cast<char>('0' + c.at(0, 0) - 30);  // nested art i: colour 30 + i (see EjectArtWriter)
        EXPECT_EQ(c.at(7, 7), art::kEjectBase + 2) << "the background";
    }
    EXPECT_EQ(frames, 24) << "pictures 1 and 2, 12 frames each";
    EXPECT_EQ(CockpitDisplay::ejectTick, 0);

    c.cockpit.ejectFrame = 0;
    frames = 0;
    while (!c.cockpit.drawEjectSequence2() && frames < 100) ++frames;
    EXPECT_EQ(frames, 12) << "the second set has two pictures";
    EXPECT_EQ(c.at(7, 3), art::kArtBase) << "over the front cockpit's art";
    c.cockpit.ejectFrame = 0;
    frames = 0;
    while (!c.cockpit.drawEjectSequence3() && frames < 100) ++frames;
    EXPECT_EQ(frames, 36) << "the shape list: a blank first shape, then three";
    EXPECT_EQ(c.at(7, 7), art::kEjectBase + 1);

    Cockpit bare(false);
    bare.cockpit.ejectFrame = 0;
    EXPECT_TRUE(bare.cockpit.drawEjectSequence1()) << "no art: nothing to wait for";
    EXPECT_TRUE(bare.cockpit.drawEjectSequence3());
}

// The lamp blink and the ejection art's tick are the program's, one each
// for the whole run: a later flight's cockpit goes on from where the last
// flight's left them, however part-way that was.
TEST(CockpitInstruments, ALaterFlightsLampsAndEjectionArtGoOnWhereTheLastLeftThem)
{
    HXEntity amraam;
    amraam.weaponData = std::make_unique<WdatRecord>();
    amraam.weaponData->weaponId = 1;
    TKSimulatedObject missile;
    missile.weapon = &amraam;
    const auto blinks = [&](Cockpit& c, int frames) {
        c.player->incomingMissile = &missile;
        missile.target = c.player;
        std::string seen;
        for (int frame = 0; frame < frames; ++frame) {
            c.cockpit.composeFrame(0);
            seen += c.at(art::kFrontLampX, art::kFrontLampY) == art::kLampBase + 4 ? 'L' : '-';
        }
        c.player->incomingMissile = nullptr;
        return seen;
    };

    auto first = std::make_unique<Cockpit>();
    EXPECT_EQ(blinks(*first, 5), "LLLLL");
    first->cockpit.ejectFrame = 0;
    for (int i = 0; i < 5; ++i) ASSERT_FALSE(first->cockpit.drawEjectSequence1());
    EXPECT_EQ(CockpitDisplay::ejectTick, 5);
    first.reset();  // the flight ends

    Cockpit next(true, Cockpit::Counters::leftAsTheyAre);
    EXPECT_EQ(blinks(next, 25), std::string(4, 'L') + std::string(10, '-') + std::string(10, 'L') + "-")
        << "the lamp goes on with the blink the last flight left";
    EXPECT_EQ(CockpitDisplay::lampBlinkCounter, 30) << "never reset";
    // The first flight's animation stopped 5 ticks into its picture: the
    // next one's shows picture 0 for the 7 ticks left of it, then pictures 1
    // and 2 for 12 each.
    next.cockpit.ejectFrame = 0;
    std::string shown;
    int frames = 0;
    while (!next.cockpit.drawEjectSequence1() && frames < 100) {
        ++frames;
        shown += static_cast<char>('0' + next.at(0, 0) / 10 - 1);  // picture i is one box of colour 10 (i + 1)
    }
    EXPECT_EQ(shown, std::string(7, '0') + std::string(12, '1') + std::string(12, '2'));
    EXPECT_EQ(CockpitDisplay::ejectTick, 0);
}

// Many more contacts than the page holds, every page on, and a cockpit
// without any art: what can be drawn is, nothing lands outside the pages.
TEST(CockpitInstruments, CrowdedAndMissingArt)
{
    Cockpit c;
    for (int i = 0; i < 200; ++i) {
        const float a = static_cast<float>(i) * 0.37f;
        c.hostile(i % 2 ? kEntityJet : kEntityGround, std::cos(a) * 200.0f * static_cast<float>(i),
                  std::sin(a) * 200.0f * static_cast<float>(i), "MIG29", true);
    }
    for (int i = 0; i < 30; ++i) {
        TKMissionActors* mate = c.actor(c.object(kEntityJet, 100.0f, 0.0f), c.mission->teamActors);
        static HXProf profile;
        mate->profile = &profile;
    }
    c.cockpit.radarPageOn = c.cockpit.weaponsPageOn = c.cockpit.commPageOn = c.cockpit.damagePageOn = true;
    c.head(45);
    // Each page alone on a surface the page's size plus a margin: the margin
    // stays untouched.
    const auto page = [](const std::function<void(IndexedSurface&)>& draw) {
        IndexedSurface s(115 + 40, 95 + 40);
        s.clear();
        draw(s);
        int outside = 0;
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x) {
                const bool inPage = x >= 20 && x <= 20 + 115 && y >= 20 && y < 20 + 95;
                outside += !inPage && s.pixels()[y * s.width() + x] != 255;
            }
        return outside;
    };
    EXPECT_EQ(page([&c](IndexedSurface& s) { c.cockpit.drawAirGroundRadar({20, 20}, 18520.0f, "AIR", true, &s); }), 0);
    EXPECT_EQ(page([&c](IndexedSurface& s) { c.cockpit.drawAirGroundRadar({20, 20}, 18520.0f, "GROUND", false, &s); }),
              0);
    EXPECT_EQ(page([&c](IndexedSurface& s) { c.cockpit.drawCommPage({20, 20}, 0, &s); }), 0)
        << "the list stops at the page's foot";
    c.cockpit.composeFrame(0);
    EXPECT_GT(c.count(art::kAirBase + 0), 4);

    // A cockpit file with nothing in it: every view and page draws what it
    // can, which is nothing.
    Cockpit empty;
    empty.cockpit.cockpit = std::make_unique<HXCockpit>();
    empty.cockpit.cockpit->parse(nullptr, 0);
    for (int i = 0; i < 40; ++i) empty.hostile(kEntityJet, 100.0f * i, 0.0f, "F-16DES", true);
    empty.cockpit.radarPageOn = empty.cockpit.weaponsPageOn = empty.cockpit.commPageOn = true;
    empty.cockpit.damagePageOn = empty.cockpit.targetCameraPageOn = true;
    for (int view = 0; view < 5; ++view) {
        empty.cockpit.composeFrame(view);
        EXPECT_EQ(empty.count(255), 320 * 200) << view;
    }
    for (int mode = 0; mode < 4; ++mode) {
        IndexedSurface s(115, 95);
        s.clear();
        empty.cockpit.drawRadarPage({0, 0}, 20000.0f, mode, &s);
        empty.cockpit.drawRadarScope({0, 0}, &s);
        empty.cockpit.drawAltimeter({0, 0}, &s);
        empty.cockpit.drawAirspeedIndicator({0, 0}, &s);
        // Only the page's header text can be drawn.
        for (int i = 0; i < s.width() * s.height(); ++i)
            ASSERT_TRUE(s.pixels()[i] == 255 || (s.pixels()[i] >= '0' && s.pixels()[i] <= 'Z')) << mode;
    }
}

}  // namespace CockpitInstruments_test
