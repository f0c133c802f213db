#pragma once
#include "engine/Loader.h"

#include <cstdint>
#include <memory>

class HXScreen;

// The loading job of both builds, run once on the loader's thread: mounts
// the game data, sets the asset manager's folders and paths, opens the audio
// device and loads the fonts, the conversation assets and the sound index,
// reporting progress 0, 50, 60, 70, 90 and 100.
void loadGameData(Loader* loader);

// The steps of start-up that both game builds share, in the order each
// program calls them. Only the screen (and, in the desktop build, the frame
// timer and the window settings) differ between the builds.
class Startup {
public:
    // Reads "./assets/config.ini" into the settings store; a missing file
    // leaves every reader with its default.
    static void loadSettings();
    // Wires the lower levels to the services above them (GameHooks), stores
    // the screen, creates the engine (and through it the services)
    // and the loader, and arranges for the services to be destroyed at exit
    // in their fixed order.
    static void createServices(std::unique_ptr<HXScreen> screen);
    // Shows the screen's power-on effect frame by frame until it is done.
    static void playPowerOnEffect(HXScreen* screen);
    // The steps of the loading job that both builds run, on the loader's
    // thread: everything up to progress 90. Each build's job then finishes
    // with its own steps and progress 100.
    static void loadSharedData(Loader* loader);
    // Runs the loading job on the loader's thread while the main thread
    // draws the loading screen; then shows the job's notices, if any.
    static void loadData(const Loader::Job& job);
    // Shows the loader's notices (the files the game could not use) for
    // kNoticeMilliseconds, or until a key or a mouse button is pressed or a
    // request to quit comes (which is left for the engine). Nothing when
    // there are none.
    static void showNotices(Loader& loader, HXScreen& screen);
    // Initialises the engine and pushes the main menu, then the intro on top.
    static void startGame();
    // The main loop, until the activity stack is empty.
    static void run();

    // The data folder set before loading.
    static constexpr const char* kAssetFolder = "./assets";
    static constexpr const char* kSettingsFile = "./assets/config.ini";
    static constexpr uint64_t kNoticeMilliseconds = 8000;
};
