// The in-flight activity run for real over the synthetic data set: the
// mission loads from the game's folders, the frames update it and draw the
// world, and the end of the mission writes the career and stops the flight.
#include "sortie/TKVantor.h"

#include "data/AssetManager.h"
#include "display/HXScreen.h"
#include "input/Keyboard.h"
#include "display/PalettedDisplay.h"
#include "platform/Clock.h"
#include "engine/EventBus.h"
#include "flight/TKPlane.h"
#include "formats/MissionPart.h"
#include "career/GameState.h"
#include "game/GameHooks.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "render/SceneRenderer.h"
#include "cockpit/TKNavMap.h"
#include "formats/UpperCased.h"
#include "support/GlWindow.h"
#include "support/KeptBindings.h"
#include "support/SdlEventPush.h"
#include "support/MissionFixture.h"
#include "support/OutputCapture.h"
#include "support/StopRecordingEngine.h"
#include "support/SyntheticDataSet.h"
#include "support/SyntheticFlight.h"
#include "support/SyntheticGameFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace TKVantor_gltest {

using namespace vftest;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

class FlightGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.ok()) << window.error();
        Clock::setManual(true);
        GameHooks::install();  // as start-up does: the area finds the renderer's palette
        auto stopper = std::make_unique<StopRecordingEngine>();
        engine = stopper.get();
        GameEngine::setCurrent(std::move(stopper));
        mountSyntheticDataSet(dir / "assets");
        setUpFlightDrawing(kWidth, kHeight);
    }

    GlWindow window{kWidth, kHeight};
    TempDir dir;
    StopRecordingEngine* engine = nullptr;
};

TEST_F(FlightGl, FlightRunsTheMissionDrawsTheWorldAndEndsWithTheCareerWritten)
{
    GameState& career = *GameState::instance();
    career.lastMission = 2;
    career.cash = 100;
    auto flight = std::make_unique<TKVantor>();
    const std::string log = startSyntheticFlight(*flight);
    ASSERT_NE(flight->mission, nullptr);
    ASSERT_TRUE(flight->mission->isPlayable()) << log;
    EXPECT_TRUE(engine->absoluteMouse);

    ASSERT_NE(flight->playerPlane, nullptr);
    const Vector3 start = flight->playerPlane->position;
    for (int frame = 0; frame < 30; ++frame) {
        Timer::instance()->tick();
        flight->runFrame();
    }
    EXPECT_EQ(flight->mission->updateCount, 30);
    EXPECT_EQ(flight->mission->aiAccumulator < TKMission::kAiStep, true);
    EXPECT_EQ(engine->stops, 0);
    const Vector3 travelled = flight->playerPlane->position - start;
    EXPECT_GT(travelled.length(), 20.0f) << "the player's aircraft flies";
    EXPECT_EQ(flight->viewPosition, flight->playerPlane->position);
    EXPECT_EQ(flight->mission->player->part->position, flight->playerPlane->position);

    const Image picture = window.readBack();
    saveScreenshot(picture, "flight_start");
    const Image::Pixel sky = picture.at(kWidth / 2, kHeight / 10);
    const Image::Pixel ground = picture.at(kWidth / 2, kHeight * 9 / 10);
    EXPECT_FALSE(black(sky)) << describe(sky);
    EXPECT_FALSE(black(ground)) << describe(ground);
    EXPECT_NE(describe(sky), describe(ground)) << "the sky above the ground";

    // The mission is won and paid; the next running frame ends the flight.
    flight->mission->registers[0] = 1;
    flight->mission->registers[1] = 4;
    flight->mission->finished = 1;
    Timer::instance()->tick();
    flight->runFrame();
    EXPECT_EQ(engine->stops, 1);
    EXPECT_TRUE(career.missionSuccess[2]);
    EXPECT_EQ(career.cash, 4100);

    flight.reset();
    EXPECT_FALSE(engine->absoluteMouse);
    EXPECT_EQ(EventBus::instance()->subscriberCount(), 0u) << "the mission left nothing on the bus";
}

} // namespace

namespace {

// The mission's computer pilots fly in the running flight: the wingman
// keeps its slot beside the player, the enemy flies in from where it
// started; both move every second of it and neither falls.
TEST_F(FlightGl, TheMissionsComputerPilotsFlyInTheRunningFlight)
{
    OutputCapture quiet;
    auto flight = std::make_unique<TKVantor>();
    startSyntheticFlight(*flight);
    ASSERT_NE(flight->mission, nullptr);
    ASSERT_TRUE(flight->mission->isPlayable());
    TKMissionActors* wingman = nullptr;
    TKMissionActors* enemy = nullptr;
    for (TKMissionActors* actor : flight->mission->actors) {
        if (actor->name == kSyntheticWingmanName) wingman = actor;
        if (actor->name == kSyntheticEnemyName) enemy = actor;
    }
    ASSERT_NE(wingman, nullptr);
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(wingman->plane, nullptr) << "computer-flown";
    ASSERT_NE(enemy->plane, nullptr) << "computer-flown";

    for (int second = 0; second < 6; ++second) {
        const Vector3 wingmanWas = wingman->plane->position;
        const Vector3 enemyWas = enemy->plane->position;
        for (int frame = 0; frame < 30; ++frame) {
            Timer::instance()->tick();
            flight->runFrame();
        }
        // The wingman keeps its slot beside the player, whose aircraft
        // starts at 20 m/s and gathers speed; the enemy flies at its own.
        EXPECT_GT((wingman->plane->position - wingmanWas).length(), 20.0f) << second;
        EXPECT_LT((wingman->plane->position - flight->playerPlane->position).length(), 600.0f) << second;
        EXPECT_GT((enemy->plane->position - enemyWas).length(), 100.0f) << second;
        EXPECT_EQ(wingman->part->position, wingman->plane->position) << "its part follows its plane";
        EXPECT_FALSE(wingman->destroyed);
        EXPECT_FALSE(enemy->destroyed);
    }
    quiet.stop();
    EXPECT_EQ(wingman->active, 1);
    EXPECT_EQ(wingman->order, 170) << "following the player";
    EXPECT_LT((wingman->plane->position - flight->playerPlane->position).length(), 600.0f) << "with the player";
    EXPECT_GT(enemy->plane->position.y - enemy->plane->groundHeight, 300.0f);
}

TEST_F(FlightGl, NavMapOpensOverTheFlightOnItsNavPoint)
{
    auto flight = std::make_unique<TKVantor>();
    startSyntheticFlight(*flight, false);
    ASSERT_NE(flight->mission, nullptr);
    const size_t below = engine->activities().size();
    flight->openNavMap();
    ASSERT_EQ(engine->activities().size(), below + 1);
    auto* map = dynamic_cast<TKNavMap*>(engine->activities().back());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->navPointIndex, &flight->navPointIndex) << "the map moves the flight's own nav point";
    EXPECT_EQ(map->mission, flight->mission.get());
    EXPECT_EQ(map->missionData, flight->mission->missionData.get());
    ASSERT_FALSE(flight->mission->name.empty());
    EXPECT_EQ(map->missionName, upperCased(flight->mission->name));
}

} // namespace

namespace {

// A window of the game's screen without a context of its own: what the
// flight asks the screen about its window's size.
class WindowOnlyScreen : public HXScreen {
public:
    explicit WindowOnlyScreen(int width, int height)
    {
        window_ = SDL_CreateWindow("stick", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        if (window_) SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
    }
    ~WindowOnlyScreen() override
    {
        if (window_) SDL_DestroyWindow(window_);
    }
};

// With mouse flight on, the mouse resting in the middle of the window leaves
// the stick centred, also once the player has made the window wider than it
// opened (a maximised window on a wide screen), and a mouse off the middle
// deflects it by its distance from the middle.
TEST_F(FlightGl, MouseFlightCentresTheStickInTheMiddleOfTheWindowAsItIsNow)
{
    WindowOnlyScreen wide(800, 600);
    ASSERT_NE(wide.window(), nullptr) << SDL_GetError();
    auto flight = std::make_unique<TKVantor>();
    startSyntheticFlight(*flight, false);
    ASSERT_NE(flight->playerPlane, nullptr);
    KeptBindings keptBindings;
    Keyboard keyboard;
    keyboard.bindMousePosition(2050, 0, 1.0f);
    keyboard.bindMousePosition(2051, 1, 1.0f);
    flight->keyboard = &keyboard;
    flight->screen = &wide;
    flight->mouseFlight = true;

    SDL_SetWindowSize(wide.window(), 1600, 600);
    SDL_PumpEvents();
    int width = 0, height = 0;
    SDL_GetWindowSize(wide.window(), &width, &height);
    ASSERT_EQ(width, 1600) << "the window was widened";
    // What the X server said about the pointer so far is read first: the
    // position pushed below is then the last the input saw.
    for (int i = 0; i < 10; ++i) {
        keyboard.update();
        SDL_Delay(10);
    }
    struct Case {
        int x, y;
        int stickX, stickY;
    };
    for (const Case& c : {Case{800, 300, 0, 0}, Case{1000, 300, 200, 0}, Case{700, 450, -100, 150}}) {
        vftest::pushMouseMotion(c.x, c.y, 0, 0);
        keyboard.update();
        flight->checkKeyboard();
        EXPECT_EQ(flight->playerPlane->stickX, c.stickX) << "mouse at " << c.x << ", " << c.y;
        EXPECT_EQ(flight->playerPlane->stickY, c.stickY) << "mouse at " << c.x << ", " << c.y;
    }
    flight->keyboard = nullptr;
    flight->screen = nullptr;
}

} // namespace

}  // namespace TKVantor_gltest
