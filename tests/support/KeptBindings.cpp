/*
 * Saves the process-wide input bindings to a temporary file when a KeptBindings is made and loads
 * them back when it is destroyed. clearInput loads an empty bindings file, then releases every
 * mouse button through pushed SDL events.
 */
#include "support/KeptBindings.h"

#include "input/InputMap.h"
#include "input/Keyboard.h"
#include "support/SdlEventPush.h"

#include <SDL.h>

namespace vftest {

// dir_ is declared before file_, so the directory exists when its path is built here.
KeptBindings::KeptBindings() : file_((dir_.path() / "kept.cfg").string())
{
    InputMap::instance()->saveBindings(file_);
}

KeptBindings::~KeptBindings()
{
    // Runs before the members are destroyed, so the saved file still exists when it is loaded.
    InputMap::instance()->loadBindings(file_);
}

void releaseMouseButtons(Keyboard& keyboard)
{
    for (int button = SDL_BUTTON_LEFT; button <= SDL_BUTTON_X2; ++button) pushMouseButton(button, false);
    keyboard.update();
}

void clearInput(Keyboard& keyboard)
{
    {
        TempDir bindings;
        // The empty file is loaded while its TempDir is alive; the directory goes when this inner
        // block ends.
        keyboard.loadBindings(bindings.write("none.cfg", std::string()).string());
    }
    releaseMouseButtons(keyboard);
}

} // namespace vftest
