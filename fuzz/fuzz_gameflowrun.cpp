// Arbitrary bytes as a gameflow file, then every mission started and every
// scene sprite's effect list run by the gameflow screen, whose operations
// that would make activities only count here. Effect lists come from the
// data: no nesting, value or order of opcodes may crash or hang the screen.
#include "engine/GameEngine.h"
#include "engine/IActivity.h"
#include "career/GameState.h"
#include "frontend/TKGameFlow.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

// What a queued conversation stands for; a mission-accepted test pushes it.
class StandIn : public IActivity {
public:
    void init() override {}
    void runFrame() override {}
};

class CountingGameFlow : public TKGameFlow {
public:
    size_t calls = 0;
    void showMap(std::vector<GameFlowMapPoint*>* points) override { calls += points ? points->size() : 0; }
    void flyMission() override
    {
        ++calls;
        selectedMissionFile.reset();
        pendingMission = gameState->nextMission;
    }
    void playShot(uint8_t) override { ++calls; }
    void playConversation(uint8_t) override { conversationQueue.push_back(std::make_unique<StandIn>()); }
    void playMidgame(uint8_t) override { ++calls; }

protected:
    void fadeDisplay() override {}
    void fadeAndStop() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        // The interpreter reports every rejected opcode.
        return std::freopen("/dev/null", "w", stdout) != nullptr;
    }();
    (void)quiet;
    if (!GameEngine::current()) GameEngine::setCurrent(std::make_unique<GameEngine>());

    CountingGameFlow screen;
    screen.gameflow.parse(data, size);
    for (const auto& [id, mission] : screen.gameflow.missions) {
        screen.currentMission = id;
        screen.sceneIndex = 0;
        screen.startMission();
        for (size_t s = 0; s < mission->scenes.size() && s < 256; ++s) {
            const GameFlowScene* scene = mission->scenes[s];
            for (const GameFlowSprite* sprite : scene->sprites) {
                screen.currentMission = id;
                screen.sceneIndex = static_cast<uint8_t>(s);
                screen.currentEffects = sprite->effects;
                screen.lastClickedSprite = sprite->id;
                screen.resumeIndex = 0;
                screen.suspended = false;
                screen.runEffects();
            }
        }
    }
    // A suspended list resumes once the conversations have gone.
    screen.conversationQueue.clear();
    if (screen.suspended) screen.runEffects();
    for (IActivity* activity : GameEngine::current()->activities()) delete activity;
    GameEngine::current()->activities().clear();
    return 0;
}
