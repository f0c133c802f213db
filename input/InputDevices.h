#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

class HXScreen;

// One opened joystick or game controller and its last known state.
struct InputDevice {
    SDL_Joystick* joystick = nullptr;          // for a controller, the joystick under it
    SDL_GameController* controller = nullptr;  // null for a plain joystick
    int instanceId = -1;
    std::vector<uint8_t> buttons;  // 1 while down
    std::vector<float> axes;       // after the dead zone, -1 to 1
    bool isController = false;
};

// The process-wide pump of SDL's event queue and the raw state of every input
// device: keyboard, mouse, open joysticks and game controllers, the window's
// quit request and the text-entry callbacks. It knows nothing of actions.
class InputDevices {
public:
    using TextCallback = std::function<void(const char* text)>;
    using EditingCallback = std::function<void(const char* text, int start, int length)>;
    using KeyCallback = std::function<void(int keycode, uint16_t modifiers)>;
    using EventListener = std::function<void(const SDL_Event& event)>;

    // A game controller's slots, in SDL's game-controller numbering.
    static constexpr int kControllerButtons = 21;
    static constexpr int kControllerAxes = 6;

    static InputDevices* instance();

    InputDevices(const InputDevices&) = delete;
    InputDevices& operator=(const InputDevices&) = delete;

    void init();
    void pollEvents();
    void enumerateJoysticks();
    void closeAll();

    bool keyHeld(int scancode) const;
    bool mouseButton(int button) const;
    // Whether the key or button went down in the last poll, repeats not
    // counted. At a low frame rate a quick tap goes down and up again
    // between two polls and is never held when the state is read: this is
    // how it is still seen.
    bool keyWentDown(int scancode) const;
    bool mouseButtonWentDown(int button) const;
    // Whether it went up and then down again in the last poll: a new press
    // of something that was already held at the poll before.
    bool keyPressedAgain(int scancode) const;
    bool mouseButtonPressedAgain(int button) const;
    void mousePosition(int& x, int& y) const;
    void mouseMotion(int& dx, int& dy) const;
    // Whether the pointer moved over the window in the last poll. Its first
    // motion after coming back into the window has no distance (the window
    // did not see it outside), only the place it came in at.
    bool pointerMoved() const { return pointerMoved_; }

    int deviceCount() const { return static_cast<int>(devices_.size()); }
    bool padButton(int n, int button) const;
    float padAxis(int n, int axis) const;

    void startTextInput(SDL_Rect* rect);
    void stopTextInput();
    bool textInputOn() const { return textInputOn_; }

    void setTextCallback(TextCallback callback) { textCallback_ = std::move(callback); }
    void setEditingCallback(EditingCallback callback) { editingCallback_ = std::move(callback); }
    void setKeyCallback(KeyCallback callback) { keyCallback_ = std::move(callback); }
    // Shown every polled event before it is handled (the VR build's
    // diagnostics window takes its mouse and keys this way).
    void setEventListener(EventListener listener) { eventListener_ = std::move(listener); }

    bool quitRequested() const { return quitRequested_; }

    // The key codes of the last poll's key-down events (repeats included), in
    // the order they came, at most kFrameKeys of them. The poll empties SDL's
    // queue, so a screen that reads keys itself rather than through actions
    // or a text editor takes them from here.
    const std::vector<int32_t>& framePressedKeys() const { return framePressedKeys_; }
    static constexpr size_t kFrameKeys = 64;
    // How many polls have run: tells a reader of framePressedKeys whether
    // it has already taken this poll's keys.
    uint64_t pollCount() const { return pollCount_; }

    // Where a resize re-establishes the viewport; taken from the screen's
    // holder by whoever creates the screen.
    void setScreen(HXScreen* screen) { screen_ = screen; }
    HXScreen* screen() const { return screen_; }

    // The shared axis rule: 0 inside the dead zone, then rising from 0 at its
    // edge to 1 at full deflection, keeping the sign.
    static float applyDeadZone(float value, float deadZone);

    float deadZone() const { return deadZone_; }
    const std::vector<InputDevice>& devices() const { return devices_; }

private:
    InputDevices() = default;
    ~InputDevices();

    void handleEvent(const SDL_Event& event);
    void handleWindowEvent(const SDL_WindowEvent& event);
    void handleDeviceEvent(const SDL_Event& event);
    void handleTextEvent(const SDL_Event& event);
    static bool holds(const std::vector<int>& scancodes, int scancode);
    // Adds the scancode to the list unless it is there (or the list is full).
    static void noteKey(std::vector<int>& scancodes, int scancode);
    void noteKeyDown(int scancode);
    const InputDevice* controllerAt(int n) const;

    HXScreen* screen_ = nullptr;
    bool quitRequested_ = false;
    std::vector<int32_t> framePressedKeys_;
    // Scancodes of the last poll: those that went down, those that went up,
    // and those that went down after going up; at most kFrameKeys each.
    std::vector<int> frameDownScancodes_;
    std::vector<int> frameUpScancodes_;
    std::vector<int> frameAgainScancodes_;
    uint32_t frameDownButtons_ = 0;
    uint32_t frameUpButtons_ = 0;
    uint32_t frameAgainButtons_ = 0;
    uint64_t pollCount_ = 0;
    const uint8_t* keyState_ = nullptr;
    int keyStateLength_ = 0;
    uint32_t mouseButtons_ = 0;
    int mouseX_ = 0;
    int mouseY_ = 0;
    int motionX_ = 0;
    int motionY_ = 0;
    bool pointerMoved_ = false;
    std::vector<InputDevice> devices_;
    std::unordered_map<int, size_t> indexById_;
    float deadZone_ = 0.1f;
    bool textInputOn_ = false;
    TextCallback textCallback_;
    EditingCallback editingCallback_;
    KeyCallback keyCallback_;
    EventListener eventListener_;
};
