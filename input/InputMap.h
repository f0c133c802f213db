#pragma once
#include "input/InputBinding.h"

#include <SDL2/SDL.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class InputDevices;

// The state of one input action in the current frame.
struct InputActionState {
    bool held = false;
    bool heldLastFrame = false;
    // A key or button of it went up and down again since the last frame:
    // a new press even though the action was held then.
    bool pressedAgain = false;
    float value = 0.0f;
    std::vector<InputBinding> bindings;  // in the order they were added
};

// Game code asks for actions (integer ids) rather than keys or buttons. The
// map holds every action with its bindings, evaluates them once per frame from
// the raw device state, switches SDL text input for text entry, and reads and
// writes the key-bindings file.
class InputMap {
public:
    using TextSlot = std::function<void(const char* text)>;
    using EditingSlot = std::function<void(const char* text, int start, int length)>;
    using KeySlot = std::function<void(int keycode)>;

    static InputMap* instance();

    InputMap(const InputMap&) = delete;
    InputMap& operator=(const InputMap&) = delete;

    void init();
    void update();

    void ensureAction(int id);
    void addBinding(int id, const InputBinding& binding);
    // Registers the action and adds the binding unless the action has it
    // already: for screens that bind their keys each time they open, so
    // that opening one again does not pile up copies of the same binding.
    void bindOnce(int id, const InputBinding& binding);
    bool evaluateBinding(const InputBinding& binding, float& value) const;

    float actionValue(int id) const;
    bool isHeld(int id) const;
    bool isPressed(int id) const;
    void mousePosition(int& x, int& y) const;

    void setTextInput(int mode);
    void setTextInputRect(SDL_Rect* rect);
    void stopTextInput();
    int textMode() const { return textMode_; }

    bool loadBindings(const std::string& path);
    bool saveBindings(const std::string& path) const;

    const std::unordered_map<int, InputActionState>& actions() const { return actions_; }

    // Filled by the text editor; any owner of a text field may replace them.
    TextSlot textCallback;
    EditingSlot editingCallback;
    KeySlot keyCallback;

    // The only actions evaluated while text mode is on: primary button, mouse
    // position, leave, next field, confirm.
    static bool inTextModeSet(int id);

private:
    InputMap() = default;
    ~InputMap() = default;

    void installForwarders();
    // Whether the binding's key or button went up and down again in the last poll.
    bool pressedAgain(const InputBinding& binding) const;

    std::unordered_map<int, InputActionState> actions_;
    float deadZone_ = 0.1f;
    int textMode_ = 0;
    InputDevices* devices_ = nullptr;
};
