// The synthetic data set read back by the game's own readers: every file it
// holds is found where the game looks for it and read without a message,
// and the records say what the writers put in.
#include "audio/HXMusic.h"
#include "audio/VocLength.h"
#include "data/FontManager.h"
#include "data/HXPalette.h"
#include "platform/Clock.h"
#include "engine/GameEngine.h"
#include "engine/Timer.h"
#include "desktop/DesktopTimer.h"
#include "data/AssetManager.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "formats/HXArea.h"
#include "formats/HXCockpit.h"
#include "formats/HXEntity.h"
#include "formats/HXHud.h"
#include "formats/HXIntel.h"
#include "formats/HXMission.h"
#include "formats/HXNavMap.h"
#include "formats/HXPlaque.h"
#include "formats/HXProf.h"
#include "formats/HXSmokeSet.h"
#include "formats/HXWorld.h"
#include "formats/ConvAssetManager.h"
#include "formats/HXObjViewer.h"
#include "frontend/CatalogueOrder.h"
#include "frontend/CatalogueScene.h"
#include "frontend/EndMissionScene.h"
#include "frontend/LedgerScene.h"
#include "career/GameState.h"
#include "frontend/MapShot.h"
#include "frontend/TKAnimationPlayer.h"
#include "frontend/TKConvPlayer.h"
#include "frontend/TKGameFlow.h"
#include "frontend/TKRegister.h"
#include "frontend/SceneArt.h"
#include "frontend/TKScene.h"
#include "engine/AnimatedSprite.h"
#include "support/GlWindow.h"
#include "engine/MouseCursor.h"
#include "frontend/ConvFrame.h"
#include "support/ObjectWriter.h"
#include "support/RecordingEmitter.h"
#include "render/EntityDrawing.h"
#include "support/OutputCapture.h"
#include "support/ProcessRunner.h"
#include "support/SyntheticCampaign.h"
#include "support/SyntheticDataSet.h"
#include "support/SyntheticGameFiles.h"
#include "support/GlWindow.h"
#include "support/LetterFont.h"
#include "support/PlaneRig.h"
#include "flight/TKJetpPlane.h"
#include "mission/TKMissionActorsPlayer.h"
#include "engine/EventBus.h"
#include "support/SyntheticScreens.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using vftest::OutputCapture;

// The model's extent along each axis (x across, y up, z along).
Vector3 extentOf(const HXEntity& entity)
{
    Vector3 low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
    for (const Vector3& v : entity.vertices) {
        low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
        high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
    }
    return {high.x - low.x, high.y - low.y, high.z - low.z};
}

// Whether the surface's box (x, y, width, height) shows a button of `face`
// with `label` centred on it in `ink`, pixel for pixel.
bool showsLabelledButton(const uint8_t* pixels, int x, int y, int width, int height, const std::string& label,
                         uint8_t face, uint8_t ink)
{
    vftest::RleImage expected = vftest::RleImage::filled(width, height, face);
    vftest::letterfont::writeCentred(expected, 0, 0, width, height, label, ink);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            if (pixels[(y + row) * 320 + x + column] != expected.at(column, row)) return false;
    return true;
}

class SyntheticDataSetRead : public ::testing::Test {
protected:
    void SetUp() override
    {
        set = vftest::writeSyntheticDataSet(dir.path());
        assets = AssetManager::instance();
        assets->setBaseFolder(dir.path().string());
        OutputCapture quiet;
        assets->loadTreArchives({"BIGTRE.TRE", "LILTRE.TRE", "VOCLIST.TRE"});
        quiet.stop();
        ASSERT_EQ(quiet.out().find("Unable to load"), std::string::npos) << quiet.out();
        assets->objectsFolder = "..\\..\\DATA\\OBJECTS\\";
        assets->missionsFolder = "..\\..\\DATA\\MISSIONS\\";
        assets->intelFolder = "..\\..\\DATA\\INTEL\\";
        assets->txmPackPath = "..\\..\\DATA\\TXM\\TXMPACK.PAK";
        assets->accPackPath = "..\\..\\DATA\\TXM\\ACCPACK.PAK";
        const std::string gameflow = "..\\..\\DATA\\GAMEFLOW\\";
        assets->convShapesPakPath = gameflow + "CONVSHPS.PAK";
        assets->convPalettesPakPath = gameflow + "CONVPALS.PAK";
        assets->optShapesPakPath = gameflow + "OPTSHPS.PAK";
        assets->optPalettesPakPath = gameflow + "OPTPALS.PAK";
        assets->convDataIffPath = gameflow + "CONVDATA.IFF";
        assets->convPakPath = gameflow + "CONV.PAK";
    }

    const TreEntry& entry(const std::string& path)
    {
        const TreEntry* e = assets->getEntryByName(path);
        if (!e) ADD_FAILURE() << "not in the data set: " << path;
        static const TreEntry none{};
        return e ? *e : none;
    }

    template <typename Reader>
    std::unique_ptr<Reader> read(const std::string& path, std::string* out)
    {
        const TreEntry& e = entry(path);
        auto reader = std::make_unique<Reader>();
        OutputCapture capture;
        reader->parse(e.data, e.size);
        capture.stop();
        *out = capture.out() + capture.err();
        return reader;
    }

    vftest::TempDir dir;
    vftest::SyntheticDataSet set;
    AssetManager* assets = nullptr;
};

TEST_F(SyntheticDataSetRead, TheAircraftHasWeaponsADestroyedFormAndTheGroundObjectAWreck)
{
    const std::string path = vftest::objfile::objectPath(vftest::kSyntheticAircraftName);
    const TreEntry& e = entry(path);
    OutputCapture capture;
    HXEntity jet;
    jet.parse(e.data, e.size, path);
    HXEntity tank;
    const std::string tankPath = vftest::objfile::objectPath(vftest::kSyntheticGroundName);
    const TreEntry& t = entry(tankPath);
    tank.parse(t.data, t.size, tankPath);
    capture.stop();
    EXPECT_EQ(capture.out(), "");
    EXPECT_EQ(jet.kind, kEntityJet);
    // A fuselage longer than the wings are wide, wings wider than the body
    // is tall, a fin standing above it; a tank longer than wide.
    const Vector3 jetSize = extentOf(jet);
    EXPECT_GT(jetSize.x, 3 * jetSize.y) << "wings";
    EXPECT_GT(jetSize.z, jetSize.x) << "fuselage";
    EXPECT_GT(jetSize.y, 2.0f) << "fin";
    const Vector3 tankSize = extentOf(tank);
    EXPECT_GT(tankSize.z, tankSize.x);
    EXPECT_GT(tankSize.z, tankSize.y);
    ASSERT_EQ(jet.weapons.size(), 2u);
    ASSERT_NE(jet.weapons[0]->entity, nullptr) << "the missile's own file";
    EXPECT_NE(jet.weapons[0]->entity->missileData, nullptr);
    ASSERT_NE(jet.weapons[1]->entity, nullptr) << "the gun's own file";
    ASSERT_NE(jet.weapons[1]->entity->weaponData, nullptr);
    EXPECT_EQ(jet.weapons[1]->entity->weaponData->weaponId, 12) << "a gun";
    ASSERT_NE(jet.weapons[0]->entity->weaponData, nullptr);
    EXPECT_EQ(jet.weapons[0]->entity->weaponData->weaponId, 1) << "a short-range missile";
    // The gun's station, then a mirrored pair for the missiles.
    ASSERT_EQ(jet.hardpoints.size(), 3u);
    EXPECT_EQ(jet.hardpoints[0]->id, 0);
    ASSERT_NE(jet.destroyed, nullptr);
    EXPECT_EQ(jet.destroyed->vertices.size(), 24u);
    ASSERT_NE(jet.explosion, nullptr);
    ASSERT_NE(jet.explosion->entity, nullptr);
    EXPECT_FALSE(jet.explosion->entity->vertices.empty());
    ASSERT_EQ(jet.children.size(), 1u);
    EXPECT_NE(jet.jetDynamics, nullptr);
    EXPECT_GT(jet.planformArea, 0.0f);
    EXPECT_EQ(tank.targetByte, 2);
    ASSERT_NE(tank.destroyed, nullptr);
    EXPECT_FALSE(tank.destroyed->vertices.empty());
}

// The aircraft's flight records give its flight model the authority to
// answer the controls (without a stability gain it has none): level at
// 150 m/s, pulling raises the nose and pushing lowers it, and the rudder
// swings it round.
TEST_F(SyntheticDataSetRead, TheAircraftPitchesWithTheStickAndYawsWithTheRudder)
{
    const std::string path = vftest::objfile::objectPath(vftest::kSyntheticAircraftName);
    const TreEntry& e = entry(path);
    struct Case {
        int stickY;
        float rudder;
        float pitchSign;  // of the pitch change asked for, 0 for none
        bool yaws;
    };
    for (const Case c : {Case{150, 0.0f, 1.0f, false}, Case{-150, 0.0f, -1.0f, false}, Case{0, 10.0f, 0.0f, true}}) {
        SCOPED_TRACE(testing::Message() << "stick " << c.stickY << " rudder " << c.rudder);
        vftest::installFixedTimer(1.0f / 30.0f);
        OutputCapture quiet;
        HXEntity jet;
        jet.parse(e.data, e.size, path);
        MissionPart part;
        part.entity = &jet;
        const float fuel = jet.jetDynamics ? static_cast<float>(jet.jetDynamics->addedMass) : 0.0f;
        TKJetpPlane plane(nullptr, static_cast<float>(jet.mass), fuel, static_cast<float>(jet.thrust_max_n),
                          Vector3{0.0f, 2000.0f, 0.0f});
        plane.missionPart = &part;
        plane.onGround = 0;
        plane.loadFromEntity();
        plane.orientation.setIdentity();
        plane.velocity = {0.0f, 0.0f, -150.0f};
        plane.bodyVelocity = {0.0f, 0.0f, -150.0f};
        plane.dynamicPressure = 0.5f * 1.225f * 150.0f * 150.0f;
        plane.stickY = c.stickY;
        plane.rudderCommand = c.rudder;
        const float pitchBefore = plane.pitch;
        const float yawBefore = plane.yaw;
        for (int frame = 0; frame < 15; ++frame) {
            plane.rudderCommand = c.rudder;
            plane.simulate();
        }
        quiet.stop();
        if (c.pitchSign != 0.0f) {
            EXPECT_GT((plane.pitch - pitchBefore) * c.pitchSign, 0.1f);
        }
        if (c.yaws) {
            EXPECT_GT(std::fabs(plane.yaw - yawBefore), 0.1f);
        }
        EventBus::instance()->clear();
        Timer::instance().reset();
    }
}

// The set's flights put the player in the air at the mission's height,
// where the engine starts an aircraft at 20 m/s with the throttle full. A
// newcomer who holds the throttle and leaves the stick level must still be
// flying a minute later: the aircraft gathers speed without stalling, its
// nose stays near the horizon and it stays well clear of the hills.
TEST_F(SyntheticDataSetRead, TheAircraftStartedInTheAirFliesAMinuteOnFullThrottleWithTheStickLevel)
{
    std::string out;
    const auto mission =
        read<HXMission>(std::string("..\\..\\DATA\\MISSIONS\\") + vftest::kSyntheticMissionName + ".IFF", &out);
    const MissionPart* start = nullptr;
    for (const auto& part : mission->parts)
        if (part->objectName == vftest::kSyntheticAircraftName) start = part.get();
    ASSERT_NE(start, nullptr);
    const auto world = read<HXWorld>("..\\..\\DATA\\MISSIONS\\" + mission->worldFile + ".IFF", &out);
    auto area = std::make_unique<HXArea>();
    OutputCapture quietArea;
    area->load((world->areaName + ".PAK").c_str());
    quietArea.stop();

    const std::string path = vftest::objfile::objectPath(vftest::kSyntheticAircraftName);
    const TreEntry& e = entry(path);
    vftest::installFixedTimer(1.0f / 30.0f);
    OutputCapture quiet;
    HXEntity jet;
    jet.parse(e.data, e.size, path);
    MissionPart part;
    part.entity = &jet;
    const float fuel = jet.jetDynamics ? static_cast<float>(jet.jetDynamics->addedMass) : 0.0f;
    const Vector3 at = start->position;
    const float ground = area->groundHeight(at.x, at.z);
    ASSERT_GT(at.y - ground, 10.0f) << "an airborne start";
    TKMissionActorsPlayer player;
    player.name = "PLAYER";
    TKJetpPlane plane(area.get(), static_cast<float>(jet.mass), fuel, static_cast<float>(jet.thrust_max_n), at);
    plane.missionPart = &part;
    plane.actor = &player;
    plane.onGround = 0;
    // As the engine starts a plane the mission puts in the air: full
    // throttle, gear up, 20 m/s forward along its heading.
    plane.yaw = static_cast<float>((360 - start->heading % 360) % 360) * 10.0f;
    plane.setThrottle(100);
    plane.toggleGear();
    const float a = plane.yaw * 3.14159265f / 1800.0f;
    plane.bodyVelocity = {0.0f, 0.0f, -20.0f};
    plane.velocity = {-std::sin(a) * 20.0f, 0.0f, -std::cos(a) * 20.0f};

    float lowestClearance = 1e9f, steepestPitch = 0.0f;
    int stalledTicks = 0;
    for (int tick = 0; tick < 60 * 30; ++tick) {
        plane.setThrottle(100);
        plane.simulate();
        lowestClearance = std::min(lowestClearance, plane.position.y - area->groundHeight(plane.position.x, plane.position.z));
        steepestPitch = std::max(steepestPitch, std::fabs(plane.pitch / 10.0f));
        if (plane.stalled) ++stalledTicks;
        ASSERT_EQ(plane.crashed, 0) << "crashed after " << tick / 30.0f << " s";
    }
    quiet.stop();
    std::printf("lowest clearance %.0f m, steepest pitch %.1f deg, stalled %d ticks, speed %.0f m/s\n",
                lowestClearance, steepestPitch, stalledTicks, plane.bodyVelocity.length());
    EXPECT_EQ(stalledTicks, 0);
    EXPECT_GT(lowestClearance, 300.0f);
    EXPECT_LT(steepestPitch, 20.0f) << "the nose stays near the horizon";
    EXPECT_GT(plane.bodyVelocity.length(), 100.0f) << "it has gathered speed";
    plane.actor = nullptr;
    EventBus::instance()->clear();
    Timer::instance().reset();
}

TEST_F(SyntheticDataSetRead, TheObjectViewersListFindsEachOfItsObjectsTheAircraftWithItsWeapons)
{
    std::string out;
    const auto list = read<HXObjViewer>("..\\..\\DATA\\GAMEFLOW\\OBJVIEW.IFF", &out);
    EXPECT_EQ(out.find("not found"), std::string::npos) << out;
    ASSERT_EQ(list->entries.size(), 4u);
    EXPECT_EQ(list->entries[2].fileName, vftest::kSyntheticAircraftName);
    EXPECT_EQ(list->entries[3].fileName, vftest::kSyntheticGroundName);
    for (const ObjViewEntry& e : list->entries) {
        ASSERT_NE(e.entity, nullptr) << e.fileName;
        EXPECT_FALSE(e.entity->vertices.empty()) << e.fileName;
    }
    EXPECT_EQ(list->entries[0].entity->vertices.size(), 24u) << "the cube";
    EXPECT_EQ(list->entries[2].entity->weapons.size(), 2u);
}

// The wingman's jet as the game draws it, lit from above: its faces turned
// from the light get the ambient share only, and must still show violet
// rather than next to black (the right view sees its shaded side).
TEST_F(SyntheticDataSetRead, TheWingmansJetShowsItsColourOnItsShadedSide)
{
    HXPalette palette;
    ASSERT_TRUE(palette.loadGamePalette(*assets));
    const TreEntry& file = entry(vftest::objfile::objectPath(vftest::kSyntheticComputerJetName));
    HXEntity jet;
    OutputCapture quiet;
    jet.parse(file.data, file.size, vftest::kSyntheticComputerJetName);
    quiet.stop();
    vftest::RecordingEmitter gl;
    EntityDrawing drawing;
    drawing.draw({&gl, palette.colors(), true, Vector3(0.0f, 1000.0f, 0.0f)}, jet, 0);
    float darkest = 1.0f;
    size_t vertices = 0;
    for (const vftest::RecordedBatch& batch : gl.batches)
        for (const vftest::RecordedVertex& v : batch.vertices) {
            darkest = std::min(darkest, std::max({v.r, v.g, v.b}));
            ++vertices;
        }
    ASSERT_GT(vertices, 0u);
    EXPECT_GE(darkest, 0.35f) << "its brightest channel on the shaded side";
    // Its hue stays its own (by which a flight's picture finds it): red and
    // blue in equal shares, no green.
    const uint8_t* violet = palette.colors() + vftest::kSyntheticWingmanJetColour * 4;
    EXPECT_EQ(violet[1], 0);
    EXPECT_NEAR(violet[0] / (violet[0] + violet[2] + 0.0), 0.5, 0.025);
}

TEST_F(SyntheticDataSetRead, TheMissionNamesTheWorldWhichNamesTheAreaWithItsObjectsAndMesh)
{
    std::string out;
    const auto mission =
        read<HXMission>(std::string("..\\..\\DATA\\MISSIONS\\") + vftest::kSyntheticMissionName + ".IFF", &out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(mission->worldFile, vftest::kSyntheticWorldName);
    // The player, a wingman, a tank and an enemy.
    EXPECT_EQ(mission->parts.size(), 4u);
    ASSERT_EQ(mission->cast.size(), 4u);
    EXPECT_EQ(mission->cast[2]->name, vftest::kSyntheticWingmanName);
    EXPECT_EQ(mission->cast[3]->name, vftest::kSyntheticEnemyName);
    // The player's team: the player's part and the wingman's.
    ASSERT_EQ(mission->team, (std::vector<int16_t>{0, 1}));
    EXPECT_EQ(mission->parts[1]->castIndex, 2);
    EXPECT_EQ(mission->scenes.size(), 1u);
    // The player's route: a nav point over each of three areas.
    EXPECT_EQ(mission->areas.size(), 3u);
    EXPECT_EQ(mission->spots.size(), 3u);
    EXPECT_EQ(mission->messages.size(), 2u);
    const auto training = read<HXMission>(
        std::string("..\\..\\DATA\\MISSIONS\\") + vftest::kSyntheticTrainingMissionName + ".IFF", &out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(training->worldFile, vftest::kSyntheticWorldName) << "the training menu's mission flies the same world";

    const auto world = read<HXWorld>("..\\..\\DATA\\MISSIONS\\" + mission->worldFile + ".IFF", &out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(world->areaName, vftest::kSyntheticAreaName);
    EXPECT_EQ(world->startCamera, "CHASE");
    ASSERT_EQ(world->cameras.size(), 3u);
    EXPECT_EQ(world->cameras[2].kind, kCameraTarget) << "the target camera key's";
    ASSERT_EQ(world->programs.size(), 1u);
    EXPECT_EQ(world->programs[0].handoffName, "CHASE");

    auto area = std::make_unique<HXArea>();  // too large for the stack
    OutputCapture capture;
    area->load((world->areaName + ".PAK").c_str());
    capture.stop();
    EXPECT_EQ(capture.out(), "");
    ASSERT_EQ(area->objects.size(), 2u);
    EXPECT_STREQ(area->objects[0].name, vftest::kSyntheticGroundName);
    EXPECT_EQ(area->meshes.size(), 1u);
    EXPECT_FALSE(area->clouds.empty());
    ASSERT_NE(area->texture(1), nullptr) << "the texture packs are found";
}

// The area's blocks, as the game reads them, make one ground: each block
// meets its east and north neighbours as its own cells meet each other, at
// every detail level. A block whose heights or pattern start afresh shows
// its edge as a line across every view.
TEST_F(SyntheticDataSetRead, NeighbouringBlocksOfTheAreaMeetAlongTheirSharedEdges)
{
    auto area = std::make_unique<HXArea>();
    OutputCapture quiet;
    area->load((std::string(vftest::kSyntheticAreaName) + ".PAK").c_str());
    quiet.stop();
    for (int level = 0; level < HXArea::kLevelCount; ++level) {
        const int side = area->blocks[level][0].side;
        ASSERT_GE(side, 3) << "level " << level;
        const float spacing = HXArea::kBlockSize / static_cast<float>(side);
        int seams = 0, mismatched = 0;
        for (int block = 0; block < HXArea::kBlockCount; ++block) {
            const TerrainBlock& own = area->blocks[level][block];
            ASSERT_EQ(own.side, side);
            // Every vertex has the set's hills at its own position, whichever
            // block holds it.
            for (int i = 0; i < side * side; ++i) {
                const TerrainVertex& v = own.vertices[i];
                ASSERT_NEAR(v.y, vftest::syntheticGroundHeight(v.x, v.z), 1.0f)
                    << "level " << level << " block " << block << " vertex " << i;
            }
            // The step from a block's edge row or column into its neighbour's
            // first one: as long as a cell's, as gentle as the hills inside,
            // and the checker and the bands of terrain types run on.
            const int column = block % HXArea::kBlocksPerSide, row = block / HXArea::kBlocksPerSide;
            for (const bool east : {true, false}) {
                if ((east ? column : row) == HXArea::kBlocksPerSide - 1) continue;
                const TerrainBlock& next = area->blocks[level][block + (east ? 1 : HXArea::kBlocksPerSide)];
                for (int k = 0; k < side; ++k) {
                    const TerrainVertex& before = east ? own.at(k, side - 2) : own.at(side - 2, k);
                    const TerrainVertex& edge = east ? own.at(k, side - 1) : own.at(side - 1, k);
                    const TerrainVertex& first = east ? next.at(k, 0) : next.at(0, k);
                    ++seams;
                    const float across = east ? first.x - edge.x : first.z - edge.z;
                    const bool meets =
                        std::fabs(across - spacing) < 0.5f && std::fabs(first.y - edge.y) <= spacing / 10.0f &&
                        first.textureA != edge.textureA && (first.type + 3 - edge.type) % 3 == (edge.type + 3 - before.type) % 3;
                    if (!meets) ++mismatched;
                }
            }
        }
        EXPECT_GT(seams, 0);
        EXPECT_EQ(mismatched, 0) << "of " << seams << " steps across block edges at level " << level;
    }
}

TEST_F(SyntheticDataSetRead, IntelligencePilotHudCockpitPlaquesMapAndSmoke)
{
    std::string out;
    const auto intel = read<HXIntel>(vftest::kSyntheticIntelPath, &out);
    EXPECT_EQ(out, "");
    EXPECT_FLOAT_EQ(intel->baseValue, 3.0f);
    EXPECT_TRUE(intel->enabledFlag);

    const auto pilot = read<HXProf>(std::string("..\\..\\DATA\\INTEL\\") + vftest::kSyntheticProfileName + ".IFF", &out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(pilot->radioName, "SYNTH");
    EXPECT_TRUE(pilot->hasAi);
    const auto player = read<HXProf>("..\\..\\DATA\\INTEL\\PLAYER.IFF", &out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(player->radioName, "VANTOR ONE");
    EXPECT_FALSE(player->hasAi) << "the mission gives the player's cast member the aircraft the player flies";

    const auto hud = read<HXHud>(vftest::kSyntheticHudPath, &out);
    EXPECT_EQ(out, "");
    EXPECT_NE(hud->smallSet, nullptr);
    EXPECT_NE(hud->largeSet, nullptr);

    const auto cockpit = read<HXCockpit>(vftest::kSyntheticCockpitPath, &out);
    EXPECT_EQ(out, "");
    EXPECT_NE(cockpit->entity, nullptr);
    EXPECT_EQ(cockpit->plaques.fonts.size(), 2u) << "the plaques file is read after the cockpit";

    const auto map = read<HXNavMap>(vftest::kSyntheticNavMapPath, &out);
    EXPECT_EQ(out, "");
    EXPECT_NE(map->findMap(vftest::kSyntheticWorldName), nullptr);
    EXPECT_NE(map->overlayShape, nullptr);
    EXPECT_NE(map->font, nullptr);

    const auto smoke = read<HXSmokeSet>("..\\..\\DATA\\OBJECTS\\SMOKESET.IFF", &out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(smoke->shapeSets.size(), 2u);
}

TEST_F(SyntheticDataSetRead, EveryMusicFileIsFoundAndTheFlightMusicHasItsTransitions)
{
    HXMusic music(assets);
    OutputCapture capture;
    music.load();
    capture.stop();
    EXPECT_EQ(capture.out(), "");
    EXPECT_EQ(music.combatSets.size(), 1u);
    ASSERT_FALSE(music.sets().empty());
    bool transitions = false;
    for (const auto& s : music.sets())
        if (s->hasTransitions) transitions = s->tuneCount == vftest::kSyntheticFlightTunes;
    EXPECT_TRUE(transitions);
    EXPECT_FALSE(music.gameflowSets.empty());
    EXPECT_FALSE(music.soundfxSets.empty());
    EXPECT_GE(music.amusicSets.size() + music.bankTracks[0].size(), 3u);
}

TEST_F(SyntheticDataSetRead, TheConversationAsksSpokenOffersAChoiceAndAnswersEachWay)
{
    Clock::setManual(true);
    const vftest::ScopedChdir inDataSet(dir.path());  // the engine writes its bindings file here
    GameEngine::setCurrent(std::make_unique<GameEngine>());
    GameEngine::current()->setupInputBindings();
    OutputCapture capture;
    ConvAssetManager::instance()->init();
    FontManager::instance()->loadFonts();
    TKConvPlayer player;
    player.init();
    player.setConvId(vftest::kSyntheticConversation);
    capture.stop();
    for (const char* unexpected : {"Cannot find", "Cannot load", "not a PAK", "has no frames", "Unable"})
        EXPECT_EQ(capture.out().find(unexpected), std::string::npos) << unexpected << "\n" << capture.out();
    // The close-up, the choice and the two answers.
    ASSERT_EQ(player.queue.size(), 4u);
    EXPECT_EQ(player.queue[0]->text.value_or(""), "READY FOR THE MISSION?");
    EXPECT_EQ(player.queue[1]->kind, 3) << "the choice";
    EXPECT_EQ(player.queue[2]->text.value_or(""), "GOOD, WE FLY AT DAWN");
    EXPECT_EQ(player.queue[3]->text.value_or(""), "THEN STAY HOME");
    const TreEntry* voice = assets->getEntryByName("F:HELLO.VOC");
    ASSERT_NE(voice, nullptr) << "the question's voice";
    EXPECT_EQ(player.queue[0]->voice.value_or(""), "hello");
    // The question stays on the screen while its voice plays: long enough
    // for a player to read it, where a second was not. (The clip's rate is
    // stored as a whole number of microseconds a sample: 10989 Hz.)
    EXPECT_NEAR(VocLength::seconds(voice->data, voice->size), vftest::kSyntheticQuestionSeconds, 0.05);
    EXPECT_GE(vftest::kSyntheticQuestionSeconds, 3.0);
}

// The gameflow screen without its fade, which presents frames.
// Saves the display's 320x200 frame in its palette's colours, each pixel
// drawn 3 x 3, as <name>.png when VF_SCREENSHOT_DIR names a folder, for a
// person to look at.
void saveFrame(const std::string& name)
{
    PalettedDisplay* display = PalettedDisplay::instance();
    constexpr int scale = 3;
    vftest::Image image;
    image.width = 320 * scale;
    image.height = 200 * scale;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* colour = display->palette() + display->surface().pixels()[y / scale * 320 + x / scale] * 4;
            image.rgba.insert(image.rgba.end(), {colour[0], colour[1], colour[2], 255});
        }
    vftest::saveScreenshot(image, name);
}

class UnfadedGameFlow : public TKGameFlow {
protected:
    void fadeDisplay() override {}
};

// Opens the data set's campaign as New Game does, on a fresh engine with its
// bindings and a new career; run from inside the data set's folder. `printed`
// gets what the start-up printed.
std::unique_ptr<UnfadedGameFlow> openCampaign(AssetManager* assets, std::string& printed)
{
    GameEngine::setCurrent(std::make_unique<GameEngine>());
    GameEngine::current()->setupInputBindings();
    const std::string gameflow = "..\\..\\DATA\\GAMEFLOW\\";
    assets->gameflowIffPath = gameflow + "GAMEFLOW.IFF";
    assets->optionsIffPath = gameflow + "OPTIONS.IFF";
    GameState::instance()->resetState();
    OutputCapture capture;
    ConvAssetManager::instance()->init();
    FontManager::instance()->loadFonts();
    auto screen = std::make_unique<UnfadedGameFlow>();
    screen->init();
    capture.stop();
    printed = capture.out();
    return screen;
}

// The intro's shots as the game draws them: each writes its line into the
// letterbox's lower bar (the first in the intro's own font, the second in
// the conversation font), in the intro's text colour, which stands out from
// the bar in that shot's palette.
TEST_F(SyntheticDataSetRead, EachShotOfTheIntroWritesItsLineReadablyUnderThePicture)
{
    Clock::setManual(true);
    const vftest::ScopedChdir inDataSet(dir.path());
    GameEngine::setCurrent(std::make_unique<GameEngine>());
    OutputCapture quiet;
    FontManager::instance()->loadFonts();
    TKAnimationPlayer intro;
    intro.init();
    quiet.stop();
    ASSERT_EQ(intro.shots().size(), 2u) << quiet.out();
    PalettedDisplay* display = PalettedDisplay::instance();
    for (const auto& [shot, words] : {std::pair<int, std::string>{0, "VANTORFALL"}, {1, "A SYNTHETIC INTRO"}}) {
        int inkPixels = 0;
        for (char c : words)
            for (int row = 0; row < vftest::letterfont::kGlyphHeight; ++row)
                for (int column = 0; column < vftest::letterfont::kGlyphWidth; ++column)
                    inkPixels += vftest::letterfont::ink(c, column, row) ? 1 : 0;
        intro.shotIndex = shot;
        intro.tickCounter = 1;
        intro.composeFrame();
        const uint8_t* pixels = display->surface().pixels();
        int written = 0, inTextColour = 0;
        for (int y = 152; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const uint8_t p = pixels[y * 320 + x];
                if (p != pixels[199 * 320]) ++written;
                if (p == vftest::kSyntheticIntroTextColour) ++inTextColour;
            }
        EXPECT_EQ(written, inkPixels) << "shot " << shot << ": " << words;
        EXPECT_EQ(inTextColour, inkPixels) << "shot " << shot;
        const uint8_t* colours = display->palette();
        const uint8_t* ink = colours + vftest::kSyntheticIntroTextColour * 4;
        const uint8_t* bar = colours + pixels[199 * 320] * 4;
        EXPECT_GT(std::abs(int{ink[0]} - int{bar[0]}) + std::abs(int{ink[1]} - int{bar[1]}) +
                      std::abs(int{ink[2]} - int{bar[2]}),
                  150)
            << "shot " << shot << ": the words stand out from the bar";
    }
    EventBus::instance()->clear();
}

// The briefing's choice as the player meets it: the drawn cursor, over the
// room's dark picture in the conversation's palette, stands out from it, so
// that the player sees where a click goes.
TEST_F(SyntheticDataSetRead, TheCursorStandsOutOnTheBriefingsPicture)
{
    Clock::setManual(true);
    const vftest::ScopedChdir inDataSet(dir.path());
    // The display holds the game's palette from start-up, then the room's,
    // which the conversation starts from.
    PalettedDisplay* display = PalettedDisplay::instance();
    HXPalette gamePalette;
    gamePalette.loadGamePalette(*assets);
    display->setPalette(gamePalette.colors());
    std::string printed;
    const std::unique_ptr<UnfadedGameFlow> campaign = openCampaign(assets, printed);
    campaign->runFrame();
    OutputCapture quiet;
    MouseCursor* cursor = MouseCursor::instance();
    cursor->display = PalettedDisplay::instance();
    cursor->init();
    ASSERT_TRUE(cursor->shapesLoaded());
    TKConvPlayer player;
    player.init();
    player.cursor = cursor;
    player.setConvId(vftest::kSyntheticConversation);
    // Without a mixer the question's frame ends at once: on to the choice.
    for (int frame = 0; frame < 10 && !(player.currentFrame && player.currentFrame->kind == ConvFrame::kChoice); ++frame)
        player.runFrame();
    quiet.stop();
    ASSERT_NE(player.currentFrame, nullptr);
    ASSERT_EQ(player.currentFrame->kind, ConvFrame::kChoice);

    // Left of the middle (over YES) and right of it (over NO), and between.
    for (const auto& [x, y] : {std::pair{60, 100}, std::pair{160, 60}, std::pair{260, 100}}) {
        cursor->x = x;
        cursor->y = y;
        cursor->visible = false;
        player.runFrame();
        const std::vector<uint8_t> picture(display->surface().pixels(), display->surface().pixels() + 320 * 200);
        cursor->visible = true;
        player.runFrame();
        const uint8_t* shown = display->surface().pixels();
        const uint8_t* colours = display->palette();
        // Each pixel the cursor changed: how far its colour lies from the
        // picture's there.
        int changed = 0, standingOut = 0;
        for (int p = 0; p < 320 * 200; ++p) {
            if (shown[p] == picture[p]) continue;
            ++changed;
            int distance = 0;
            for (int c = 0; c < 3; ++c) distance += std::abs(int{colours[shown[p] * 4 + c]} - int{colours[picture[p] * 4 + c]});
            standingOut += distance >= 150;
        }
        vftest::Image image;
        image.width = 320;
        image.height = 200;
        for (int p = 0; p < 320 * 200; ++p)
            image.rgba.insert(image.rgba.end(), {colours[shown[p] * 4], colours[shown[p] * 4 + 1], colours[shown[p] * 4 + 2], 255});
        vftest::saveScreenshot(image, "briefing_choice_cursor_" + std::to_string(x));
        EXPECT_GT(changed, 20) << x << "," << y << ": the cursor is drawn";
        EXPECT_GT(standingOut, changed / 2) << x << "," << y << ": most of the cursor stands out from the picture";
    }
}

// A pilot killed in a crash ends the career: in place of the results page
// the campaign plays the death animation, whose page says what happened and
// what is left to do, and the campaign screen ends behind it, so that the
// main menu follows.
TEST_F(SyntheticDataSetRead, APilotKilledInACrashSeesTheDeathPageAndTheCareerEnds)
{
    Clock::setManual(true);
    const vftest::ScopedChdir inDataSet(dir.path());
    std::string printed;
    const std::unique_ptr<UnfadedGameFlow> campaign = openCampaign(assets, printed);
    UnfadedGameFlow& screen = *campaign;
    // The display holds the game's palette, as it has since start-up: what
    // the animation does not colour keeps the game's colours.
    PalettedDisplay* display = PalettedDisplay::instance();
    HXPalette gamePalette;
    gamePalette.loadGamePalette(*assets);
    display->setPalette(gamePalette.colors());
    GameState::instance()->playerDead = 1;
    // The results page, queued behind the flight when it was pushed.
    screen.shotQueue.push_back(std::make_unique<EndMissionScene>());
    OutputCapture dying;
    screen.runFrame();
    dying.stop();
    // The death animation, read from the data folder.
    EXPECT_NE(dying.out().find("Animation loaded from " + (dir / "MID_33.IFF").string()), std::string::npos)
        << dying.out();
    EXPECT_EQ(dying.out().find("Failed to load animation"), std::string::npos) << dying.out();
    EXPECT_TRUE(screen.shotQueue.empty()) << "no results page";
    ASSERT_EQ(screen.midgameQueue.size(), 1u);
    screen.runFrame();
    EXPECT_FALSE(screen.isRunning()) << "the campaign ends behind the animation";
    ASSERT_FALSE(GameEngine::current()->activities().empty());
    auto* death = dynamic_cast<TKAnimationPlayer*>(GameEngine::current()->activities().back());
    ASSERT_NE(death, nullptr);

    death->composeFrame();
    const uint8_t* pixels = display->surface().pixels();
    for (const auto& [y, words] : {std::pair<int, std::string>{40, "YOU WERE KILLED IN THE CRASH"},
                                   {70, "YOUR CAREER IS OVER"}}) {
        vftest::RleImage expected = vftest::RleImage::filled(320, 10, vftest::kSyntheticIntroDuskColour);
        vftest::letterfont::writeCentred(expected, 0, 0, 320, 10, words,
                                         static_cast<uint8_t>(vftest::kSyntheticIntroTextColour));
        int differing = 0;
        for (int row = 0; row < 10; ++row)
            for (int column = 0; column < 320; ++column)
                if (pixels[(y + row) * 320 + column] != expected.at(column, row)) ++differing;
        EXPECT_EQ(differing, 0) << words;
    }
    const uint8_t* colours = display->palette();
    const uint8_t* ink = colours + vftest::kSyntheticIntroTextColour * 4;
    const uint8_t* paper = colours + vftest::kSyntheticIntroDuskColour * 4;
    EXPECT_GT(std::abs(int{ink[0]} - int{paper[0]}) + std::abs(int{ink[1]} - int{paper[1]}), 100)
        << "the words stand out from the page";
    // The letterbox's bars above and below the page, black as the intro's.
    for (const int y : {0, 22, 152, 199}) {
        const uint8_t* bar = colours + pixels[y * 320 + 160] * 4;
        EXPECT_EQ((std::array<int, 3>{bar[0], bar[1], bar[2]}), (std::array<int, 3>{0, 0, 0})) << "row " << y;
    }

    // The engine leaves what is on its stack at exit; the test takes it down.
    auto& stack = GameEngine::current()->activities();
    for (IActivity* activity : stack) delete activity;
    stack.clear();
}

TEST_F(SyntheticDataSetRead, TheCampaignOpensInTheBriefingRoomWhoseBriefingAsksBeforeTheFlight)
{
    Clock::setManual(true);
    const vftest::ScopedChdir inDataSet(dir.path());  // the engine writes its bindings file here
    std::string printed;
    const std::unique_ptr<UnfadedGameFlow> campaign = openCampaign(assets, printed);
    UnfadedGameFlow& screen = *campaign;
    GameState* career = GameState::instance();
    for (const char* unexpected : {"not found", "not a PAK", "Unkown opcode"})
        EXPECT_EQ(printed.find(unexpected), std::string::npos) << unexpected << "\n" << printed;

    EXPECT_EQ(career->cash, 800000);
    EXPECT_EQ(career->weaponStock[2], 8);
    ASSERT_NE(screen.spriteZones, nullptr);
    ASSERT_EQ(screen.spriteZones->size(), static_cast<size_t>(vftest::kSyntheticCampaignButtons));
    std::vector<std::string> labels;
    for (const AnimatedSprite* sprite : *screen.spriteZones) labels.push_back(sprite->label ? *sprite->label : "");
    EXPECT_EQ(labels, (std::vector<std::string>{"BRIEFING", "LEDGER", "KILL BOARD", "CATALOGUE", "SAVE", "LOAD"}));

    // The room: the sky, the hills and the buttons, in the scene's colours.
    PalettedDisplay* display = PalettedDisplay::instance();
    display->surface().fill(0);
    screen.currentScene->render();
    const uint8_t* pixels = display->surface().pixels();
    EXPECT_EQ(pixels[20 * 320 + 200], vftest::kSyntheticMenuSkyColour);
    EXPECT_EQ(pixels[180 * 320 + 200], vftest::kSyntheticMenuHillColour);
    // Each button carries its label in the labels' ink.
    for (int row = 0; row < vftest::kSyntheticCampaignButtons; ++row) {
        const int y = vftest::kSyntheticCampaignButtonTop + row * vftest::kSyntheticCampaignButtonStep;
        EXPECT_TRUE(showsLabelledButton(pixels, vftest::kSyntheticCampaignButtonLeft, y, 100, 18, labels[row],
                                        vftest::kSyntheticCampaignButtonColour, vftest::kSyntheticLabelColour))
            << row;
    }
    EXPECT_EQ(display->palette()[vftest::kSyntheticCampaignButtonColour * 4 + 3], 255);

    // The briefing plays the conversation and waits for its answer.
    AnimatedSprite* briefing = (*screen.spriteZones)[0];
    OutputCapture clicking;
    briefing->click();
    clicking.stop();
    EXPECT_TRUE(screen.suspended);
    ASSERT_FALSE(GameEngine::current()->activities().empty());
    auto* conversation = dynamic_cast<TKConvPlayer*>(GameEngine::current()->activities().back());
    ASSERT_NE(conversation, nullptr);
    EXPECT_EQ(conversation->conversationNumber, vftest::kSyntheticConversation);
    // A yes picks the data set's mission and opens the loadout.
    career->missionAccepted = 1;
    OutputCapture answering;
    screen.runFrame();
    answering.stop();
    EXPECT_FALSE(screen.suspended);
    EXPECT_EQ(screen.selectedMissionFile, std::string(vftest::kSyntheticMissionName) + ".IFF");
    EXPECT_EQ(career->nextMission, 1);
    ASSERT_NE(screen.currentScene, nullptr);
    ASSERT_NE(screen.currentScene->optionScreen, nullptr);
    EXPECT_EQ(screen.currentScene->optionScreen->id, 15);

    auto& stack = GameEngine::current()->activities();
    for (IActivity* activity : stack) delete activity;
    stack.clear();
}

// The loadout, ledger and catalogue keep the blank first shape of each
// button's set and place the whole set by that shape's origin: each button
// must show over its own click area, not in the frame's top-left corner.
TEST_F(SyntheticDataSetRead, TheLoadoutLedgerAndCatalogueDrawEachButtonOverItsClickArea)
{
    Clock::setManual(true);
    const vftest::ScopedChdir inDataSet(dir.path());  // the engine writes its bindings file here
    std::string printed;
    const std::unique_ptr<UnfadedGameFlow> campaign = openCampaign(assets, printed);
    UnfadedGameFlow& screen = *campaign;
    GameState* career = GameState::instance();

    PalettedDisplay* display = PalettedDisplay::instance();
    const uint8_t* pixels = display->surface().pixels();
    const uint8_t colour = vftest::kSyntheticCampaignButtonColour;
    // The share of a rectangle's pixels in the button's colour.
    const auto share = [&](int left, int top, int width, int height) {
        int hits = 0;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x) hits += pixels[y * 320 + x] == colour;
        return static_cast<double>(hits) / (width * height);
    };
    const auto expectButtonsOverTheirZones = [&](const char* what, size_t buttons) {
        SCOPED_TRACE(what);
        ASSERT_NE(screen.currentScene, nullptr);
        ASSERT_NE(screen.spriteZones, nullptr);
        ASSERT_EQ(screen.spriteZones->size(), buttons);
        // A set of more than one shape plays them in turn: the button shows
        // from the third frame on, once the animation has stepped.
        OutputCapture quiet;
        for (int frame = 0; frame < 3; ++frame) {
            display->surface().fill(0);
            screen.currentScene->render();
            Clock::advanceMs(200);
        }
        quiet.stop();
        for (const AnimatedSprite* sprite : *screen.spriteZones) {
            SCOPED_TRACE(sprite->label ? *sprite->label : "");
            // Text may be written over a button; the button's own colour still covers most of it.
            EXPECT_GT(share(sprite->x, sprite->y, sprite->width, sprite->height), 0.8)
                << "zone at " << sprite->x << "," << sprite->y;
            EXPECT_EQ(share(0, sprite->y, sprite->x, sprite->height), 0.0) << "nothing left of it";
        }
        EXPECT_EQ(share(0, 0, 150, 25), 0.0) << "nothing in the top-left corner";
    };

    screen.showLedger();
    expectButtonsOverTheirZones("ledger", 1);
    screen.showCatalogue();
    // Its first page: four items, the next page and BACK.
    expectButtonsOverTheirZones("catalogue", 6);

    // The loadout: the briefing's yes opens it, with its exit, its take-off
    // and the career's two missiles; a click on the AIM-9M hangs a pair on
    // the first station, whose picture shows under its two buttons.
    screen.showScene();
    ASSERT_NE(screen.spriteZones, nullptr);
    OutputCapture answering;
    (*screen.spriteZones)[0]->click();
    career->missionAccepted = 1;
    screen.runFrame();
    answering.stop();
    ASSERT_NE(screen.currentScene->optionScreen, nullptr);
    EXPECT_EQ(screen.currentScene->optionScreen->id, 15);
    expectButtonsOverTheirZones("loadout", 4);
    const auto aim9m = std::find_if(screen.spriteZones->begin(), screen.spriteZones->end(),
                                    [](const AnimatedSprite* sprite) { return sprite->id == 30; });
    ASSERT_NE(aim9m, screen.spriteZones->end());
    (*aim9m)->click();
    EXPECT_EQ(career->loadout[1], 30);
    EXPECT_EQ(career->loadout[30], 2);
    expectButtonsOverTheirZones("loadout with a pair on station 1", 6);
    // Then the AIM-9J: its pair goes on station 2, and both stations show
    // what they carry (the second picture once hid under the ledger's sheet).
    const auto aim9j = std::find_if(screen.spriteZones->begin(), screen.spriteZones->end(),
                                    [](const AnimatedSprite* sprite) { return sprite->id == 29; });
    ASSERT_NE(aim9j, screen.spriteZones->end());
    (*aim9j)->click();
    EXPECT_EQ(career->loadout[2], 29);
    expectButtonsOverTheirZones("loadout with pairs on stations 1 and 2", 8);
    for (const auto& [row, label] : {std::pair<int, const char*>{2, "AIM9M ON 1"}, {3, "AIM9J ON 2"}}) {
        const int y = vftest::kSyntheticCampaignButtonTop + row * vftest::kSyntheticCampaignButtonStep;
        EXPECT_TRUE(showsLabelledButton(pixels, vftest::kSyntheticCampaignButtonLeft, y, 100, 18, label, colour,
                                        vftest::kSyntheticLabelColour))
            << label;
    }

    auto& stack = GameEngine::current()->activities();
    for (IActivity* activity : stack) delete activity;
    stack.clear();
}

TEST_F(SyntheticDataSetRead, TheResultPageAndTheMissionMapFindTheirPicturesAndPalettes)
{
    GameState::instance()->pilotTallies[0][0] = 12;
    OutputCapture capture;
    FontManager::instance()->loadFonts();
    auto* result = new EndMissionScene();
    result->init();
    MapShot map;
    map.init();
    capture.stop();
    EXPECT_EQ(capture.out().find("not a PAK"), std::string::npos) << capture.out();

    ASSERT_EQ(result->layers.size(), 2u);
    ASSERT_NE(result->tallyShapes, nullptr);
    EXPECT_EQ(result->tallyShapes->count(), 7u);
    ASSERT_NE(result->pagePalette, nullptr);
    ASSERT_NE(result->secondPalette, nullptr);
    EXPECT_EQ((*result->secondPalette)[vftest::kSyntheticTallyPageColour * 4 + 3], 255);
    // Both pages drawn: the backdrop with its box, then the marks of 12 air kills.
    GameEngine::instance()->addActivity(result);
    PalettedDisplay* display = PalettedDisplay::instance();
    const uint8_t* pixels = display->surface().pixels();
    result->runFrame();
    EXPECT_EQ(pixels[5 * 320 + 5], vftest::kSyntheticResultColour);
    EXPECT_EQ(pixels[90 * 320 + 150], vftest::kSyntheticResultBlinkColour);
    result->page = 1;
    result->runFrame();
    EXPECT_EQ(pixels[5 * 320 + 5], vftest::kSyntheticTallyPageColour);
    EXPECT_EQ(pixels[76 * 320 + 111], vftest::kSyntheticTallyPageColour + 4) << "a ten-mark";
    EXPECT_EQ(pixels[76 * 320 + 127], vftest::kSyntheticTallyPageColour + 2) << "a one-mark";
    EXPECT_EQ(display->palette()[vftest::kSyntheticResultColour * 4 + 3], 0) << "only the second page's palette";

    // The map: its seven pieces in land and sea, under the map's palette.
    EXPECT_EQ(map.layers.size(), 7u);
    ASSERT_NE(map.pagePalette, nullptr);
    const uint8_t* picture = map.mapPicture->pixels();
    EXPECT_EQ(picture[5 * 960 + 5], vftest::kSyntheticMapLandColour);       // piece 134
    EXPECT_EQ(picture[10 * 960 + 200], vftest::kSyntheticMapSeaColour);     // piece 133
    EXPECT_EQ(picture[300 * 960 + 100], vftest::kSyntheticMapLandColour);   // piece 132
    EXPECT_EQ(picture[400 * 960 + 600], vftest::kSyntheticMapSeaColour);    // piece 131

    auto& stack = GameEngine::instance()->activities();
    stack.erase(std::remove(stack.begin(), stack.end(), result), stack.end());
    delete result;
}

// The ledger writes its money lines five or six rows apart: its font must
// leave a row of paper between two lines and draw every character of them.
TEST_F(SyntheticDataSetRead, TheLedgersLinesStandApartAndWriteEveryCharacter)
{
    Clock::setManual(true);
    const vftest::ScopedChdir inDataSet(dir.path());
    std::string printed;
    const std::unique_ptr<UnfadedGameFlow> campaign = openCampaign(assets, printed);
    UnfadedGameFlow& screen = *campaign;
    screen.showLedger();
    ASSERT_NE(screen.currentScene, nullptr);
    PalettedDisplay* display = PalettedDisplay::instance();
    display->surface().fill(0);
    screen.currentScene->render();
    saveFrame("ledger_money_page");

    const auto* ledger = dynamic_cast<const LedgerScene*>(screen.currentScene.get());
    ASSERT_NE(ledger, nullptr);
    const uint8_t* pixels = display->surface().pixels();
    // Ink of the ledger's font between the sheet's sides, in rows [top, bottom).
    const auto ink = [&](int top, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = LedgerScene::kLabelX; x <= LedgerScene::kAmountRight; ++x)
                count += pixels[y * 320 + x] == vftest::kSyntheticLabelColour;
        return count;
    };
    const std::array<int64_t, 6> amounts = ledger->moneyAmounts();
    constexpr int height = vftest::letterfont::kTinyGlyphHeight;
    for (size_t i = 0; i < LedgerScene::kMoneyRows.size(); ++i) {
        const LedgerScene::MoneyRow& row = LedgerScene::kMoneyRows[i];
        SCOPED_TRACE(row.label);
        // Every character of the label and its amount (the '-' of F-16 too),
        // within the line's own rows, and paper on the row under it.
        EXPECT_EQ(ink(row.y - height, row.y), vftest::letterfont::tinyInkCount(row.label) +
                                                  vftest::letterfont::tinyInkCount(formatAmount(amounts[i], 4)));
        EXPECT_EQ(ink(row.y, row.y + 1), 0);
    }
    EXPECT_EQ(LedgerScene::kMoneyRows[1].y - LedgerScene::kMoneyRows[0].y, height + 1) << "the closest two lines";

    auto& stack = GameEngine::current()->activities();
    for (IActivity* activity : stack) delete activity;
    stack.clear();
}

// The registration writes each name on its field's line: the typed letters
// stand inside the field's light box, a row of it under them and above
// them, never on the board's dark edge.
TEST_F(SyntheticDataSetRead, TheRegistrationWritesEachNameInsideItsField)
{
    Clock::setManual(true);
    const vftest::ScopedChdir inDataSet(dir.path());
    GameEngine::setCurrent(std::make_unique<GameEngine>());
    GameEngine::current()->setupInputBindings();
    OutputCapture quiet;
    FontManager::instance()->loadFonts();
    GameState* career = GameState::instance();
    career->firstName = "Annabel";
    career->lastName = "Leeward";
    career->callSign = "Maverick";
    TKRegister screen;
    screen.init();
    screen.start();
    screen.runFrame();
    quiet.stop();
    saveFrame("registration");

    PalettedDisplay* display = PalettedDisplay::instance();
    const uint8_t* pixels = display->surface().pixels();
    const ShapeFont* font = FontManager::instance()->getFont(SceneArt::kSmallFontPath);
    ASSERT_NE(font, nullptr);
    const std::string names[TKRegister::kFieldCount] = {career->firstName, career->lastName, career->callSign};
    for (int n = 0; n < TKRegister::kFieldCount; ++n) {
        const TKRegister::FieldPlace& place = TKRegister::kFieldPlaces[n];
        SCOPED_TRACE(names[n]);
        const int width = display->surface().textWidth(font, names[n].c_str());
        int ink = 0, offField = 0;
        for (int x = place.textX; x < place.textX + width; ++x) {
            for (int y = place.textY - vftest::letterfont::kSmallGlyphHeight; y < place.textY; ++y)
                ink += pixels[y * 320 + x] == vftest::kSyntheticRegisterInkColour;
            // The rows just above and just below the letters.
            for (const int y : {place.textY - vftest::letterfont::kSmallGlyphHeight - 1, place.textY}) {
                const uint8_t p = pixels[y * 320 + x];
                offField += p != vftest::kSyntheticRegisterFieldColour && p != vftest::kSyntheticRegisterCallFieldColour;
            }
        }
        EXPECT_GE(ink, vftest::letterfont::smallInkCount(names[n]));
        EXPECT_EQ(offField, 0) << "pixels of the rows round the letters not in a field's colour";
    }
}

// The catalogue as a person uses it, through the game's own catalogue
// screen: its item buttons, its sums in its cash font, the count of what was
// ordered in its digits with a button that takes a unit back, the page
// turn, and BACK, which puts the order into the stock.
TEST_F(SyntheticDataSetRead, TheCatalogueOrdersCountsTurnsItsPagesAndDelivers)
{
    Clock::setManual(true);
    const vftest::ScopedChdir inDataSet(dir.path());
    std::string printed;
    const std::unique_ptr<UnfadedGameFlow> campaign = openCampaign(assets, printed);
    UnfadedGameFlow& screen = *campaign;
    GameState* career = GameState::instance();
    const uint16_t aim9jStock = career->weaponStock[2];
    OutputCapture quiet;
    screen.showCatalogue();
    quiet.stop();
    EXPECT_EQ(quiet.out().find("not found"), std::string::npos) << quiet.out();
    ASSERT_NE(screen.spriteZones, nullptr);
    PalettedDisplay* display = PalettedDisplay::instance();
    const uint8_t* pixels = display->surface().pixels();
    // A button's set of two shapes shows its button from the third frame on,
    // once its animation has stepped.
    const auto draw = [&](const std::string& name) {
        for (int frame = 0; frame < 3; ++frame) {
            display->surface().fill(0);
            screen.currentScene->render();
            Clock::advanceMs(200);
        }
        saveFrame(name);
    };
    const auto zone = [&](uint8_t id) -> AnimatedSprite* {
        for (AnimatedSprite* sprite : *screen.spriteZones)
            if (sprite->id == id) return sprite;
        return nullptr;
    };
    const auto labels = [&] {
        std::vector<std::string> words;
        for (const AnimatedSprite* sprite : *screen.spriteZones) words.push_back(sprite->label ? *sprite->label : "");
        return words;
    };
    EXPECT_EQ(labels(), (std::vector<std::string>{"BACK TO THE ROOM", "AIM-9J", "AIM-9M", "AIM-120", "LAU-3 ROCKETS",
                                                  "NEXT PAGE"}));
    // A sum's figures in the cash font: every pixel of its eight digits in
    // the labels' ink, on the rows that end at its line.
    const auto showsSum = [&](int64_t amount, int y) {
        char text[16];
        std::snprintf(text, sizeof text, "%08lld", static_cast<long long>(amount));
        int ink = 0;
        for (int row = y - vftest::letterfont::kSmallGlyphHeight; row < y; ++row)
            for (int x = 257; x < 310; ++x) ink += pixels[row * 320 + x] == vftest::kSyntheticLabelColour;
        return ink == vftest::letterfont::smallInkCount(text);
    };
    // A count in the catalogue's digits, its units at (x, y).
    const auto showsDigit = [&](char digit, int x, int y) {
        for (int row = 0; row < vftest::letterfont::kGlyphHeight; ++row)
            for (int column = 0; column < vftest::letterfont::kGlyphWidth; ++column)
                if ((pixels[(y + row) * 320 + x + column] == vftest::kSyntheticLabelColour) !=
                    vftest::letterfont::ink(digit, column, row))
                    return false;
        return true;
    };

    draw("catalogue_first_page");
    EXPECT_TRUE(showsSum(800000, 33)) << "the cash";
    EXPECT_TRUE(showsDigit('0', 35, 192) == false) << "no count before an order";

    // Two AIM-9J ordered: the count, the order's total and what is left,
    // and the button that takes one back.
    ASSERT_NE(zone(73), nullptr);
    zone(73)->click();
    zone(73)->click();
    draw("catalogue_two_ordered");
    EXPECT_TRUE(showsDigit('2', 35, 192));
    EXPECT_TRUE(showsSum(800000, 33));
    EXPECT_TRUE(showsSum(60000, 40)) << "the order";
    EXPECT_TRUE(showsSum(740000, 47)) << "what is left";
    AnimatedSprite* less = zone(89);
    ASSERT_NE(less, nullptr) << "the take-back button shows with the count";
    EXPECT_GT(less->x, 35) << "after the count";
    less->click();
    draw("catalogue_one_ordered");
    EXPECT_TRUE(showsDigit('1', 35, 192));

    // The next page turns the sheet, then shows its own items; the count
    // stays. The turn goes by the frame timer, stepped with the clock.
    Timer::instance() = std::make_unique<DesktopTimer>();
    ASSERT_NE(zone(CatalogueSprite::NextPage), nullptr);
    zone(CatalogueSprite::NextPage)->click();
    int turnFrames = 0;
    for (int frame = 0; frame < 40 && static_cast<CatalogueScene*>(screen.currentScene.get())->turning; ++frame) {
        Clock::advanceMs(50);
        Timer::instance()->tick();
        display->surface().fill(0);
        screen.currentScene->render();
        saveFrame("catalogue_turning_" + std::to_string(frame));
        turnFrames += pixels[100 * 320 + 160] == vftest::kSyntheticDialogPanelColour ||
                      pixels[100 * 320 + 80] == vftest::kSyntheticDialogPanelColour;
    }
    EXPECT_GT(turnFrames, 0) << "the fold crossed the sheet";
    draw("catalogue_second_page");
    EXPECT_EQ(labels(), (std::vector<std::string>{"BACK TO THE ROOM", "AGM-65D", "GBU-15", "MK-20", "MK-82",
                                                  "PREVIOUS PAGE", "NEXT PAGE", "LESS AIM-9J"}));
    EXPECT_TRUE(showsDigit('1', 35, 192));

    // BACK: the order goes into the stock.
    zone(40)->click();
    EXPECT_EQ(career->weaponStock[2], aim9jStock + 1);
    EXPECT_EQ(career->weaponsCost, 30000);

    Timer::instance().reset();
    auto& stack = GameEngine::current()->activities();
    for (IActivity* activity : stack) delete activity;
    stack.clear();
}

TEST(SyntheticDataSetTool, WritesTheSetAndSaysWhatInOneLine)
{
    vftest::TempDir dir;
    const vftest::ProcessResult result =
        vftest::runProcess(vftest::programPath("vf_make_dataset"), {(dir / "assets").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
    EXPECT_EQ(result.out.back(), '\n');
    EXPECT_NE(result.out.find("BIGTRE.TRE ("), std::string::npos) << result.out;
    for (const char* name : {"BIGTRE.TRE", "LILTRE.TRE", "VOCLIST.TRE", "MID_1.IFF", "MID_33.IFF", "SYNAREA.PAK"})
        EXPECT_TRUE(std::filesystem::exists(dir / "assets" / name)) << name;
}

} // namespace
