// Ten minutes of a flight in which computer pilots fight, four a side, the
// player among them firing his gun now and then: the activity's own frames
// at 30 a second on the stepped clock. Through all of it the heap stays
// where the first minutes left it, and every list the flight keeps (each
// plane's weapons in flight, each actor's, the explosions, the radio
// messages, the bus queue) stays within its bounds.
#include <gtest/gtest.h>

#include "engine/EventBus.h"
#include "flight/LoadedHardpoint.h"
#include "flight/TKPlane.h"
#include "input/Keyboard.h"
#include "mission/TKMission.h"
#include "mission/TKMissionActors.h"
#include "platform/Clock.h"
#include "sortie/TKVantor.h"
#include "support/FightMission.h"
#include "support/KeptBindings.h"
#include "support/MissionFixture.h"
#include "support/MissionWriter.h"
#include "support/OutputCapture.h"
#include "support/SdlEventPush.h"
#include "support/SyntheticGameFiles.h"

#include <SDL.h>
#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VF_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VF_ADDRESS_SANITIZER 1
#endif
#if VF_ADDRESS_SANITIZER
#include <sanitizer/allocator_interface.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace TKVantorSoak_test {

using namespace vftest;

namespace {

constexpr int kFramesPerMinute = 30 * 60;
constexpr int kMinutes = 10;
constexpr int kFire = SDL_BUTTON_LEFT;
constexpr int kStickBack = SDL_BUTTON_MIDDLE;
constexpr int kStickForward = SDL_BUTTON_RIGHT;

// Bytes the program holds on the heap now. Under AddressSanitizer the C
// library's allocator is not the one in use (its statistics read 0): the
// sanitizer's allocator counts instead.
size_t heapInUse()
{
#if VF_ADDRESS_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// The player with three armed wingmen, and four armed enemies 10 km ahead
// and higher, all of them fighters (goal 4) that wander when nothing is
// near. Every computer pilot flies the synthetic set's armed jet.
std::vector<MountedMission::File> furballFiles()
{
    std::vector<std::string> cast{"PLAYER"};
    std::vector<MissionPartRecord> parts;
    MissionPartRecord player;
    player.objectName = kSyntheticAircraftName;
    player.altitude = 6000;
    player.parameters[2] = 1;
    parts.push_back(player);
    std::vector<MountedMission::File> files;
    MissionScriptPairs bringIn;
    for (int i = 0; i < 7; ++i) {
        const bool friendly = i < 3;
        const std::string name = (friendly ? "FRIEND" : "FOE") + std::to_string(i);
        MissionPartRecord part;
        part.castWord = static_cast<uint16_t>(cast.size());
        part.objectName = kSyntheticEnemyJetName;
        part.x = friendly ? 400 * (i + 1) : 1000 * (i - 5);
        part.y = friendly ? -300 : 10000;
        part.altitude = static_cast<int16_t>(friendly ? 6100 : 6500 + 100 * i);
        part.heading = friendly ? 0 : 180;
        part.parameters[2] = friendly ? 1 : 255;
        bringIn.push_back({144, static_cast<uint8_t>(cast.size())});
        cast.push_back(name);
        parts.push_back(part);
        files.push_back({"..\\..\\DATA\\INTEL\\" + name + ".IFF", profile(name, {4, 2, 3}, kPlain)});
    }
    parts[0].programs = {0, 255, 255, 255};
    files.push_back({std::string("..\\..\\DATA\\MISSIONS\\") + kSyntheticMissionName + ".IFF",
                     MissionWriter()
                         .version(5)
                         .info("A FURBALL")
                         .world(kSyntheticWorldName)
                         .cast(cast)
                         .programs({bringIn})
                         .parts(parts)
                         .build()});
    for (auto& file : syntheticFlightFiles()) {
        bool replaced = false;
        for (const auto& own : files) replaced = replaced || own.first == file.first;
        if (!replaced) files.push_back(file);
    }
    return files;
}

// The largest size each list reached within one minute.
struct Holdings {
    size_t planeWeapons = 0;  // a computer-flown plane's weapons in flight
    size_t actorWeapons = 0;  // an actor's own (ground sites') weapons in flight
    size_t playerWeapons = 0;
    size_t explosions = 0;
    size_t radioMessages = 0;
    size_t busQueue = 0;
};

} // namespace

TEST(TKVantorSoak, TenMinutesOfAFightKeepTheHeapFlatAndEveryListBounded)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    Clock::setManual(true);
    MountedMission mounted(furballFiles(), std::vector<MountedMission::File>{
                                               {std::string(kSyntheticAreaName) + ".PAK", syntheticArea()}});
    SteppedFrameTimer& timer = installSteppedTimer();
    timer.nextDelta = 1.0f / 30.0f;
    Keyboard keyboard;
    auto flight = std::make_unique<TKVantor>();
    {
        OutputCapture quiet;
        flight->init();
        flight->setMission(std::string(kSyntheticMissionName) + ".IFF");
    }
    ASSERT_NE(flight->mission, nullptr);
    ASSERT_NE(flight->playerPlane, nullptr);
    const auto computerFlown = [&] {
        return std::count_if(flight->mission->actors.begin(), flight->mission->actors.end(),
                             [](const TKMissionActors* a) { return a->ai && a->plane; });
    };
    ASSERT_EQ(computerFlown(), 7) << "three wingmen and four enemies";
    flight->keyboard = &keyboard;
    clearInput(keyboard);
    keyboard.bindMouseButton(2022, kFire);
    keyboard.bindMouseButton(2018, kStickBack);
    keyboard.bindMouseButton(2019, kStickForward);

    TKPlane& own = *flight->playerPlane;
    TKMission& mission = *flight->mission;
    size_t planeShots = 0;
    std::vector<Holdings> minutes;
    std::vector<size_t> heap;
    const auto started = std::chrono::steady_clock::now();
    OutputCapture quiet;  // the computer pilots' logs go to a file, not the heap
    int held = 0;  // the stick button held
    for (int minute = 0; minute < kMinutes; ++minute) {
        Holdings most;
        for (int i = 0; i < kFramesPerMinute; ++i) {
            const int frame = minute * kFramesPerMinute + i;
            // The player holds his height over the hills at about 150 m/s
            // and holds the trigger for one second in every ten.
            const float speed = own.velocity.length();
            own.setThrottle(speed < 150.0f ? 100 : 0);
            // The stick comes back when he sinks below the climb he wants,
            // forward when he rises above it.
            const float climb = std::clamp((6000.0f - own.position.y) * 0.1f, -30.0f, 30.0f);
            const int stick = own.velocity.y < climb - 3.0f ? kStickBack : own.velocity.y > climb + 3.0f ? kStickForward : 0;
            if (stick != held) {
                if (held) pushMouseButton(held, false);
                if (stick) pushMouseButton(stick, true);
                held = stick;
            }
            if (frame % 300 == 0) pushMouseButton(kFire, true);
            if (frame % 300 == 30) pushMouseButton(kFire, false);
            keyboard.update();
            Clock::advanceMs(1000.0 / 30.0);
            timer.tick();
            flight->runFrame();
            for (const TKMissionActors* actor : mission.actors) {
                most.actorWeapons = std::max(most.actorWeapons, actor->weaponsInFlight.size());
                if (actor->plane && actor->plane != &own) {
                    most.planeWeapons = std::max(most.planeWeapons, actor->plane->weaponsInFlight.size());
                    planeShots += actor->plane->weaponsInFlight.empty() ? 0 : 1;
                }
            }
            most.playerWeapons = std::max(most.playerWeapons, own.weaponsInFlight.size());
            most.explosions = std::max(most.explosions, mission.explosions.size());
            most.radioMessages = std::max(most.radioMessages, mission.radioMessages.size());
            most.busQueue = std::max(most.busQueue, EventBus::instance()->pendingCount());
        }
        minutes.push_back(most);
        heap.push_back(heapInUse());
    }
    quiet.stop();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("soak: %d frames in %.1f s\n", kMinutes * kFramesPerMinute, seconds);

    EXPECT_EQ(mission.updateCount, kMinutes * kFramesPerMinute) << "every frame ran the mission";
    EXPECT_GT(planeShots, 0u) << "the computer pilots fought";
    EXPECT_LT(flight->playerPlane->hardpoints[0]->rounds, 500) << "the player fired";

    std::string seen;
    for (size_t m = 0; m < minutes.size(); ++m) {
        const Holdings& h = minutes[m];
        seen += "minute " + std::to_string(m) + ": plane " + std::to_string(h.planeWeapons) + " actor " +
                std::to_string(h.actorWeapons) + " player " + std::to_string(h.playerWeapons) + " explosions " +
                std::to_string(h.explosions) + " radio " + std::to_string(h.radioMessages) + " bus " +
                std::to_string(h.busQueue) + " heap " + std::to_string(heap[m]) + "\n";
    }
    for (const Holdings& h : minutes) {
        // Ten rounds a second that live a few seconds each, and a pair of
        // missiles: far below a hundred at any time.
        EXPECT_LT(h.planeWeapons, 100u) << seen;
        EXPECT_LT(h.actorWeapons, 100u) << seen;
        EXPECT_LT(h.playerWeapons, 100u) << seen;
        EXPECT_LE(h.explosions, TKMission::kMaxExplosions) << seen;
        EXPECT_LE(h.radioMessages, TKMission::kMaxRadioMessages) << seen;
        // A frame's messages are delivered by the next frame's dispatch.
        EXPECT_LT(h.busQueue, 1000u) << seen;
    }
    // From the end of the second minute on (the fight's first passes and
    // whatever lives for the whole flight are in by then) the heap keeps
    // level: a list that grew without end would add megabytes over the
    // eight minutes that follow.
    // The measure itself works in this build: a flight holds megabytes.
    ASSERT_GT(heap[0], 1024u * 1024u) << seen;
    const size_t settled = heap[1];
    const size_t highest = *std::max_element(heap.begin() + 1, heap.end());
    EXPECT_LT(highest - settled, 512u * 1024u) << seen;
    EXPECT_LT(static_cast<long long>(heap.back()) - static_cast<long long>(settled), 256 * 1024) << seen;
    RecordProperty("soak_seconds", std::to_string(seconds));
    for (const TKMissionActors* a : mission.actors)
        if (a->plane)
            seen += a->name + (a->destroyed ? " destroyed" : " flying") + " air kills " + std::to_string(a->airKills) +
                    " height " + std::to_string(static_cast<int>(a->plane->position.y - a->plane->groundHeight)) + "\n";
    std::fputs(seen.c_str(), stdout);

    flight.reset();
    EXPECT_EQ(EventBus::instance()->subscriberCount(), 0u) << "the flight left nothing on the bus";
    Clock::setManual(false);
}

}  // namespace TKVantorSoak_test
