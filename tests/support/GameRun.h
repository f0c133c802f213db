#pragma once
#include "support/ProcessRunner.h"
#include "support/XWindowControl.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace vftest {

// Running one of our game programs whole, as a child process on an X server
// of the test's own, in a working folder of the test's own.

// Copies the font the loading screen draws with (Debian package
// fonts-unifont) into a game's working folder, under the name the engine
// looks for. False when the font is not installed.
bool installLoadingScreenFont(const std::filesystem::path& workingDir);

// Options for a game run in `workingDir` on the X server `display`: dummy
// audio, software GL, and time enough for a slow start on a busy machine.
ProcessOptions gameRunOptions(const std::filesystem::path& workingDir, const std::string& display);

// Called once with the game's window, when the run has seen what it waits for.
using GameWindowLook = std::function<void(XWindowControl&, unsigned long window)>;

// Whether the window's picture shows what a run waits for before it looks.
using GamePictureReady = std::function<bool(const Image&)>;

// Runs `program` with `options` (on the X server `display`) until the engine
// runs (it has written the built-in bindings file and mapped its window) and,
// given `ready`, until the window shows a picture for which `ready` is true
// (or a generous bound has passed: the test's own checks then report what the
// window showed); calls `look` with its window, then closes the window once,
// the way a window manager does (see CloseRequest). A program that has not
// ended 10 s later is killed, and the result's `err` says so.
ProcessResult runGameAndClose(const std::string& program, ProcessOptions options, const std::string& display,
                              const GameWindowLook& look = {}, const GamePictureReady& ready = {});

// Keeps `image` (when it has one) as `name`.png in the build's artefacts
// folder `folder`, for a person to look at after a whole-program test.
void keepArtefact(const Image& image, const std::string& folder, const std::string& name);

// Whether the picture shows the synthetic data set's main menu: a part of it
// in the board's colour, faded in all the way. Holds whatever size and
// place the engine gave the frame inside the window.
bool showsSyntheticMenu(const Image& window);
// Whether the picture shows the synthetic intro's first shot (its sky in row
// 40 of the frame): the one time Escape is safe, since on the menu it ends
// the game.
bool showsSyntheticIntro(const Image& window);
// Whether a window pixel has the colour of the synthetic menu's board.
bool hasSyntheticBoardColour(const Image::Pixel& pixel);

// Runs `program` in `options.workingDir` with its standard output written,
// a line at a time, to `said` (a file the test reads while the game runs,
// to wait for what the game says); the result's `out` holds it all at the end.
ProcessResult runGameSaying(const std::filesystem::path& program, const ProcessOptions& options,
                            const std::filesystem::path& said);

// The whole of a file as it is now; empty when it cannot be read.
std::string readWholeFile(const std::filesystem::path& path);

// How many times `what` occurs in `text`, overlapping ones included.
size_t countOf(const std::string& text, const std::string& what);

// When a key held down for a running program may be let go: once the game
// has drawn its window twice since the key went down (the second time after
// a frame that read the keys while the key was down, however slowly a loaded
// machine draws). The game reads held keys from the key state once a frame,
// so a key let go before that counts as one quick tap, not as held. Frames are counted by the X
// server's damage reports on the window, which come with every frame drawn
// even while the picture stands still (a paused flight); where the server
// has no damage reports, by new pictures, and after 600 ms whatever they do.
class HeldKeyWatch {
public:
    HeldKeyWatch();
    ~HeldKeyWatch();
    HeldKeyWatch(const HeldKeyWatch&) = delete;
    HeldKeyWatch& operator=(const HeldKeyWatch&) = delete;

    // The key went down while the window showed `picture`.
    void pressed(Image picture);
    // Whether the key, down for `heldFor`, may be let go; watches `window`
    // again while it may not.
    bool mayLetGo(const XWindowControl& x, unsigned long window, std::chrono::steady_clock::duration heldFor);

private:
    void watch(const XWindowControl& x, unsigned long window);
    void stopWatching();

    Image picture_;
    int newPictures_ = 0;
    // The damage reports' own connection to the game's server, the window
    // they watch and the reports' handle (0 while none).
    void* display_ = nullptr;
    unsigned long window_ = 0;
    unsigned long damage_ = 0;
    int damageEvent_ = 0;
    bool damageMissing_ = false;
    int frames_ = 0;
};

// The air and ground kills the program last credited to the player ("Kill
// credited to PLAYER: A air, G ground, ..."); -1 each when it said none.
struct CreditedKills {
    int air = -1;
    int ground = -1;
};
CreditedKills lastCreditedKills(const std::string& said);

} // namespace vftest
