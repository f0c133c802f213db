/*
 * Gives GL tests a 640x480 window with the shared paletted display set up in it. show() renders
 * one frame from a caller's drawing and reads back what the window shows.
 */
#include "support/SceneWindow.h"

#include "display/PalettedDisplay.h"
#include "support/OutputCapture.h"

#include <GL/gl.h>

namespace vftest {

GameFlowSpec singleSceneFlow(uint8_t mission, uint8_t sceneId)
{
    GameFlowSpec::Mission record;
    record.id = mission;
    record.scenes.push_back(GameFlowSpec::Scene{sceneId, 0, {}});
    GameFlowSpec spec;
    spec.missions.push_back(record);
    return spec;
}

SceneWindow::SceneWindow() : window(640, 480)
{
    // When the window failed, display stays null; show() dereferences it, so callers check ok()
    // first.
    if (!window.ok()) return;
    display = PalettedDisplay::instance();
    {
        OutputCapture quiet;  // the game palette file is not there
        display->init(640, 480);
    }
    display->ambilightActive = false;
}

Image SceneWindow::show(const std::function<void()>& draw, const std::string& name)
{
    // Clearing the surface first means the frame holds only what draw() puts there.
    display->surface().fill(0);
    draw();
    // The GL buffer is cleared before presenting, so areas the display leaves untouched read back
    // as black.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    display->renderFrame();
    Image image = window.readBack();
    saveScreenshot(image, name);
    return image;
}

} // namespace vftest
