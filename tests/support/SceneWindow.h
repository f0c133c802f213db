#pragma once
#include "support/GameFlowWriter.h"
#include "support/GlWindow.h"

#include <cstdint>
#include <functional>
#include <string>

class PalettedDisplay;

namespace vftest {

// A gameflow file of one mission holding one scene without sprites: what a
// special scene (loadout, catalogue) is opened from.
GameFlowSpec singleSceneFlow(uint8_t mission, uint8_t sceneId);

// A 640x480 GL window with the process-wide display set up in it (without
// the game palette file, with the ambilight off), for GL tests of the 2D
// screens: show() draws one frame into the cleared 320x200 surface, presents
// it through the display and reads the window back.
class SceneWindow {
public:
    SceneWindow();

    bool ok() const { return window.ok(); }
    const std::string& error() const { return window.error(); }
    // The frame that `draw` puts on a surface filled with colour 0, as the
    // window shows it; saved as a screenshot under `name`.
    Image show(const std::function<void()>& draw, const std::string& name);

    GlWindow window;
    PalettedDisplay* display = nullptr;
};

} // namespace vftest
