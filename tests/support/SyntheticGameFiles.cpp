#include "support/SyntheticGameFiles.h"

#include "support/AnimWriter.h"
#include "support/AreaWriter.h"
#include "support/ByteWriter.h"
#include "support/CockpitArtWriter.h"
#include "support/ConvAssets.h"
#include "support/ConvWriter.h"
#include "support/IffWriter.h"
#include "support/IntelWriter.h"
#include "support/MeshWriter.h"
#include "support/MissionWriter.h"
#include "support/MusicBankWriter.h"
#include "support/MusicData.h"
#include "support/NavMapWriter.h"
#include "support/ObjectWriter.h"
#include "support/PakWriter.h"
#include "support/ProfileWriter.h"
#include "support/RleWriter.h"
#include "support/SyntheticAircraft.h"
#include "support/SyntheticDataSet.h"
#include "support/VocWriter.h"
#include "support/WorldWriter.h"

#include "audio/HXMusic.h"
#include "cockpit/TKNavMap.h"
#include "data/PakArchive.h"
#include "formats/HXArea.h"
#include "support/LetterFont.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vftest {

namespace {

using objfile::objectPath;

Bytes plainCube(int colour)
{
    return objfile::realFile(objfile::polyAppr(objfile::cubePoly(static_cast<uint8_t>(colour))));
}

// The aircraft: a fuselage, wings and a tail, with an explosion, a
// destroyed form, an ejection seat, a gun on its own hardpoint and a pair of
// missiles on the mirrored pair beside it, the flight records its flight
// model flies by and a 3D cockpit.
Bytes aircraft()
{
    return objfile::realFile(objfile::polyAppr(syntheticAircraftPoly(kSyntheticAircraftColour)),
                             syntheticAircraftObjt(kSyntheticExplosionName, kSyntheticWreckName, "SYNSEAT",
                                                   {{2, kSyntheticMissileName}, {500, "SYNGUN"}},
                                                   {{0, 0, 0, -500}, {1, 250, 500, 750}, {2, -250, 500, 750}}));
}

// A computer pilot's jet: the aircraft's shape all in `colour`, with its
// own flight record `objt`.
Bytes computerJet(int colour, const Bytes& objt)
{
    const auto c = static_cast<uint8_t>(colour);
    return objfile::realFile(objfile::polyAppr(syntheticAircraftPoly(c, c, c, c)), objt);
}

// A weapon data record: damage, hit radius, class, id, decoy kind, launch
// flag, seeker kind, range, seeker cone, release range and reload time
// (1/256 s).
Bytes weaponData(int16_t damage, int16_t hitRadius, uint8_t weaponClass, uint8_t id, uint8_t decoy, uint8_t launch,
                 uint8_t seeker, int32_t range, uint8_t cone, int32_t reload256)
{
    return ByteWriter()
        .i16le(damage)
        .i16le(hitRadius)
        .u8(weaponClass)
        .u8(id)
        .u8(decoy)
        .u8(launch)
        .u8(seeker)
        .i32le(range)
        .u8(cone)
        .i32le(range)
        .i32le(reload256)
        .take();
}

// A heat-seeking missile of class 9 (weapon id 1, the AIM-9M's) that locks
// on anything ahead of the wings (a cone of 90 degrees) within 9 km, enough
// to kill the tank with one hit. `seeker` is its seeker kind: 2 sees the
// target from any side, as the AIM-9M does; 1 only from behind (a plane
// flying the same way as the shooter), as the older AIM-9J does.
constexpr uint8_t kAllAspectSeeker = 2;
constexpr uint8_t kRearAspectSeeker = 1;
Bytes missile(uint8_t seeker)
{
    IffWriter miss;
    miss.chunk("WDAT", weaponData(80, 20, 9, 1, 2, 1, seeker, 9000, 90, 512))
        .form("DYNM", IffWriter().chunk("DYNM", objfile::dynm(85)).chunk("MISS", objfile::missData(900, 40)))
        .chunk("EXPL", objfile::expl(kSyntheticExplosionName));
    return objfile::realFile(objfile::polyAppr(syntheticMissilePoly(kSyntheticAircraftColour + 2)),
                             IffWriter().form("MISS", miss).take());
}

// The gun: tracer rounds of class 8, ten a second.
Bytes gun()
{
    IffWriter trcr;
    trcr.chunk("WDAT", weaponData(5, 2, 8, 12, 0, 0, 0, 3000, 0, 26))
        .chunk("EXPL", objfile::expl(kSyntheticExplosionName));
    return objfile::realFile({}, IffWriter().form("TRCR", trcr).take());
}

// The ground object: a tank that can be hit, with its explosion and wreck.
Bytes groundObject()
{
    const Bytes grnd = IffWriter()
                           .chunk("EXPL", objfile::expl(kSyntheticExplosionName))
                           .chunk("DEST", objfile::dest(kSyntheticWreckName))
                           .chunk("DAMG", Bytes{20})
                           .chunk("TRGT", Bytes{2})
                           .take();
    return objfile::realFile(objfile::polyAppr(syntheticTankPoly(kSyntheticGroundColour)),
                             IffWriter().form("GRND", grnd).take());
}

// A world over the synthetic area with a chase camera, a cockpit view, a
// target camera (the target camera key's) and a fly-by program that hands
// over to the chase camera.
Bytes world()
{
    CameraFields chase = CameraFields::named("CHASE", "PLAYER");
    chase.valueA = 512;
    chase.fov = 0x2D00;
    CockpitFields cockpit;
    cockpit.name = "COCKPIT";
    cockpit.subject = "PLAYER";
    CameraFields target = CameraFields::named("TARGET", "PLAYER");
    target.fov = 0x2D00;
    const Bytes flyby = ByteWriter().u8(1).i32le(512).u8(3).u8(16).u8(254).fixed("CHASE", 8).take();
    return WorldWriter()
        .area(kSyntheticAreaName)
        .start("CHASE")
        .chase(chase)
        .cockpit(cockpit)
        .camera("TARG", cameraBody(target, false))
        .program(compBody(CompHeader::named("FLYBY"), flyby))
        .build();
}

// A mission in the world above: the player's aircraft and a tank on the
// ground, three areas along the player's route (the tank's field, a ridge
// to the north-east and the airfield), a scene that activates both.
// The player's init program arms the scene, brings in the computer pilots
// and gives the route: a fly-to order for each of the three nav points, so
// that the navigation map lists them and the autopilot jump flies to them.
// The scene's activation script writes 1 into register 2 (neither the
// success nor the pay register).
Bytes mission()
{
    const auto area = [](const char* name, int32_t x, int32_t y, uint16_t extent) {
        MissionAreaRecord zone;
        zone.kind = 'S';
        zone.name = name;
        zone.x = x;
        zone.y = y;
        zone.extent = extent;
        return zone;
    };
    // A spot is placed from its area's centre: each nav point lies over the
    // middle of its area, 1000 m up or more, well clear of the hills (the
    // highest is some 360 m).
    const auto overArea = [](uint16_t areaIndex, int16_t altitude) {
        MissionSpotRecord spot;
        spot.areaIndex = areaIndex;
        spot.altitude = altitude;
        return spot;
    };
    MissionPartRecord player;
    player.castWord = 0;
    player.objectName = kSyntheticAircraftName;
    player.altitude = 1000;
    player.programs = {0, 255, 255, 255};
    // The player's side is the wingman's (side 1); the tank, on side 0, and
    // the enemy, on side 255, are the other sides.
    player.parameters[2] = 1;
    MissionPartRecord tank;
    tank.castWord = 1;
    tank.objectName = kSyntheticGroundName;
    tank.areaIndex = 0;
    tank.x = 2000;
    tank.y = 3000;
    // Two computer pilots: a wingman 120 m to the player's right and 30 m
    // below, told to follow the player, and an enemy with a gun 20 km ahead that attacks the player once near
    // and wanders while nothing is. The player's init program brings both
    // in. The enemy's skill takes every candidate into account, so that of
    // the player and the wingman, alike at the start, it always picks the
    // first, the player.
    MissionPartRecord wingman;
    wingman.castWord = 2;
    wingman.objectName = kSyntheticComputerJetName;
    wingman.x = 120;
    wingman.altitude = 970;
    wingman.parameters[2] = 1;
    // Its own slot, which it flies once an enemy is near: where it starts,
    // beside the player's right wing (right, ahead and up, 16-bit words),
    // low enough that the side view, which looks a little down, has it in
    // the middle.
    // Left at zero it would fly into the player.
    for (const auto& [at, value] : {std::pair<size_t, int16_t>{5, 120}, {7, 0}, {9, -30}}) {
        wingman.parameters[at] = static_cast<uint8_t>(value & 0xFF);
        wingman.parameters[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    }
    wingman.programs = {255, 2, 255, 255};
    MissionPartRecord enemy;
    enemy.castWord = 3;
    enemy.objectName = kSyntheticEnemyJetName;
    enemy.y = 20000;
    enemy.altitude = 3000;
    enemy.heading = 180;
    enemy.parameters[2] = 255;
    MissionSceneRecord scene;
    scene.programs = {1, 0xFFFF, 0xFFFF};
    scene.parts = {0, 2};
    return MissionWriter()
        .version(5)
        .info("A SYNTHETIC MISSION")
        .tune(3)
        .world(kSyntheticWorldName)
        .areas({area("TANK FIELD", 2000, 3000, 500), area("RIDGE", 24000, 30000, 3000),
                area("AIRFIELD", 0, 0, 2000)})
        .spots({overArea(0, 1000), overArea(1, 1500), overArea(2, 1000)})
        .messages({"TARGET IN SIGHT", "MISSION COMPLETE"})
        .flags({0, 1})
        .cast({"PLAYER", "TANK1", kSyntheticWingmanName, kSyntheticEnemyName})
        .programs({{{128, 0}, {144, 2}, {144, 3}, {165, 0}, {165, 1}, {165, 2}}, {{16, 1}, {20, 2}}, {{170, 0}}})
        .parts({player, wingman, tank, enemy})
        // The player's team: the player and the wingman (parts 0 and 1), so
        // that the radio page, the radar's friends, the autopilot jump and
        // the career's tallies count the wingman. The wingman's part comes
        // second, as the navigation map names the second actor the wingman.
        .team({0, 1})
        .scenes({scene})
        .build();
}

Bytes profile()
{
    return ProfileWriter()
        .version(1)
        .info(3, "A SYNTHETIC PILOT", "SYNTH")
        .speech(2)
        .options({1, 2, 3})
        .messages({{1, "COPY"}, {2, "ENGAGING"}})
        .asks({{"COVER ME", "ON MY WAY"}})
        .ai()
        .maneuvers({1, 2})
        .goals({1})
        .attributes({8, 8, 8, 8, 10, 10, 10, 8, 8})
        .build();
}

// A computer pilot's profile: it works through its goals in turn (2 its
// orders, 3 wander, 4 fight what it finds), with its skill (attribute 4).
Bytes computerPilot(const std::string& radioName, const std::vector<uint8_t>& goals, uint8_t skill = 10)
{
    return ProfileWriter()
        .version(1)
        .info(1, radioName, radioName)
        .speech(3)
        .messages({{1, "ROGER"}})
        .ai()
        .goals(goals)
        .attributes({8, 8, 8, 8, skill, 10, 10, 8, 8})
        .build();
}

// The wingman's profile: a computer pilot that follows its orders, and on
// the radio page, once chosen, offers the player one call (reaction code
// 'k', cover me), which it answers. One only: the page sets its calls six
// pixels apart, closer than the set's HUD letters are tall, so a second
// would overlap the first.
Bytes wingmanProfile()
{
    return ProfileWriter()
        .version(1)
        .info(1, "WINGMAN", "WINGMAN")
        .speech(3)
        .options({'k'})
        .messages({{0, "NEGATIVE"}, {1, "ROGER"}, {2, "ALL SYSTEMS GO"}, {3, "I AM HIT"}, {4, "BADLY HIT"},
                   {5, "GOING DOWN"}})
        .ai()
        .goals({2, 3})
        .attributes({8, 8, 8, 8, 10, 10, 10, 8, 8})
        .build();
}

// The player's own profile: a radio name and no AI, so that the mission
// gives the cast member "PLAYER" the aircraft the player flies. Its phrases
// are what the radio page writes for a team mate's reaction codes.
Bytes playerProfile()
{
    return ProfileWriter()
        .version(1)
        .info(0, "THE PLAYER", "VANTOR ONE")
        .speech(1)
        .asks({{"k", "COVER ME"}})
        .build();
}

// The tank's crew: a radio name and no AI, as a ground cast member has; the
// mission reads a profile for every cast member.
Bytes tankCrewProfile()
{
    return ProfileWriter().version(1).info(0, "TANK CREW", "TANK ONE").speech(1).build();
}

Bytes intelligence()
{
    IntelNumbers n;
    n.baseValue = fixed24_8(3.0);
    n.firstCount = 2;
    n.secondCount = 1;
    n.firstPoint = {1000, 2000, 300};
    n.secondPoint = {-1000, 500, 0};
    // The computer pilots' distances: the gun's reach, the radar and heat
    // missiles' bands (the radar's far end is also how near an enemy is
    // noticed), the ground attack's reach and the combat altitude.
    n.scaleValue = fixed24_8(1200.0);
    n.integerValues = {5000, 20000, 300, 4000, 8000, 3000};
    n.lastValue = 7;
    n.flagByte = 1;
    return intelFile(n, 0x0105);
}

RleImage picture(int width, int height, uint8_t colour)
{
    return RleImage::filled(width, height, colour);
}

// The theatre's picture on the navigation map: the rectangle the map
// projects the theatre onto, in one sea-chart colour, clear around it, so
// that the nav points and actors the map draws lie on the picture.
RleImage theatreMap()
{
    const int left = TKNavMap::kMapLeft, top = TKNavMap::kMapTop;
    const int width = static_cast<int>(TKNavMap::kMapWidth), height = static_cast<int>(TKNavMap::kMapHeight);
    RleImage image = RleImage::filled(left + width, top + height, 255);
    for (int row = top; row < top + height; ++row)
        for (int column = left; column < left + width; ++column) image.set(column, row, 70);
    return image;
}

// The flight music: every tune a flight asks for (the mission's, combat,
// calm and the base's call) sounds for ever, each its own note, and moves
// to any other through transition track 1 within a bar; the campaign music
// one tune.
void addMusic(std::vector<SyntheticFile>& files)
{
    TransitionRecord record;
    std::vector<Bytes> tunes;
    for (int tune = 0; tune < kSyntheticFlightTunes; ++tune) {
        record.cycleLengths.push_back(4);
        record.startEntries.push_back(0);
        for (int to = 0; to < kSyntheticFlightTunes; ++to) record.table.push_back(tune == to ? 255 : 0);
        tunes.push_back(noteTune(static_cast<uint8_t>(syntheticFlightTuneKey(tune)), 60, true));
    }
    record.lists = {{0x01, 0x01, 0x01, 0x01, 0x01}};
    files.push_back({HXMusic::kFlightMusicPath,
                     MusicBankWriter::pak({MusicBankWriter::transitionSet({noteTune(76, 30)}, tunes)})});
    files.push_back({HXMusic::kFlightTransitionsPath, MusicBankWriter::pak({record.bytes()})});
    files.push_back({HXMusic::kCampaignMusicPath, MusicBankWriter::pak({MusicBankWriter::pak({noteTune(60, 120)})})});
    files.push_back({HXMusic::kSoundEffectMusicPath, MusicBankWriter::pak({MusicBankWriter::pak({noteTune(72, 30)})})});
}

// The conversation art of the test kit, and after it (entry 5) the
// briefing room: the wing's room carrying the words of the choice over its
// two halves, beside the face: YES on the left, NO on the right, in the
// conversation's text colour.
Bytes conversationShapes()
{
    const Bytes kit = ConvAssets::convShapesPak();
    PakArchive archive;
    archive.parse("CONVSHPS.PAK", kit.data(), kit.size());
    PakWriter pak;
    for (size_t i = 0; i < archive.getNumEntries(); ++i) {
        const PakEntry* entry = archive.getEntry(i);
        pak.plain(entry && entry->data ? Bytes(entry->data, entry->data + entry->size) : Bytes{});
    }
    RleImage room = RleImage::filled(320, 200, 31);
    letterfont::writeCentred(room, 0, 120, 100, 10, "YES", ConvAssets::kTextColour);
    letterfont::writeCentred(room, 220, 120, 100, 10, "NO", ConvAssets::kTextColour);
    pak.plain(PakWriter::of({encodeRleShape(room)}));
    return pak.build();
}
constexpr uint8_t kBriefingRoomPicture = 5;

// The conversation art's palettes, and after them (entry 4) the briefing
// room's: the art's own room colours (30 and 31, the text's at 200) from the
// cursor's colour on, which it makes white. The campaign screen the
// conversation starts from leaves that entry black, and the room's picture
// is near black: the choice's cursor would not be seen.
Bytes conversationPalettes()
{
    const Bytes kit = ConvAssets::convPalettesPak();
    PakArchive archive;
    archive.parse("CONVPALS.PAK", kit.data(), kit.size());
    PakWriter pak;
    for (size_t i = 0; i < archive.getNumEntries(); ++i) {
        const PakEntry* entry = archive.getEntry(i);
        pak.plain(entry && entry->data ? Bytes(entry->data, entry->data + entry->size) : Bytes{});
    }
    constexpr int first = kSyntheticCursorColour;
    Bytes room((ConvAssets::kTextColour - first + 1) * 3, 0);
    const auto set = [&](int index, std::array<uint8_t, 3> rgb) { std::copy(rgb.begin(), rgb.end(), room.begin() + (index - first) * 3); };
    set(kSyntheticCursorColour, {63, 63, 63});
    set(30, {10, 20, 30});
    set(31, {5, 5, 5});
    set(ConvAssets::kTextColour, {63, 63, 0});
    pak.plain(paletteRange(first, room));
    return pak.build();
}
constexpr uint8_t kBriefingRoomPalette = 4;

// The question's voice: seven syllables of a tone, a pause after it, four
// seconds in all. The question stays on the screen while its voice plays,
// long enough to be read.
Bytes questionVoice()
{
    constexpr int rate = 11025;
    std::vector<uint8_t> samples;
    for (int syllable = 0; syllable < 7; ++syllable) {
        for (int i = 0; i < rate * 35 / 100; ++i) samples.push_back(i % 20 < 10 ? 0x40 : 0xC0);
        samples.insert(samples.end(), rate / 10, 0x80);
    }
    samples.resize(static_cast<size_t>(rate * kSyntheticQuestionSeconds), 0x80);
    return vocFile(samples, rate);
}

// A conversation in the briefing room: the pilot asks, spoken, whether the
// player is ready; a yes/no choice; each answer its own line. The
// conversation art (faces, figures, locations and their palettes) is the
// test kit's, with the briefing room above.
void addConversation(std::vector<SyntheticFile>& files)
{
    const std::string folder = "..\\..\\DATA\\GAMEFLOW\\";
    ConvScriptBuilder script;
    script.closeUp("pilot", 13, "s_brief", 0, "READY FOR THE MISSION?", ConvAssets::kTextColour, "hello")
        .choice()
        .text(5, "GOOD, WE FLY AT DAWN")
        .separator()
        .text(5, "THEN STAY HOME");
    files.push_back({folder + "CONVSHPS.PAK", conversationShapes()});
    files.push_back({folder + "CONVPALS.PAK", conversationPalettes()});
    // The wing's room, the pilot's face and a wingman's figure with their palettes.
    files.push_back({folder + "CONVDATA.IFF", ConvDataWriter()
                                                  .background({"s_wing", {{0, 1, 0}}})
                                                  .background({"s_brief", {{0, kBriefingRoomPicture, kBriefingRoomPalette}}})
                                                  .face("pilot", 2)
                                                  .figure("red1", 3)
                                                  .figurePalette("red1", 2)
                                                  .facePalette("normal", 1)
                                                  .build()});
    // After an ejection the wing's pilot says what it costs (the front end
    // plays this conversation in place of the result pages).
    ConvScriptBuilder ejected;
    ejected.closeUp("pilot", 13, "s_wing", 0, "YOU EJECTED: THE NEW PLANE COMES OUT OF YOUR PAY", ConvAssets::kTextColour);
    PakWriter conversations;
    conversations.plain(script.bytes());
    for (int entry = 1; entry < kSyntheticEjectionConversation; ++entry) conversations.plain(Bytes{});
    conversations.plain(ejected.bytes());
    files.push_back({folder + "CONV.PAK", conversations.build()});
    files.push_back({"F:HELLO.VOC", questionVoice()});
}

} // namespace

std::vector<SyntheticFile> syntheticFlightFiles()
{
    std::vector<SyntheticFile> files = {
        {objectPath(kSyntheticAircraftName), aircraft()},
        {objectPath(kSyntheticWreckName), plainCube(kSyntheticAircraftColour + 1)},
        {objectPath(kSyntheticComputerJetName),
         computerJet(kSyntheticWingmanJetColour,
                     objfile::flyingAircraftObjt(kSyntheticExplosionName, kSyntheticWreckName))},
        {objectPath(kSyntheticEnemyJetName),
         computerJet(kSyntheticEnemyJetColour,
                     objfile::flyingAircraftObjt(kSyntheticExplosionName, kSyntheticWreckName, {{500, "SYNGUN"}},
                                                 {{0, 0, 0, -500}}, 8))},
        {objectPath(kSyntheticGroundName), groundObject()},
        {objectPath(kSyntheticMissileName), missile(kAllAspectSeeker)},
        {objectPath(kSyntheticExplosionName), plainCube(kSyntheticGroundColour + 1)},
        {objectPath("SYNSEAT"), plainCube(kSyntheticAircraftColour + 3)},
        {objectPath("SYNGUN"), gun()},
        // The gun a career's flight mounts whatever the loadout (the game's own
        // name for it), so that the campaign's flights can shoot.
        {objectPath("20MM"), gun()},
        // The heat seekers a career's loadout mounts, under the game's own names.
        {objectPath("SWINDERM"), missile(kAllAspectSeeker)},
        {objectPath("SWINDERJ"), missile(kRearAspectSeeker)},
        {objectPath(kSyntheticCockpitModel), cockpitart::cockpitModel()},
        {std::string("..\\..\\DATA\\MISSIONS\\") + kSyntheticWorldName + ".IFF", world()},
        {std::string("..\\..\\DATA\\MISSIONS\\") + kSyntheticMissionName + ".IFF", mission()},
        // The campaign's second flight flies the same mission.
        {std::string("..\\..\\DATA\\MISSIONS\\") + kSyntheticSecondMissionName + ".IFF", mission()},
        {kSyntheticSoundEffectsPath, syntheticSoundEffects()},
        // The training menu flies the game's training mission file.
        {std::string("..\\..\\DATA\\MISSIONS\\") + kSyntheticTrainingMissionName + ".IFF", mission()},
        {std::string("..\\..\\DATA\\INTEL\\") + kSyntheticProfileName + ".IFF", profile()},
        {"..\\..\\DATA\\INTEL\\PLAYER.IFF", playerProfile()},
        {"..\\..\\DATA\\INTEL\\TANK1.IFF", tankCrewProfile()},
        {std::string("..\\..\\DATA\\INTEL\\") + kSyntheticWingmanName + ".IFF", wingmanProfile()},
        {std::string("..\\..\\DATA\\INTEL\\") + kSyntheticEnemyName + ".IFF", computerPilot("BANDIT", {4, 2, 3}, 16)},
        {kSyntheticIntelPath, intelligence()},
        // The HUD, its fonts, the cockpit and its plaques: what a pilot reads.
        {kSyntheticHudPath, cockpitart::hudFile()},
        {"..\\..\\DATA\\FONTS\\SHUDFONT.SHP", cockpitart::hudFont()},
        {"..\\..\\DATA\\FONTS\\HUDFONT.SHP", cockpitart::hudFont()},
        {kSyntheticCockpitPath, cockpitart::cockpitFile(kSyntheticCockpitModel)},
        {kSyntheticPlaquesPath, cockpitart::plaquesFile()},
        {kSyntheticNavMapPath,
         navmapfile::navMapFile(navmapfile::mapEntry(kSyntheticWorldName, theatreMap()),
                                cockpitart::navMapFont(), navmapfile::overlay(picture(8, 8, 71), false, false))},
        {"..\\..\\DATA\\TXM\\TXMPACK.PAK", AreaWriter::pak({textureEntry(8, 8, 90), textureEntry(8, 8, 91)})},
        {"..\\..\\DATA\\TXM\\ACCPACK.PAK", AreaWriter::pak({textureEntry(4, 4, 92)})},
    };
    addMusic(files);
    addConversation(files);
    return files;
}

int16_t syntheticGroundHeight(float x, float z)
{
    // Hills some 15 km across on a long swell: from about 20 m to 360 m,
    // nowhere steeper than about 6 m in 100.
    const double hills = 110.0 * std::sin(x / 2400.0) * std::cos(z / 3100.0);
    const double swell = 60.0 * std::sin((x - z) / 7300.0);
    return static_cast<int16_t>(std::lround(190.0 + hills + swell));
}

std::vector<uint8_t> syntheticArea()
{
    // Gentle hills, textured in a checker of the two textures, with bands of
    // the terrain types running across it. Every record is made from where
    // its vertex lies in the world (its height from the position, its
    // pattern from its place in the level's grid of the whole area), so
    // that a block meets its neighbours as its own cells meet each other
    // and no edge between two blocks shows in the picture.
    const auto vertex = [](int level, int block, int row, int column) {
        const int side = AreaWriter::kSides[level];
        const int gridColumn = block % HXArea::kBlocksPerSide * side + column;
        const int gridRow = block / HXArea::kBlocksPerSide * side + row;
        const float spacing = HXArea::kBlockSize / static_cast<float>(side);
        AreaVertexRecord v;
        v.height = syntheticGroundHeight(static_cast<float>(gridColumn) * spacing - HXArea::kHalfExtent,
                                         static_cast<float>(gridRow) * spacing - HXArea::kHalfExtent);
        // Higher ground in lighter shades of its band.
        v.shade = static_cast<uint8_t>(std::clamp(v.height / 25, 0, 15));
        v.type = static_cast<uint8_t>((gridRow + gridColumn) % 3);
        v.textureA = static_cast<uint8_t>((gridRow + gridColumn) % 2);
        return v;
    };
    // A runway strip with a textured and an untextured half.
    MeshWriter runway;
    runway.vertex(-1000, -50, 0).vertex(1000, -50, 0).vertex(1000, 50, 0).vertex(-1000, 50, 0);
    MeshWriter::Triangle textured{0, 1, 2};
    textured.material = 0;
    runway.triangle(textured).triangle(0, 2, 3).indexList({0, 1}).grid(1, {0});
    PlacementRecord tank;
    tank.name = kSyntheticGroundName;
    tank.x = 2000;
    tank.y = 3000;
    // On the ground (the file's y is the world's -z).
    tank.altitude = syntheticGroundHeight(static_cast<float>(tank.x), -static_cast<float>(tank.y));
    PlacementRecord jet;
    jet.name = kSyntheticAircraftName;
    jet.x = -500;
    jet.y = 0;
    return AreaWriter().vertices(vertex).meshes({runway.build()}).placements({placementList({tank, jet})}).build();
}

} // namespace vftest
