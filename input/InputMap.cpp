/*
 * Holds the game's action map as one shared instance, which turns raw device state into per-action
 * values once per frame. Bindings are added to actions through ensureAction, addBinding, bindOnce
 * or loadBindings. Each update polls the devices, resets every action, and then evaluates each
 * binding into held, pressedAgain and value. The query methods only read what the last update
 * stored. While text mode is on, update evaluates only the ids that inTextModeSet accepts, and
 * forwarders pass typed text and editing keys to the public slots. init must run first: until then
 * devices_ is null, no binding evaluates, and every action reads as released.
 */
#include "input/InputMap.h"

#include "input/BindingsFile.h"
#include "input/InputDevices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <unordered_set>

namespace {

// The keys a one-line text field edits with; every other key stays with the
// game's own actions.
bool isEditingKey(int keycode)
{
    switch (keycode) {
    case SDLK_BACKSPACE:
    case SDLK_TAB:
    case SDLK_RETURN:
    case SDLK_ESCAPE:
    case SDLK_DELETE:
    case SDLK_HOME:
    case SDLK_PAGEUP:
    case SDLK_END:
    case SDLK_PAGEDOWN:
    case SDLK_RIGHT:
    case SDLK_LEFT:
    case SDLK_DOWN:
    case SDLK_UP:
        return true;
    default:
        return false;
    }
}

} // namespace

// The constructor is private, so this function-local static is the only InputMap; it is built on
// the first call and lives until program exit.
InputMap* InputMap::instance()
{
    static InputMap map;
    return &map;
}

bool InputMap::inTextModeSet(int id)
{
    static const std::unordered_set<int> textModeSet = {1, 4, 5, 8, 10, 11};
    return textModeSet.count(id) != 0;
}

// Each call stores the devices singleton and calls its init again, so calling this twice
// re-initialises the devices.
void InputMap::init()
{
    devices_ = InputDevices::instance();
    devices_->init();
}

void InputMap::ensureAction(int id)
{
    // If the id already exists, try_emplace leaves its state and bindings untouched; otherwise it
    // adds an empty, unheld action.
    actions_.try_emplace(id);
}

void InputMap::addBinding(int id, const InputBinding& binding)
{
    // operator[] creates the action if it is missing; duplicate bindings are kept, and each copy
    // is evaluated every frame.
    actions_[id].bindings.push_back(binding);
}

void InputMap::bindOnce(int id, const InputBinding& binding)
{
    std::vector<InputBinding>& bindings = actions_[id].bindings;
    // Duplicates are found with InputBinding's equality, so a binding that differs only in scale
    // counts as new.
    if (std::find(bindings.begin(), bindings.end(), binding) == bindings.end()) bindings.push_back(binding);
}

bool InputMap::evaluateBinding(const InputBinding& binding, float& value) const
{
    // The value is zeroed first, so every early return leaves 0 and not a stale reading.
    value = 0.0f;
    if (devices_ == nullptr)
        return false;
    // A negative device index such as -1 becomes 0, so keyboard-style bindings still pass the
    // device checks below.
    const int device = std::max(binding.device, 0);
    switch (binding.type) {
    // A key or button that went down since the last frame counts as down
    // in this one even when it is up again: at a low frame rate a quick tap
    // falls between two frames, and the player did press it. It is down for
    // that one frame only, so nothing held sticks on.
    case 0:
        value = devices_->keyHeld(binding.code) || devices_->keyWentDown(binding.code) ? 1.0f : 0.0f;
        return value != 0.0f;
    case 1:
        value = devices_->mouseButton(binding.code) || devices_->mouseButtonWentDown(binding.code) ? 1.0f : 0.0f;
        return value != 0.0f;
    case 2: {
        int dx = 0;
        int dy = 0;
        devices_->mouseMotion(dx, dy);
        // Code 0 reads horizontal motion and code 1 reads vertical motion; any other code leaves 0
        // and reports inactive.
        if (binding.code == 0)
            value = static_cast<float>(dx) * binding.scale;
        else if (binding.code == 1)
            value = static_cast<float>(dy) * binding.scale;
        // For example, a scale of 0.01 with dx 5 gives 0.05, which is under the 0.1 dead zone, so
        // the action stays unheld this frame.
        return std::fabs(value) > deadZone_;
    }
    case 3: {
        int x = 0;
        int y = 0;
        devices_->mousePosition(x, y);
        value = static_cast<float>(binding.code == 0 ? x : y);
        // A position binding reports active on every frame it is evaluated, even at 0,0, so its
        // action is always held.
        return true;
    }
    case 4:
        // The index picks among controllers but is bounded by all open devices.
        if (device >= devices_->deviceCount())
            return false;
        value = devices_->padButton(device, binding.code) ? 1.0f : 0.0f;
        return value != 0.0f;
    case 5:
        if (device >= devices_->deviceCount())
            return false;
        // The axis is scaled before the dead zone is applied, so a larger scale lets a smaller
        // stick movement get through.
        value = InputDevices::applyDeadZone(devices_->padAxis(device, binding.code) * binding.scale, deadZone_);
        return value != 0.0f;
    case 6: {
        SDL_Joystick* joystick = SDL_JoystickFromInstanceID(device);
        // SDL does not check for negative numbers; the code comes from a file.
        if (joystick == nullptr || binding.code < 0 || binding.code >= SDL_JoystickNumButtons(joystick))
            return false;
        value = SDL_JoystickGetButton(joystick, binding.code) != 0 ? 1.0f : 0.0f;
        return value != 0.0f;
    }
    case 7: {
        SDL_Joystick* joystick = SDL_JoystickFromInstanceID(device);
        if (joystick == nullptr || binding.code < 0 || binding.code >= SDL_JoystickNumAxes(joystick))
            return false;
        // For example, a raw reading of 16384 gives about 0.5, and a scale of -1 flips its sign.
        const float raw = static_cast<float>(SDL_JoystickGetAxis(joystick, binding.code)) / 32767.0f;
        value = InputDevices::applyDeadZone(raw * binding.scale, deadZone_);
        return value != 0.0f;
    }
    default:
        return false;
    }
}

void InputMap::update()
{
    if (devices_ != nullptr)
        devices_->pollEvents();

    for (auto& [id, action] : actions_) {
        // The previous frame's held flag is copied before the reset, because isPressed finds new
        // presses by comparing the two.
        action.heldLastFrame = action.held;
        action.held = false;
        action.pressedAgain = false;
        action.value = 0.0f;
    }

    for (auto& [id, action] : actions_) {
        // Skipped actions were already reset in the first pass, so in text mode they read as
        // released and not as stuck at last frame's value.
        if (textMode_ != 0 && !inTextModeSet(id))
            continue;
        for (const InputBinding& binding : action.bindings) {
            float value = 0.0f;
            if (!evaluateBinding(binding, value))
                continue;
            // This point is reached only after evaluateBinding succeeded, which needs devices_ to
            // be non-null; pressedAgain relies on that and does no null check of its own.
            if (pressedAgain(binding)) action.pressedAgain = true;
            // The first of equal magnitudes wins.
            if (!action.held || std::fabs(value) > std::fabs(action.value))
                action.value = value;
            action.held = true;
        }
    }
}

bool InputMap::pressedAgain(const InputBinding& binding) const
{
    // Only key and mouse-button bindings can report a repeat press; pad and axis bindings never
    // do.
    if (binding.type == 0) return devices_->keyPressedAgain(binding.code);
    if (binding.type == 1) return devices_->mouseButtonPressedAgain(binding.code);
    return false;
}

float InputMap::actionValue(int id) const
{
    const auto found = actions_.find(id);
    return found == actions_.end() ? 0.0f : found->second.value;
}

bool InputMap::isHeld(int id) const
{
    const auto found = actions_.find(id);
    return found != actions_.end() && found->second.held;
}

bool InputMap::isPressed(int id) const
{
    const auto found = actions_.find(id);
    if (found == actions_.end() || !found->second.held) return false;
    // Gives true on the first held frame, and also on a held frame in which the key went up and
    // down again between polls.
    return !found->second.heldLastFrame || found->second.pressedAgain;
}

void InputMap::mousePosition(int& x, int& y) const
{
    x = 0;
    y = 0;
    if (devices_ != nullptr)
        devices_->mousePosition(x, y);
}

void InputMap::installForwarders()
{
    // Each forwarder reads the slot when it is called, so replacing a slot later takes effect
    // without installing again; capturing this is fine because the singleton outlives the devices'
    // callbacks.
    devices_->setTextCallback([this](const char* text) {
        if (textCallback)
            textCallback(text);
    });
    devices_->setEditingCallback([this](const char* text, int start, int length) {
        if (editingCallback)
            editingCallback(text, start, length);
    });
    devices_->setKeyCallback([this](int keycode, uint16_t) {
        // Only the editing keys reach keyCallback; all other keys are left to the actions.
        if (keyCallback && isEditingKey(keycode))
            keyCallback(keycode);
    });
}

void InputMap::setTextInput(int mode)
{
    // Repeating the current mode does nothing, so text input is not restarted and the forwarders
    // are not installed again.
    if (mode == textMode_)
        return;
    // Any mode other than 1 counts as off.
    if (mode == 1) {
        textMode_ = 1;
        if (devices_ != nullptr) {
            devices_->startTextInput(nullptr);
            installForwarders();
        }
    } else {
        textMode_ = 0;
        if (devices_ != nullptr)
            devices_->stopTextInput();
    }
}

void InputMap::setTextInputRect(SDL_Rect* rect)
{
    if (devices_ == nullptr)
        return;
    // This restarts text input with the given rectangle and installs the forwarders again,
    // whatever the current mode is.
    devices_->startTextInput(rect);
    installForwarders();
}

void InputMap::stopTextInput()
{
    // This clears the mode even when devices_ is null, so the actions work again.
    textMode_ = 0;
    if (devices_ != nullptr)
        devices_->stopTextInput();
}

bool InputMap::loadBindings(const std::string& path)
{
    BindingsFile::Contents contents;
    // If the read fails, the current bindings are kept as they were.
    if (!BindingsFile::read(path, contents))
        return false;
    for (const std::string& problem : contents.skipped)
        printf("InputMap: %s: %s, binding ignored\n", path.c_str(), problem.c_str());

    // Only the bindings are cleared. Registered actions stay, so an action missing from the file
    // still exists but is never held. Actions that appear only in the file are created by
    // addBinding.
    for (auto& [id, action] : actions_)
        action.bindings.clear();
    for (const BindingsFile::Entry& entry : contents.entries)
        addBinding(entry.action, entry.binding);
    return true;
}

bool InputMap::saveBindings(const std::string& path) const
{
    // The file is truncated, so a save replaces the whole file even when there are no bindings to
    // write.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file.is_open())
        return false;
    // Ascending action ids, so that the file reads the same at every start.
    std::vector<int> ids;
    ids.reserve(actions_.size());
    for (const auto& [id, action] : actions_)
        ids.push_back(id);
    // An unordered_map iterates in no fixed order, so the ids are sorted before writing.
    std::sort(ids.begin(), ids.end());
    for (const int id : ids) {
        for (const InputBinding& binding : actions_.at(id).bindings)
            file << BindingsFile::formatLine(id, binding) << '\n';
    }
    // This is the stream's state after the last write, so a failed write makes the save return
    // false.
    return static_cast<bool>(file);
}
