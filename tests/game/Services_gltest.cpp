/*
 * Checks, in a forked child, that asking the engine to terminate ends the screen, its GL context
 * and its window before the exit handlers run. The child installs the hooks, makes a screen and an
 * engine current, registers the services' exit teardown and opens a 320 by 200 window. It then
 * registers its own reporter and terminates. The parent requires exit code 0 and the reporter's
 * line saying all three are gone.
 */
#include "game/Services.h"

#include "display/HXScreen.h"
#include "engine/GameEngine.h"
#include "game/GameHooks.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Set in the child to the window's SDL id, so the reporter can ask SDL whether that window still
// exists.
Uint32 windowId = 0;

// Registered after the services' own exit, so it runs before it: what it
// sees is what the quit left to the exit handlers.
void reportWhatIsLeftAtExit()
{
    std::fprintf(stderr, "at exit: screen %s, context %s, window %s;", HXScreen::current() ? "kept" : "gone",
                 SDL_GL_GetCurrentContext() ? "current" : "gone",
                 SDL_GetWindowFromID(windowId) ? "kept" : "gone");
}

TEST(ServicesQuit, AQuitEndsTheServicesTheContextAndTheWindowBeforeTheProcessExits)
{
    // Exit code 3 marks a screen that gave no window or context, which fails the test before any
    // report is written.
    EXPECT_EXIT(
        {
            GameHooks::install();
            HXScreen::setCurrent(std::make_unique<HXScreen>());
            GameEngine::setCurrent(std::make_unique<GameEngine>());
            Services::shutdownAtExit();
            HXScreen* screen = HXScreen::current();
            screen->init(320, 200, false);
            if (!screen->window() || !screen->glContext()) std::exit(3);
            windowId = SDL_GetWindowID(screen->window());
            std::atexit(reportWhatIsLeftAtExit);
            std::fflush(stdout);
            GameEngine::current()->terminate("System request.");
        },
        ::testing::ExitedWithCode(0), "at exit: screen gone, context gone, window gone;$");
}

} // namespace
