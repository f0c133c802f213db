#include "display/HXScreen.h"
#include "display/PalettedDisplay.h"
#include "platform/Clock.h"
#include "data/Config.h"
#include "engine/GameEngine.h"
#include "game/Startup.h"
#include "render/SceneRenderer.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>

// The desktop window is resizable: after a real resize (the X server's, seen
// by SDL as a size-changed event), the 2D frame is laid out in the new
// drawable and the 3D view takes its size and aspect.
TEST(WindowResize, TheFrameAndTheViewFollowTheDrawablesNewSize)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    vftest::TempDir dir;
    vftest::ScopedChdir inDir(dir.path());
    Clock::setManual(true);

    auto owned = std::make_unique<HXScreen>();
    HXScreen* screen = owned.get();
    Startup::createServices(std::move(owned));
    screen->init(400, 300, false);
    ASSERT_NE(screen->window(), nullptr);
    // As the desktop start-up does: the engine sizes its frame and view from these.
    Config::instance()->setInt("Window", "width", 400);
    Config::instance()->setInt("Window", "height", 300);
    GameEngine* engine = GameEngine::current();
    {
        vftest::OutputCapture quiet;
        engine->init();
    }
    PalettedDisplay* display = PalettedDisplay::instance();
    SceneRenderer* renderer = SceneRenderer::instance();
    ASSERT_EQ(display->outputWidth(), 400);
    ASSERT_EQ(renderer->viewWidth(), 400);

    SDL_SetWindowSize(screen->window(), 640, 360);
    int width = 0;
    int height = 0;
    for (int i = 0; i < 2000 && display->outputWidth() != 640; ++i) {
        engine->pumpEvents();
        SDL_Delay(1);
    }
    SDL_GL_GetDrawableSize(screen->window(), &width, &height);
    ASSERT_EQ(width, 640) << "the X server did not resize the window";
    EXPECT_EQ(display->outputWidth(), 640);
    EXPECT_EQ(display->outputHeight(), 360);
    EXPECT_EQ(renderer->viewWidth(), 640);
    EXPECT_EQ(renderer->viewHeight(), 360);
}
