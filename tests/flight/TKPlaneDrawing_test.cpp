#include <gtest/gtest.h>

#include "engine/EventBus.h"
#include "flight/TKJetpPlane.h"
#include "flight/TKSimulatedObject.h"
#include "formats/HXEntity.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "render/SceneRenderer.h"
#include "render/SmokeTextureSet.h"
#include "support/OutputCapture.h"
#include "support/PlaneRig.h"
#include "support/RecordingEmitter.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace TKPlaneDrawing_test {

using namespace vftest;

// How an aircraft is drawn (model, stores, weapons in flight, the smoke of
// its wreck) and how its tick keeps its weapons in flight and its trail.

namespace {

// An object in flight that counts what its owner does with it.
class CountingObject : public TKSimulatedObject {
public:
    explicit CountingObject(std::vector<std::string>& log, std::string name, int lifeSteps = 1000)
        : log_(log), name_(std::move(name)), life_(lifeSteps)
    {
    }
    ~CountingObject() override { log_.push_back("delete " + name_); }
    void simulate(int rate) override
    {
        log_.push_back("simulate " + name_ + " " + std::to_string(rate));
        if (--life_ <= 0) active = false;
    }
    void render() override { log_.push_back("render " + name_); }

private:
    std::vector<std::string>& log_;
    std::string name_;
    int life_;
};

// The process-wide renderer drawing into a recording emitter.
struct RecordedScene {
    RecordingEmitter recorder;
    SceneRenderer& renderer = *SceneRenderer::instance();

    RecordedScene()
    {
        renderer.setEmitter(&recorder);
        renderer.init(320, 200);
        renderer.camera.setPosition(Vector3());
        recorder.clearRecording();
    }
    ~RecordedScene() { renderer.setEmitter(nullptr); }

    std::vector<const RecordedBatch*> billboards() const
    {
        std::vector<const RecordedBatch*> found;
        for (const RecordedBatch& b : recorder.batches)
            if (b.state.texture2D && b.primitive == Primitive::Quads) found.push_back(&b);
        return found;
    }
};

Vector3 centreOf(const RecordedBatch& b)
{
    Vector3 sum;
    for (const RecordedVertex& v : b.vertices) sum += Vector3{v.x, v.y, v.z};
    return sum * (1.0f / static_cast<float>(b.vertices.size()));
}

// Gives the plane's own smoke set `sets` smoke types of `frames` frames each
// (frames of type s coloured 10 s + f, so a drawn frame tells which it is).
void giveSmokeTypes(TKPlane& plane, size_t sets, size_t frames)
{
    SmokeTextureSet& smoke = *plane.smokeTextures;
    smoke.shapeSetTextures.clear();
    for (size_t s = 0; s < sets; ++s) {
        std::vector<GlTexture*> list;
        for (size_t f = 0; f < frames; ++f) {
            auto t = std::make_unique<GlTexture>();
            t->width = 1;
            t->height = 1;
            t->pixels = {static_cast<uint8_t>(10 * s + f), 0, 0, 255};
            list.push_back(t.get());
            smoke.allTextures.push_back(std::move(t));
        }
        smoke.shapeSetTextures.push_back(std::move(list));
    }
}

// Which smoke type and frame a drawn square showed, from its texture's texels.
int shownTexel(const RecordingEmitter& recorder, const RecordedBatch& b)
{
    for (const auto& t : recorder.textures)
        if (t.name == b.state.boundTexture && !t.rgba.empty()) return t.rgba[0];
    return -1;
}

class PlaneDrawing : public ::testing::Test {
protected:
    void TearDown() override { EventBus::instance()->clear(); }
};

} // namespace

TEST_F(PlaneDrawing, StoresHangInTheirPatternUpToSixAHardpoint)
{
    HXEntity bomb;
    HXEntity missile;
    std::vector<std::unique_ptr<LoadedHardpoint>> stations(4);
    stations[0] = std::make_unique<LoadedHardpoint>();
    stations[0]->kind = 0;  // the gun
    stations[0]->rounds = 500;
    stations[0]->weapon = &bomb;
    stations[1] = std::make_unique<LoadedHardpoint>();
    stations[1]->kind = 2;
    stations[1]->rounds = 8;
    stations[1]->weapon = &bomb;
    stations[1]->offset = {500.0f, -250.0f, 1000.0f};
    stations[3] = std::make_unique<LoadedHardpoint>();
    stations[3]->kind = 4;  // a wing tip
    stations[3]->rounds = 2;
    stations[3]->weapon = &missile;
    stations[3]->offset = {-1500.0f, 0.0f, 250.0f};

    const auto models = TKPlane::storeModels(stations);
    ASSERT_EQ(models.size(), 8u) << "six of eight, then two at the tip, none for the gun";
    // (o.z / 250 + p.z, (o.y - 0.5 i) / 250 + p.y, p.x - o.x / 250), m = 0.5.
    const struct {
        float x, y, z;
    } expected[] = {
        {4.0f, -1.0f - 1.0f, 0.0f - 2.0f},
        {4.0f, -1.002f - 0.5f, 0.5f - 2.0f},
        {4.0f, -1.004f - 0.5f, -0.5f - 2.0f},
        {4.0f - 1.0f, -1.006f - 1.0f, 0.0f - 2.0f},
        {4.0f - 1.0f, -1.008f - 0.5f, 0.5f - 2.0f},
        {4.0f - 1.0f, -1.01f - 0.5f, -0.5f - 2.0f},
        {1.0f, 0.0f, 6.0f},
        {1.0f, -0.002f, 6.0f},
    };
    for (size_t i = 0; i < models.size(); ++i) {
        EXPECT_EQ(models[i].entity, i < 6 ? &bomb : &missile) << i;
        EXPECT_NEAR(models[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(models[i].y, expected[i].y, 1e-5f) << i;
        EXPECT_NEAR(models[i].z, expected[i].z, 1e-5f) << i;
    }

    stations[1]->rounds = -3;
    EXPECT_EQ(TKPlane::storeModels(stations).size(), 2u) << "a negative count shows nothing";
}

// With 8 smoke types the trail keeps 8 + 10 = 18 points, so the walk reaches
// past the stages 0 to 6 that a five-type trail shows. Point c (from 5 on)
// has stage c - 5 up to 5, then 6 when c is even and 5 when odd; the stage
// map 0>0 1>1 2>3 3>2 4>4 5>2 6>4 gives its type, and it fades with
// (18 - c) / 13.
TEST_F(PlaneDrawing, LongTrailsAlternateTheLastTwoStages)
{
    auto plane = std::make_unique<TKJetpPlane>(nullptr, 9000.0f, 0.0f, 0.0f, Vector3{0, 0, -500});
    giveSmokeTypes(*plane, 8, 1);
    for (int i = 0; i < 30; ++i) {
        plane->position = {0, 0, -500.0f - static_cast<float>(i)};
        plane->recordSmokeTrail();
    }
    ASSERT_EQ(plane->smokeTrail.size(), 18u);
    RecordedScene scene;
    plane->ticksPerSecond = 30;
    plane->renderDamageSmoke();
    const auto squares = scene.billboards();
    const struct {
        int type;
        float fade;
    } expected[] = {
        {0, 13 / 13.0f},  // c 5, stage 0
        {1, 12 / 13.0f},  // c 6, stage 1
        {3, 11 / 13.0f},  // c 7, stage 2
        {2, 10 / 13.0f},  // c 8, stage 3
        {4, 9 / 13.0f},   // c 9, stage 4
        {2, 8 / 13.0f},   // c 10, stage 5
        {2, 7 / 13.0f},   // c 11, odd: stage 5
        {4, 6 / 13.0f},   // c 12, even: stage 6
        {2, 5 / 13.0f},   // c 13
        {4, 4 / 13.0f},   // c 14
        {2, 3 / 13.0f},   // c 15
        {4, 2 / 13.0f},   // c 16
        {2, 1 / 13.0f},   // c 17
    };
    ASSERT_EQ(squares.size(), std::size(expected));
    for (size_t k = 0; k < squares.size(); ++k) {
        EXPECT_EQ(shownTexel(scene.recorder, *squares[k]) / 10, expected[k].type) << "c " << k + 5;
        EXPECT_NEAR(squares[k]->vertices[0].a, expected[k].fade, 1e-6f) << "c " << k + 5;
        // Point c is the trail's c-th: laid 29 - c ticks after the first.
        EXPECT_NEAR(centreOf(*squares[k]).z, -500.0f - static_cast<float>(29 - 5 - k), 1e-3f) << "c " << k + 5;
    }
    EXPECT_TRUE(std::none_of(squares.begin(), squares.end(),
                             [&](const RecordedBatch* b) { return shownTexel(scene.recorder, *b) / 10 >= 5; }))
        << "types 5 to 7 have no stage";
}

TEST_F(PlaneDrawing, TheTrailKeepsSmokeTypesPlusTenPoints)
{
    auto plane = std::make_unique<TKJetpPlane>(nullptr, 9000.0f, 0.0f, 0.0f, Vector3{0, 100, 0});
    giveSmokeTypes(*plane, 5, 1);
    EXPECT_EQ(plane->smokeTrailLimit(), 15u);
    for (int i = 0; i < 20; ++i) {
        plane->position = {static_cast<float>(i), 100, 0};
        plane->recordSmokeTrail();
    }
    ASSERT_EQ(plane->smokeTrail.size(), 15u);
    EXPECT_EQ(plane->smokeFrames.size(), 15u);
    EXPECT_EQ(plane->smokeTrail.front().x, 19.0f) << "newest first";
    EXPECT_EQ(plane->smokeTrail.back().x, 5.0f);

    plane->crashed = 1;
    plane->recordSmokeTrail();
    plane->recordSmokeTrail();
    // Each point rises 1 in the tick it is laid and in every later one.
    EXPECT_EQ(plane->smokeTrail[0].y, 101.0f) << "the wreck's smoke rises 1 a tick";
    EXPECT_EQ(plane->smokeTrail[1].y, 102.0f);
    EXPECT_EQ(plane->smokeTrail[14].y, 102.0f);

    giveSmokeTypes(*plane, 0, 0);
    EXPECT_EQ(plane->smokeTrailLimit(), 10u);
}

// Points 5 to 10 use stages 0 to 5, later ones stages 6 and 5 in turn; each
// fades with (n - c) / (n - 5).
TEST_F(PlaneDrawing, DamageSmokeDrawsItsStagesFading)
{
    auto plane = std::make_unique<TKJetpPlane>(nullptr, 9000.0f, 0.0f, 0.0f, Vector3{0, 0, -500});
    giveSmokeTypes(*plane, 5, 1);
    for (int i = 0; i < 15; ++i) {
        plane->position = {0, 0, -500.0f - static_cast<float>(i)};
        plane->recordSmokeTrail();
    }
    RecordedScene scene;
    plane->ticksPerSecond = 30;
    plane->renderDamageSmoke();
    const auto squares = scene.billboards();
    ASSERT_EQ(squares.size(), 10u);
    // Points 5 to 14: stages 0 1 2 3 4 5, then 5 (c 11 odd), 6, 5, 6; through
    // the stage map the types below; fades (15 - c) / 10.
    const int expectedSets[] = {0, 1, 3, 2, 4, 2, 2, 4, 2, 4};
    const float fades[] = {1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f};
    for (size_t k = 0; k < squares.size(); ++k) {
        EXPECT_EQ(shownTexel(scene.recorder, *squares[k]) / 10, expectedSets[k]) << k + 5;
        EXPECT_NEAR(squares[k]->vertices[0].a, fades[k], 1e-6f) << k + 5;
    }
    EXPECT_EQ(plane->renderFrameCount, 1);
}

TEST_F(PlaneDrawing, PuffsChangeFrameAboutTwelveTimesASecond)
{
    // period = max(1, rate / 12); draw k (the k-th count) steps the frame
    // when k is a multiple of the period, before showing it; 3 frames.
    const struct {
        int rate;
        const char* frames;  // shown on draws 1 to 12
    } cases[] = {
        {60, "000011111222"},  // period 5: steps on draws 5 and 10
        {30, "011220011220"},  // period 2: steps on every even draw
        {5, "120120120120"},   // 5 / 12 = 0, at least 1: every draw
        {0, "120120120120"},
    };
    for (const auto& c : cases) {
        auto plane = std::make_unique<TKJetpPlane>(nullptr, 9000.0f, 0.0f, 0.0f, Vector3{0, 0, -500});
        giveSmokeTypes(*plane, 1, 3);
        for (int i = 0; i < 6; ++i) plane->recordSmokeTrail();
        plane->ticksPerSecond = c.rate;
        RecordedScene scene;
        std::string shown;
        for (int draw = 1; draw <= 12; ++draw) {
            scene.recorder.clearRecording();
            plane->renderDamageSmoke();
            const auto squares = scene.billboards();
            ASSERT_EQ(squares.size(), 1u);
            shown += static_cast<char>('0' + shownTexel(scene.recorder, *squares[0]));
        }
        EXPECT_EQ(shown, c.frames) << c.rate;
    }
}

// A smoke type the set lacks is passed over, and the walk still ends: no
// smoke file at all draws nothing.
TEST_F(PlaneDrawing, MissingSmokeTypesAreSkipped)
{
    const struct {
        size_t sets;
        size_t drawn;
    } cases[] = {{0, 0}, {2, 2}, {3, 2}, {4, 4}, {5, 10}};
    for (const auto& c : cases) {
        auto plane = std::make_unique<TKJetpPlane>(nullptr, 9000.0f, 0.0f, 0.0f, Vector3{0, 0, -500});
        giveSmokeTypes(*plane, 5, 1);
        for (int i = 0; i < 15; ++i) plane->recordSmokeTrail();
        giveSmokeTypes(*plane, c.sets, 1);
        RecordedScene scene;
        plane->renderDamageSmoke();
        EXPECT_EQ(scene.billboards().size(), c.drawn) << c.sets;
    }
}

TEST_F(PlaneDrawing, ALivePlaneDrawsItsWeaponsADeadOneItsSmoke)
{
    std::vector<std::string> log;
    PlaneRig rig(AircraftSpec{});
    TKJetpPlane& plane = *rig.plane;
    giveSmokeTypes(plane, 5, 1);
    plane.weaponsInFlight.push_back(std::make_unique<CountingObject>(log, "a"));
    plane.weaponsInFlight.push_back(std::make_unique<CountingObject>(log, "b"));
    for (int i = 0; i < 15; ++i) plane.recordSmokeTrail();

    RecordedScene scene;
    plane.position = {0, 0, -800};
    plane.render();
    EXPECT_EQ(log, (std::vector<std::string>{"render a", "render b"}));
    EXPECT_TRUE(scene.billboards().empty());
    EXPECT_GE(scene.recorder.count("pushModelview"), 1) << "the aircraft itself";

    log.clear();
    scene.recorder.clearRecording();
    rig.part.alive = false;
    plane.render();
    EXPECT_TRUE(log.empty()) << "a dead plane's weapons are not drawn";
    EXPECT_EQ(scene.billboards().size(), 10u);

    scene.recorder.clearRecording();
    plane.missionPart = nullptr;
    plane.render();
    EXPECT_TRUE(scene.recorder.log.empty()) << "no part: nothing";
}

TEST_F(PlaneDrawing, TheAircraftIsDrawnWithItsStores)
{
    PlaneRig rig(AircraftSpec{});
    TKJetpPlane& plane = *rig.plane;
    HXEntity store;
    plane.hardpoints[1] = std::make_unique<LoadedHardpoint>();
    plane.hardpoints[1]->kind = 1;
    plane.hardpoints[1]->rounds = 3;
    plane.hardpoints[1]->weapon = &store;
    RecordedScene scene;
    plane.render();
    EXPECT_EQ(scene.recorder.count("pushModelview"), 1 + 3);
    EXPECT_GE(scene.recorder.find("translate 0 -1 0"), 0) << "the first store, straight below its hardpoint";
}

// The tick steps each object at the plane's rate, then forgets and deletes
// the ones that ended, keeping the order of the others.
TEST_F(PlaneDrawing, TheTickStepsAndPrunesItsWeaponsInFlight)
{
    installFixedTimer(1.0f / 60.0f);
    PlaneRig rig(AircraftSpec{});
    TKJetpPlane& plane = *rig.plane;
    std::unique_ptr<TKMission> mission;
    {
        OutputCapture quiet;
        mission = std::make_unique<TKMission>("NOSUCH.IFF");
    }
    TKMissionActors* actor = mission->adoptActor(std::make_unique<TKMissionActors>());
    actor->mission = mission.get();
    plane.actor = actor;

    std::vector<std::string> log;
    plane.weaponsInFlight.push_back(std::make_unique<CountingObject>(log, "a"));
    plane.weaponsInFlight.push_back(std::make_unique<CountingObject>(log, "b", 1));
    plane.weaponsInFlight.push_back(std::make_unique<CountingObject>(log, "c"));
    actor->incomingMissile = plane.weaponsInFlight[1].get();
    plane.simulate();
    EXPECT_EQ(log, (std::vector<std::string>{"simulate a 60", "simulate b 60", "simulate c 60", "delete b"}));
    ASSERT_EQ(plane.weaponsInFlight.size(), 2u);
    EXPECT_EQ(actor->incomingMissile, nullptr) << "the mission forgot it before it went";
    EXPECT_TRUE(plane.smokeTrail.empty()) << "alive: no trail";

    rig.part.alive = false;
    plane.simulate();
    plane.simulate();
    EXPECT_EQ(plane.smokeTrail.size(), 2u);
    EXPECT_EQ(plane.smokeTrail.front(), plane.position);

    log.clear();
    plane.actor = nullptr;
    mission.reset();
    EventBus::instance()->clear();
    rig.plane.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"delete a", "delete c"})) << "a plane frees what it still has in flight";
}

}  // namespace TKPlaneDrawing_test
