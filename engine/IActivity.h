#pragma once
#include <cstdint>
#include <string>
#include <vector>

class AssetManager;
class ClickZone;
class FontManager;
class GameEngine;
class HXMixer;
class HXScreen;
class MouseCursor;
class PalettedDisplay;
class SceneRenderer;

// A screen of the game on the engine's stack. Its creator makes it with new,
// calls init, and hands it to GameEngine::addActivity; the engine then runs
// focus and runFrame once per pass while it is on top, and deletes it on the
// pass after it stopped. The base binds the services every screen needs and
// provides click zones, exit keys and the fade-out.
class IActivity {
public:
    IActivity();
    virtual void init() = 0;
    virtual void start();
    virtual void runFrame() = 0;
    virtual ~IActivity();
    virtual void focus();
    virtual void unfocus();
    // Hooks kept for activities that need them; empty here.
    virtual void hookA() {}
    virtual void hookB() {}

    IActivity(const IActivity&) = delete;
    IActivity& operator=(const IActivity&) = delete;

    // Hit-tests the enabled zones in list order against the cursor: the
    // first one under it is pressed by a first-button press and clicked by a
    // release (the release is consumed). Returns the zone under the cursor,
    // or null. A clicked zone's callback runs last: it may change the zone
    // list, and then the returned pointer must not be used.
    ClickZone* updateClickZones();
    void drawClickZones();
    // The leave actions (8, and 18 on a pad) pressed this frame stop the
    // activity.
    void checkExitKeys();
    void setTitle(const std::string& text);
    // Fades the display to black (30 presented steps, 6 ms apart), then
    // clears the running flag.
    void fadeOutAndStop();

    bool isRunning() const { return running; }
    bool isFocused() const { return focused; }

    static constexpr int32_t kIdleReset = 4200;

    bool running = false;
    bool focused = false;
    bool musicStarted = false;
    int32_t idleCounter = 0;
    std::vector<ClickZone*> clickZones;

    HXScreen* screen = nullptr;
    GameEngine* engine = nullptr;
    AssetManager* assets = nullptr;
    FontManager* fonts = nullptr;
    HXMixer* mixer = nullptr;
    PalettedDisplay* display = nullptr;
    MouseCursor* cursor = nullptr;
    SceneRenderer* renderer = nullptr;

    uint8_t palette[256 * 4] = {};
};
