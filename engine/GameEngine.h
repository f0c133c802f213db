#pragma once
#include <cstdint>
#include <deque>
#include <memory>

class AssetManager;
class ConvAssetManager;
class FontManager;
class GameState;
class HXScreen;
class IActivity;
class Keyboard;
class MouseCursor;
class PalettedDisplay;
class SceneRenderer;
class SoundBank;

// The engine: the stack of activities (the back is the top) and the main
// loop, which per pass ticks the frame timer, runs the input pass, gives the
// top activity its frame (or deletes it once it has stopped), presents the
// screen and clears the cursor's button edges. One per process.
class GameEngine {
public:
    // What the input pass reads to move the cursor.
    struct CursorInput {
        double stickX = 0;   // action 12
        double stickY = 0;   // action 13
        double motionX = 0;  // action 16
        double motionY = 0;  // action 17
        bool absolute = false;
        // The motion is the mouse's own: the pointer is at mouseX, mouseY,
        // and the cursor is put there rather than moved by the motion.
        bool pointer = false;
        int mouseX = 0;      // window pixels
        int mouseY = 0;
        int windowWidth = 0;  // screen coordinates
        int windowHeight = 0;
    };

    // The process-wide engine, created when absent.
    static GameEngine* instance();
    // The process-wide engine, null while none is stored. Storing one deletes
    // the one held before.
    static GameEngine* current();
    static void setCurrent(std::unique_ptr<GameEngine> engine);

    // Takes the services, creating the absent ones in a fixed order.
    GameEngine();
    virtual ~GameEngine();
    GameEngine(const GameEngine&) = delete;
    GameEngine& operator=(const GameEngine&) = delete;

    virtual void init();
    virtual void run();
    [[noreturn]] virtual void terminate(const char* format, ...);
    virtual void log(const char* format, ...);
    virtual void logError(const char* format, ...);
    virtual void addActivity(IActivity* activity);
    virtual void stopActivity();
    virtual IActivity* currentActivity();
    virtual void pumpEvents();
    // Deletes every activity still on the stack, the top first (an activity
    // may hold what one below it made), for a program that ends with them
    // there: a close request ends it from wherever the player is. Part of
    // the services' exit order (game/), while what they use still exists.
    void endActivities();

    void setupInputBindings();

    // The cursor's next position in the 320x200 frame: the pad stick wins
    // over mouse motion; absolute mode maps the window onto the frame, and
    // relative motion is scaled from the window to the frame. The result is
    // clamped to 0..320 and 0..200, both ends included. `carryX` and
    // `carryY` hold the part of a frame pixel that motion has moved beyond
    // the position; the first form keeps none.
    static void moveCursor(int32_t& x, int32_t& y, const CursorInput& input);
    static void moveCursor(int32_t& x, int32_t& y, double& carryX, double& carryY, const CursorInput& input);
    // Computes the three button edges from this pass's button states and
    // stores them in the cursor.
    void updateButtons(bool first, bool second, bool third);

    Keyboard* keyboard() const { return keyboard_.get(); }
    std::deque<IActivity*>& activities() { return stack; }

    PalettedDisplay* display = nullptr;
    SceneRenderer* renderer = nullptr;
    MouseCursor* cursor = nullptr;
    AssetManager* assets = nullptr;
    SoundBank* sounds = nullptr;
    ConvAssetManager* conversations = nullptr;
    GameState* career = nullptr;
    FontManager* fonts = nullptr;
    HXScreen* screen = nullptr;

    int32_t cursorX = 0;
    int32_t cursorY = 0;
    bool absoluteMouse = false;

private:
    std::deque<IActivity*> stack;
    std::unique_ptr<Keyboard> keyboard_;
    // The buttons' states in the previous input pass: each engine its own.
    bool firstWasDown_ = false;
    bool secondWasDown_ = false;
    bool thirdWasDown_ = false;
    // The cursor's position beyond its whole frame pixels.
    double cursorCarryX_ = 0;
    double cursorCarryY_ = 0;
};
