#pragma once
#include "support/PrivateXServer.h"
#include "support/XTestInput.h"

#include <SDL.h>

#include <memory>
#include <string>

class GameEngine;
class HXScreen;
class IActivity;

namespace vftest {

// A real engine on a window of an X server of its own (640x400 unless asked
// otherwise), with the keyboard focus, the mouse in absolute mode and SDL's
// dummy audio: input sent through XTest reaches the engine's input pump as a
// player's would. The game's services are made as start-up makes them.
class EngineWindow {
public:
    explicit EngineWindow(int width = 640, int height = 400);
    // Closes the window and SDL's video on this server before the server
    // ends: later tests of the same program open theirs on the shared display.
    ~EngineWindow();
    EngineWindow(const EngineWindow&) = delete;
    EngineWindow& operator=(const EngineWindow&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // One pass of the engine's loop over `activity`: the input pump, its
    // frame, the present, the cursor's button edges cleared.
    void frame(IActivity& activity);
    // Waits until SDL holds `count` events of that type (X delivers them later).
    void waitFor(Uint32 type, int count = 1);
    // A key held over one frame and let go over the next.
    void press(IActivity& activity, unsigned long keysym);
    // A key pressed and let go before one frame, as a quick tap falls
    // between two frames of a slow render.
    void tap(IActivity& activity, unsigned long keysym);
    // Moves the pointer onto a point of the 320x200 frame (the middle of
    // the window pixels that show it), a frame a step; false when the cursor
    // did not get there.
    bool pointAt(IActivity& activity, int x, int y);
    // Points, then presses and releases the first button, a frame each.
    bool clickAt(IActivity& activity, int x, int y);
    // Points, then presses and lets go the first button before one frame,
    // and runs one more (screens that act on the release see it there).
    bool quickClickAt(IActivity& activity, int x, int y);

    PrivateXServer server;
    HXScreen* screen = nullptr;
    GameEngine* engine = nullptr;
    std::unique_ptr<XTestInput> input;

private:
    std::string error_;
};

} // namespace vftest
