/*
 * Checks that InputDevices, once given an HXScreen, answers a resize or size-change window event
 * by setting the GL viewport to HXScreen::viewportFor of the drawable size. It also checks that
 * such events change nothing while no screen is set, and that other window events are ignored.
 */
#include <gtest/gtest.h>

#include "display/HXScreen.h"
#include "input/InputDevices.h"

#include <SDL2/SDL_opengl.h>

#include <array>

// A window that changes size gets its 4:3 viewport back at the next poll.
namespace {

std::array<GLint, 4> currentViewport()
{
    std::array<GLint, 4> v{};
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
}

void pushSizeChange(SDL_Window* window, Uint8 kind)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    e.window.windowID = SDL_GetWindowID(window);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST(InputDevicesWindow, AResizeSetsTheViewportAgain)
{
    HXScreen screen;
    screen.init(800, 600, false);
    ASSERT_NE(screen.window(), nullptr);
    InputDevices* devices = InputDevices::instance();
    devices->init();
    devices->pollEvents();

    int w = 0, h = 0;
    // The expected viewport is built from the drawable size in pixels, not the window size.
    SDL_GL_GetDrawableSize(screen.window(), &w, &h);
    const HXScreen::Viewport expected = HXScreen::viewportFor(w, h);
    const std::array<GLint, 4> wanted = {expected.x, expected.y, expected.width, expected.height};

    // No screen known: the event changes nothing.
    glViewport(0, 0, 1, 1);
    pushSizeChange(screen.window(), SDL_WINDOWEVENT_SIZE_CHANGED);
    devices->pollEvents();
    EXPECT_EQ(currentViewport(), (std::array<GLint, 4>{0, 0, 1, 1}));

    devices->setScreen(&screen);
    // Once a screen is set, both kinds of size event must reset the viewport.
    for (const Uint8 kind : {SDL_WINDOWEVENT_RESIZED, SDL_WINDOWEVENT_SIZE_CHANGED}) {
        // A 1x1 viewport before each event makes any reset by the poll visible.
        glViewport(0, 0, 1, 1);
        pushSizeChange(screen.window(), kind);
        devices->pollEvents();
        EXPECT_EQ(currentViewport(), wanted) << int(kind);
    }

    // Other window events leave it alone.
    glViewport(0, 0, 1, 1);
    pushSizeChange(screen.window(), SDL_WINDOWEVENT_MOVED);
    devices->pollEvents();
    EXPECT_EQ(currentViewport(), (std::array<GLint, 4>{0, 0, 1, 1}));
}

} // namespace
