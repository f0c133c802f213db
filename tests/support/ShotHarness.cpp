/*
 * Sets up a test frame in which time only moves when step() is called. SetUp switches the clock to
 * manual, installs a stepped frame timer and a stop-recording engine, binds three actions to mouse
 * buttons and blacks out the palette. press and release push an SDL mouse event and then run the
 * keyboard's update, while click sets the cursor's first-button state directly. The activity
 * handed to push or open is remembered, and TearDown removes it from the engine's stack and
 * deletes it before dropping the timer.
 */
#include "support/ShotHarness.h"

#include "display/PalettedDisplay.h"
#include "platform/Clock.h"
#include "engine/IActivity.h"
#include "engine/MouseCursor.h"
#include "engine/Timer.h"
#include "input/Keyboard.h"
#include "support/MissionFixture.h"
#include "support/SdlEventPush.h"
#include "support/TempDir.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace vftest {

namespace {

// Any action other than 8 and 11, including 20, maps to SDL_BUTTON_X1. SetUp's bindings and the
// events from press and release both go through this mapping, so they agree.
int buttonOf(int32_t action)
{
    switch (action) {
    case 8:
        return SDL_BUTTON_RIGHT;
    case 11:
        return SDL_BUTTON_MIDDLE;
    default:
        return SDL_BUTTON_X1;
    }
}

} // namespace

void ShotHarness::SetUp()
{
    // Only the events subsystem is started. A failed ASSERT returns from SetUp at once.
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    Clock::setManual(true);
    Timer::instance() = std::make_unique<SteppedFrameTimer>();
    GameEngine::setCurrent(std::make_unique<StopRecordingEngine>());
    // The cast holds because the engine installed on the line above is a StopRecordingEngine.
    engine = static_cast<StopRecordingEngine*>(GameEngine::current());
    {
        // The default bindings are saved where the program runs.
        ScopedChdir inside(bindingsDir.path());
        engine->setupInputBindings();
    }
    Keyboard* keyboard = engine->keyboard();
    for (const int32_t action : {8, 11, 20}) {
        keyboard->registerAction(action);
        keyboard->bindMouseButton(action, buttonOf(action));
    }
    display = PalettedDisplay::instance();
    // Four zero bytes for each of 256 entries, the same four-byte stride colour() reads.
    const std::vector<uint8_t> black(256 * 4, 0);
    display->setPalette(black.data());
    cursor = MouseCursor::instance();
    // Clears any leftover state, so no click is seen until click() is called.
    cursor->firstButton = MouseCursor::kNoEdge;
}

void ShotHarness::TearDown()
{
    if (activity) {
        auto& stack = engine->activities();
        // Erase-remove drops every copy of the pointer before it is deleted, so the stack keeps no
        // dangling entry.
        stack.erase(std::remove(stack.begin(), stack.end(), activity), stack.end());
        delete activity;
    }
    Timer::instance().reset();
}

void ShotHarness::push(IActivity* pushed)
{
    activity = pushed;
    engine->addActivity(pushed);
}

void ShotHarness::press(int32_t action)
{
    pushMouseButton(buttonOf(action), true);
    engine->keyboard()->update();
}

void ShotHarness::release(int32_t action)
{
    pushMouseButton(buttonOf(action), false);
    engine->keyboard()->update();
}

void ShotHarness::click()
{
    cursor->firstButton = MouseCursor::kPressed;
}

void ShotHarness::step(double ms, float seconds)
{
    Clock::advanceMs(ms);
    // Valid only between SetUp and TearDown, since SetUp installed a SteppedFrameTimer and
    // TearDown resets it.
    auto* timer = static_cast<SteppedFrameTimer*>(Timer::instance().get());
    timer->nextDelta = seconds;
    timer->tick();
}

uint8_t ShotHarness::pixel(int x, int y) const
{
    // Row-major: for example, (3, 2) reads element 2 * kWidth + 3.
    return display->surface().pixels()[y * PalettedDisplay::kWidth + x];
}

const uint8_t* ShotHarness::colour(int index) const
{
    // Entry 5 starts at byte 20.
    return display->palette() + index * 4;
}

} // namespace vftest
