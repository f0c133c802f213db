#include "engine/GameEngine.h"

#include "data/AssetManager.h"
#include "data/FontManager.h"
#include "display/HXScreen.h"
#include "display/PalettedDisplay.h"
#include "data/Config.h"
#include "engine/IActivity.h"
#include "engine/MouseCursor.h"
#include "engine/ServiceHooks.h"
#include "engine/Timer.h"
#include "input/DefaultBindings.h"
#include "input/InputDevices.h"
#include "input/InputMap.h"
#include "input/Keyboard.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

int32_t truncateToInt(double v)
{
    // Far outside the frame either way; the clamp brings it back.
    if (!(v > -1e9)) return -1000000000;
    if (v > 1e9) return 1000000000;
    return static_cast<int32_t>(std::trunc(v));
}

std::unique_ptr<GameEngine>& engineHolder()
{
    static std::unique_ptr<GameEngine> engine;
    return engine;
}

} // namespace

GameEngine* GameEngine::instance()
{
    if (!current()) setCurrent(std::make_unique<GameEngine>());
    return current();
}

GameEngine* GameEngine::current()
{
    return engineHolder().get();
}

void GameEngine::setCurrent(std::unique_ptr<GameEngine> engine)
{
    engineHolder() = std::move(engine);
}

GameEngine::GameEngine()
{
    const ServiceHooks& hooks = ServiceHooks::registered();
    display = PalettedDisplay::instance();
    cursor = MouseCursor::instance();
    assets = AssetManager::instance();
    sounds = ServiceHooks::reach(hooks.sounds);
    conversations = ServiceHooks::reach(hooks.conversations);
    career = ServiceHooks::reach(hooks.career);
    fonts = FontManager::instance();
    renderer = ServiceHooks::reach(hooks.renderer);
    if (!HXScreen::current()) HXScreen::setCurrent(std::make_unique<HXScreen>());
    screen = HXScreen::current();
    display->setScreen(screen);
}

// Activities still on the stack are not deleted here: they may hold services
// that are already gone by then. The program's exit order ends them first
// (endActivities).
GameEngine::~GameEngine() = default;

void GameEngine::endActivities()
{
    while (!stack.empty()) {
        IActivity* top = stack.back();
        stack.pop_back();
        delete top;
    }
}

void GameEngine::init()
{
    Config* config = Config::instance();
    int width = config->getInt("Window", "width", 1200);
    int height = config->getInt("Window", "height", 800);
    // The frame fills the window the screen opened, which need not be the
    // size the settings name: the VR build opens its own size, and a window
    // manager may give another. The settings count only without a window.
    if (SDL_Window* window = screen ? screen->window() : nullptr) {
        int drawableWidth = 0, drawableHeight = 0;
        SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
        if (drawableWidth > 0 && drawableHeight > 0) {
            width = drawableWidth;
            height = drawableHeight;
        }
    }
    display->init(width, height);
    if (const auto& initRenderer = ServiceHooks::registered().initRenderer) initRenderer(renderer, width, height);
    cursor->init();
    setupInputBindings();
}

void GameEngine::setupInputBindings()
{
    keyboard_ = std::make_unique<Keyboard>();
    DefaultBindings::install(*keyboard_, Config::instance()->getString("Input", "bindings_file", "none"));
}

void GameEngine::run()
{
    while (!stack.empty()) {
        if (Timer* timer = Timer::instance().get()) timer->tick();
        pumpEvents();
        IActivity* top = stack.back();
        if (top->running) {
            top->focus();
            top->runFrame();
        } else {
            stack.pop_back();
            delete top;
        }
        if (screen) screen->present();
        cursor->clearFrameButtons();
    }
}

void GameEngine::terminate(const char* format, ...)
{
    log("Terminating: ");
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    log("\n");
    std::fflush(stdout);
    // The services that hold GL objects, the audio device and the window end
    // here, between two frames, with no GL call under way and the engine's
    // own stack unwound to its input pass. Left to the exit handlers they
    // would end from wherever exit happens to be called (Xlib calls it from
    // inside a GL swap when the display goes), after the GL driver's own exit
    // handlers have already stopped some of its threads. This engine is
    // among the services ended: nothing of it is touched afterwards.
    const std::function<void()> beforeExit = ServiceHooks::registered().beforeExit;
    if (beforeExit) beforeExit();
    std::exit(0);
}

void GameEngine::log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

void GameEngine::logError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

void GameEngine::addActivity(IActivity* activity)
{
    if (!activity) return;
    if (!stack.empty()) stack.back()->unfocus();
    activity->start();
    stack.push_back(activity);
}

void GameEngine::stopActivity()
{
    if (stack.empty()) return;
    stack.back()->fadeOutAndStop();
}

IActivity* GameEngine::currentActivity()
{
    return stack.empty() ? nullptr : stack.back();
}

void GameEngine::moveCursor(int32_t& x, int32_t& y, const CursorInput& in)
{
    double carryX = 0, carryY = 0;
    moveCursor(x, y, carryX, carryY, in);
}

void GameEngine::moveCursor(int32_t& x, int32_t& y, double& carryX, double& carryY, const CursorInput& in)
{
    if (in.stickX != 0 || in.stickY != 0) {
        x = truncateToInt(x + in.stickX * 4.0);
        y = truncateToInt(y - in.stickY * 4.0);
        carryX = carryY = 0;
    } else if (in.motionX != 0 || in.motionY != 0 || (in.pointer && in.windowWidth > 0 && in.windowHeight > 0)) {
        const bool sized = in.windowWidth > 0 && in.windowHeight > 0;
        if (in.absolute) {
            // A window that never opened has no size to map from.
            if (sized) {
                x = static_cast<int32_t>(int64_t{in.mouseX} * 320 / in.windowWidth);
                y = static_cast<int32_t>(int64_t{in.mouseY} * 200 / in.windowHeight);
            }
            carryX = carryY = 0;
        } else if (in.pointer && sized) {
            // The cursor goes where the pointer is over the frame's picture
            // (the window's height, and its 4:3 width between the bars): a
            // cursor moved by the motion alone drifts from the pointer with
            // every motion the window does not see (outside it, or while
            // another screen had the input) and starts wherever it was left.
            const DisplayLayout layout = displayLayoutFor(in.windowWidth, in.windowHeight);
            if (layout.imageWidth > 0) {
                x = static_cast<int32_t>(int64_t{in.mouseX - layout.margin} * 320 / layout.imageWidth);
                y = static_cast<int32_t>(int64_t{in.mouseY} * 200 / in.windowHeight);
            }
            carryX = carryY = 0;
        } else {
            // The motion comes in window units: the cursor moves as far
            // across the frame as the pointer across the frame's picture
            // (the window's height, and its 4:3 width between the bars), so
            // that it stays under the pointer at any window size. What a
            // step is short of a whole frame pixel is kept for the next one,
            // or a slow hand on a large window would never move the cursor.
            double dx = in.motionX, dy = in.motionY;
            const int pictureWidth = displayLayoutFor(in.windowWidth, in.windowHeight).imageWidth;
            if (pictureWidth > 0 && in.windowHeight > 0) {
                dx = dx * 320.0 / pictureWidth;
                dy = dy * 200.0 / in.windowHeight;
            }
            const double toX = x + carryX + dx;
            const double toY = y + carryY + dy;
            x = truncateToInt(toX);
            y = truncateToInt(toY);
            carryX = toX - x;
            carryY = toY - y;
        }
    }
    // At an edge the pointer goes on and the cursor waits: nothing beyond
    // the edge is carried.
    if (x <= 0 || x >= 320) {
        if (x < 0 || (x == 0 && carryX < 0) || x > 320 || (x == 320 && carryX > 0)) carryX = 0;
        x = std::clamp(x, int32_t{0}, int32_t{320});
    }
    if (y <= 0 || y >= 200) {
        if (y < 0 || (y == 0 && carryY < 0) || y > 200 || (y == 200 && carryY > 0)) carryY = 0;
        y = std::clamp(y, int32_t{0}, int32_t{200});
    }
}

void GameEngine::updateButtons(bool first, bool second, bool third)
{
    cursor->firstButton = MouseCursor::edge(first, firstWasDown_);
    cursor->secondButton = MouseCursor::edge(second, secondWasDown_);
    cursor->thirdButton = MouseCursor::edge(third, thirdWasDown_);
    firstWasDown_ = first;
    secondWasDown_ = second;
    thirdWasDown_ = third;
}

void GameEngine::pumpEvents()
{
    if (!keyboard_) return;
    keyboard_->update();

    CursorInput in;
    keyboard_->mousePosition(in.mouseX, in.mouseY);
    in.motionX = keyboard_->actionValue(16);
    in.motionY = keyboard_->actionValue(17);
    if (keyboard_->inputMap()->textMode() != 0) {
        // Text entry leaves only its own actions evaluated, the motion ones
        // not among them; the pointer must still move, since the screens
        // that take text have fields and buttons to point at.
        int dx = 0, dy = 0;
        InputDevices::instance()->mouseMotion(dx, dy);
        in.motionX = dx;
        in.motionY = dy;
    }
    in.stickX = keyboard_->actionValue(12);
    in.stickY = keyboard_->actionValue(13);
    in.absolute = absoluteMouse;
    // Motion the mouse itself made puts the cursor under the pointer; other
    // bindings of the motion actions still move it step by step.
    in.pointer = InputDevices::instance()->pointerMoved();
    // The size now, not the one recorded when the window opened: the
    // window can be resized.
    if (screen) screen->currentWindowSize(in.windowWidth, in.windowHeight);
    moveCursor(cursorX, cursorY, cursorCarryX_, cursorCarryY_, in);
    cursor->x = cursorX;
    cursor->y = cursorY;
    cursor->visible = true;

    updateButtons(keyboard_->actionValue(1) > 0.5f || keyboard_->actionValue(14) > 0.5f,
                  keyboard_->actionValue(3) > 0.5f || keyboard_->actionValue(15) > 0.5f,
                  keyboard_->actionValue(2) > 0.5f);

    if (InputDevices::instance()->quitRequested()) terminate("System request.");
}
