#include "support/EngineWindow.h"

#include "display/HXScreen.h"
#include "engine/GameEngine.h"
#include "engine/IActivity.h"
#include "engine/MouseCursor.h"
#include "game/Startup.h"
#include "input/InputDevices.h"
#include "support/GlWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace vftest {

namespace {

// A screen with room for the window and its frame.
std::string screenFor(int width, int height)
{
    return std::to_string(std::max(width + 100, 640)) + "x" + std::to_string(std::max(height + 100, 480)) + "x24";
}

} // namespace

EngineWindow::EngineWindow(int width, int height) : server(screenFor(width, height))
{
    if (!server.ok()) {
        error_ = server.error();
        return;
    }
    server.use();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // SDL drops a click that comes within a few milliseconds of the window
    // getting the focus; the test clicks sooner than any player could.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    auto owned = std::make_unique<HXScreen>();
    screen = owned.get();
    Startup::createServices(std::move(owned));
    screen->init(width, height, false);
    if (!screen->window()) {
        error_ = "no window";
        return;
    }
    redirectOffScreen(screen->window());
    input = std::make_unique<XTestInput>();
    if (!input->ok()) {
        error_ = "no XTest";
        return;
    }
    engine = GameEngine::current();
    engine->init();
    engine->absoluteMouse = true;
    SDL_RaiseWindow(screen->window());
    SDL_SetWindowInputFocus(screen->window());
    for (int i = 0; i < 400 && SDL_GetKeyboardFocus() != screen->window(); ++i) {
        SDL_PumpEvents();
        SDL_Delay(5);
    }
    if (SDL_GetKeyboardFocus() != screen->window()) error_ = "the window did not get the keyboard focus";
}

EngineWindow::~EngineWindow()
{
    input.reset();
    if (screen && HXScreen::current() == screen) {
        // The screen keeps its GL context for the program's life. Here the
        // context and the window go before the display they were made on:
        // closing a display whose context is still current can leave
        // software GL's render threads waiting on each other for ever.
        SDL_Window* window = screen->window();
        SDL_GLContext context = screen->glContext();
        InputDevices::instance()->setScreen(nullptr);
        HXScreen::setCurrent(nullptr);
        if (context) {
            SDL_GL_MakeCurrent(window, nullptr);
            SDL_GL_DeleteContext(context);
        }
        if (window) SDL_DestroyWindow(window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void EngineWindow::frame(IActivity& activity)
{
    engine->pumpEvents();
    activity.focus();
    activity.runFrame();
    screen->present();
    MouseCursor::instance()->clearFrameButtons();
}

void EngineWindow::waitFor(Uint32 type, int count)
{
    SDL_Event events[32];
    for (int i = 0; i < 400; ++i) {
        SDL_PumpEvents();
        if (SDL_PeepEvents(events, 32, SDL_PEEKEVENT, type, type) >= count) return;
        SDL_Delay(5);
    }
    ADD_FAILURE() << "no event of type 0x" << std::hex << type << " arrived";
}

void EngineWindow::press(IActivity& activity, unsigned long keysym)
{
    input->key(keysym, true);
    waitFor(SDL_KEYDOWN);
    frame(activity);
    input->key(keysym, false);
    waitFor(SDL_KEYUP);
    frame(activity);
}

void EngineWindow::tap(IActivity& activity, unsigned long keysym)
{
    input->key(keysym, true);
    input->key(keysym, false);
    waitFor(SDL_KEYUP);
    frame(activity);
}

bool EngineWindow::pointAt(IActivity& activity, int x, int y)
{
    int wx = 0, wy = 0, w = 0, h = 0;
    SDL_GetWindowPosition(screen->window(), &wx, &wy);
    SDL_GetWindowSize(screen->window(), &w, &h);
    // Two moves: the cursor follows motion, and the last one lands on the point.
    for (int nudge : {1, 0}) {
        input->moveTo(wx + (2 * x + 1) * w / 640 + nudge, wy + (2 * y + 1) * h / 400);
        waitFor(SDL_MOUSEMOTION);
        frame(activity);
    }
    return MouseCursor::instance()->x == x && MouseCursor::instance()->y == y;
}

bool EngineWindow::clickAt(IActivity& activity, int x, int y)
{
    if (!pointAt(activity, x, y)) return false;
    input->button(1, true);
    waitFor(SDL_MOUSEBUTTONDOWN);
    frame(activity);
    input->button(1, false);
    waitFor(SDL_MOUSEBUTTONUP);
    frame(activity);
    return true;
}

bool EngineWindow::quickClickAt(IActivity& activity, int x, int y)
{
    if (!pointAt(activity, x, y)) return false;
    input->button(1, true);
    input->button(1, false);
    waitFor(SDL_MOUSEBUTTONUP);
    frame(activity);
    frame(activity);
    return true;
}

} // namespace vftest
