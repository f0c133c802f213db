/*
 * Drains SDL's event queue once per pollEvents call and keeps the raw input state that the const
 * queries read back. pollEvents clears the per-poll lists and bit sets, then passes each event to
 * the optional listener and to handleEvent. handleEvent updates the keyboard, mouse, window, text
 * and device state, or reopens every device when one is added or removed. Held keys come from
 * SDL's own key-state array, taken in init, so init must run before any poll. Joysticks and
 * controllers live in devices_, found by SDL instance id through indexById_; enumerateJoysticks
 * rebuilds both together.
 */
#include "input/InputDevices.h"

#include "display/HXScreen.h"
#include "display/PalettedDisplay.h"
#include "display/RendererHooks.h"

#include <algorithm>
#include <cmath>

// A function-local static, built on the first call and destroyed at program exit, when the
// destructor closes any devices still open.
InputDevices* InputDevices::instance()
{
    static InputDevices devices;
    return &devices;
}

InputDevices::~InputDevices()
{
    closeAll();
}

void InputDevices::init()
{
    // Device events are switched on so that axis and button changes arrive in the queue for
    // handleDeviceEvent.
    SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    SDL_JoystickEventState(1);
    SDL_GameControllerEventState(1);
    // SDL updates this array as events are pumped; only its address and length are kept, for
    // keyHeld.
    keyState_ = SDL_GetKeyboardState(&keyStateLength_);
    enumerateJoysticks();
}

// With deadZone 0.1: 0.05 gives 0, 0.55 gives (0.55 - 0.1) / 0.9 = 0.5, and -1 gives -1. The
// negated comparison also turns a NaN into 0.
float InputDevices::applyDeadZone(float value, float deadZone)
{
    const float magnitude = std::fabs(value);
    if (!(magnitude >= deadZone))
        return 0.0f;
    const float scaled = (magnitude - deadZone) / (1.0f - deadZone);
    return value < 0.0f ? -scaled : scaled;
}

void InputDevices::pollEvents()
{
    // Only what describes a single poll is reset here. The mouse position, the held mouse buttons
    // and the device axes and buttons carry over from poll to poll.
    motionX_ = 0;
    motionY_ = 0;
    pointerMoved_ = false;
    framePressedKeys_.clear();
    frameDownScancodes_.clear();
    frameUpScancodes_.clear();
    frameAgainScancodes_.clear();
    frameDownButtons_ = 0;
    frameUpButtons_ = 0;
    frameAgainButtons_ = 0;
    ++pollCount_;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (eventListener_)
            eventListener_(event);
        handleEvent(event);
    }
}

void InputDevices::handleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        quitRequested_ = true;
        break;
    case SDL_WINDOWEVENT:
        handleWindowEvent(event.window);
        break;
    case SDL_KEYDOWN:
        // Past kFrameKeys a key-down is not listed here, but it still reaches the scancode lists
        // and the text handling.
        if (framePressedKeys_.size() < kFrameKeys)
            framePressedKeys_.push_back(event.key.keysym.sym);
        // Auto-repeats reach framePressedKeys_ and the key callback but do not count as a new
        // press.
        if (event.key.repeat == 0) noteKeyDown(event.key.keysym.scancode);
        handleTextEvent(event);
        break;
    case SDL_KEYUP:
        noteKey(frameUpScancodes_, event.key.keysym.scancode);
        break;
    case SDL_TEXTEDITING:
    case SDL_TEXTINPUT:
        handleTextEvent(event);
        break;
    case SDL_MOUSEMOTION:
        mouseX_ = event.motion.x;
        mouseY_ = event.motion.y;
        // Relative motion is summed over every motion event of the poll, while the position is the
        // last one reported.
        motionX_ += event.motion.xrel;
        motionY_ += event.motion.yrel;
        pointerMoved_ = true;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        mouseX_ = event.button.x;
        mouseY_ = event.button.y;
        // SDL numbers mouse buttons from 1 for the left one, so bit 0 stays unused; % 32 keeps the
        // shift inside the mask.
        const uint32_t bit = 1u << (event.button.button % 32);
        if (event.button.state == SDL_PRESSED) {
            mouseButtons_ |= bit;
            frameDownButtons_ |= bit;
            // Down, up and down again within one poll sets the down, up and again bits, so a quick
            // second click is still seen.
            if ((frameUpButtons_ & bit) != 0) frameAgainButtons_ |= bit;
        } else {
            mouseButtons_ &= ~bit;
            frameUpButtons_ |= bit;
        }
        break;
    }
    case SDL_JOYAXISMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        handleDeviceEvent(event);
        break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        // A controller produces both kinds; enumerating twice is harmless.
        enumerateJoysticks();
        break;
    default:
        break;
    }
}

bool InputDevices::holds(const std::vector<int>& scancodes, int scancode)
{
    return std::find(scancodes.begin(), scancodes.end(), scancode) != scancodes.end();
}

void InputDevices::noteKey(std::vector<int>& scancodes, int scancode)
{
    if (!holds(scancodes, scancode) && scancodes.size() < kFrameKeys) scancodes.push_back(scancode);
}

void InputDevices::noteKeyDown(int scancode)
{
    noteKey(frameDownScancodes_, scancode);
    // frameUpScancodes_ is emptied at each poll, so only a release earlier in this same poll makes
    // this a press again.
    if (holds(frameUpScancodes_, scancode)) noteKey(frameAgainScancodes_, scancode);
}

void InputDevices::handleWindowEvent(const SDL_WindowEvent& event)
{
    switch (event.event) {
    case SDL_WINDOWEVENT_ENTER:
        SDL_ShowCursor(0);
        break;
    case SDL_WINDOWEVENT_LEAVE:
        SDL_ShowCursor(1);
        break;
    case SDL_WINDOWEVENT_RESIZED:
        if (screen_ != nullptr)
            screen_->beginFrame();
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        if (screen_ != nullptr)
            screen_->beginFrame();
        // The 2D frame and the 3D view follow the drawable's new size.
        int width = 0;
        int height = 0;
        if (SDL_Window* window = SDL_GetWindowFromID(event.windowID)) SDL_GL_GetDrawableSize(window, &width, &height);
        // The size stays 0 when the id finds no window; resizing is then skipped.
        if (width <= 0 || height <= 0) break;
        PalettedDisplay::instance()->resize(width, height);
        if (const auto& resize = RendererHooks::registered().resize) resize(width, height);
        break;
    }
    default:
        break;
    }
}

void InputDevices::handleDeviceEvent(const SDL_Event& event)
{
    const bool isAxis = event.type == SDL_JOYAXISMOTION || event.type == SDL_CONTROLLERAXISMOTION;
    const bool isControllerEvent = event.type == SDL_CONTROLLERAXISMOTION
        || event.type == SDL_CONTROLLERBUTTONDOWN || event.type == SDL_CONTROLLERBUTTONUP;

    int id = 0;
    unsigned index = 0;
    float axisValue = 0.0f;
    uint8_t state = 0;
    if (event.type == SDL_JOYAXISMOTION) {
        id = event.jaxis.which;
        index = event.jaxis.axis;
        // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1, before the dead
        // zone is applied.
        axisValue = static_cast<float>(event.jaxis.value) / 32768.0f;
    } else if (event.type == SDL_CONTROLLERAXISMOTION) {
        id = event.caxis.which;
        index = event.caxis.axis;
        axisValue = static_cast<float>(event.caxis.value) / 32768.0f;
    } else if (event.type == SDL_JOYBUTTONDOWN || event.type == SDL_JOYBUTTONUP) {
        id = event.jbutton.which;
        index = event.jbutton.button;
        state = event.jbutton.state;
    } else {
        id = event.cbutton.which;
        index = event.cbutton.button;
        state = event.cbutton.state;
    }

    const auto found = indexById_.find(id);
    // Events from a device the last enumeration did not open are dropped.
    if (found == indexById_.end())
        return;
    InputDevice& device = devices_[found->second];
    // SDL reports a controller both ways; count it once, in controller numbering.
    if (device.isController != isControllerEvent)
        return;

    if (isAxis) {
        // An index beyond the slots sized at enumeration is ignored rather than growing the
        // vectors.
        if (index < device.axes.size())
            device.axes[index] = applyDeadZone(axisValue, deadZone_);
    } else if (index < device.buttons.size()) {
        device.buttons[index] = state == SDL_PRESSED ? 1 : 0;
    }
}

void InputDevices::handleTextEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
        if (keyCallback_ && textInputOn_)
            keyCallback_(event.key.keysym.sym, event.key.keysym.mod);
        break;
    case SDL_TEXTEDITING:
        if (editingCallback_)
            editingCallback_(event.edit.text, event.edit.start, event.edit.length);
        break;
    case SDL_TEXTINPUT:
        if (textCallback_)
            textCallback_(event.text.text);
        break;
    default:
        break;
    }
}

void InputDevices::closeAll()
{
    // After SDL has shut its joystick subsystem down the handles are gone with
    // it; closing them again would touch freed memory.
    if (SDL_WasInit(SDL_INIT_JOYSTICK) != 0) {
        for (const InputDevice& device : devices_) {
            // A controller's joystick came from SDL_GameControllerGetJoystick and is released with
            // the controller, so only the controller is closed.
            if (device.controller != nullptr)
                SDL_GameControllerClose(device.controller);
            else if (device.joystick != nullptr)
                SDL_JoystickClose(device.joystick);
        }
    }
    devices_.clear();
    indexById_.clear();
}

void InputDevices::enumerateJoysticks()
{
    // Every device is closed and reopened, so each axis and button starts again at 0.
    closeAll();
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        InputDevice device;
        // A game controller gets the fixed controller slots; a plain joystick gets as many as it
        // reports, and a negative count gives none.
        if (SDL_IsGameController(i)) {
            device.controller = SDL_GameControllerOpen(i);
            // A device that fails to open is left out, and the next index is still tried.
            if (device.controller == nullptr)
                continue;
            device.joystick = SDL_GameControllerGetJoystick(device.controller);
            device.isController = true;
            device.buttons.assign(kControllerButtons, 0);
            device.axes.assign(kControllerAxes, 0.0f);
        } else {
            device.joystick = SDL_JoystickOpen(i);
            if (device.joystick == nullptr)
                continue;
            const int buttons = SDL_JoystickNumButtons(device.joystick);
            const int axes = SDL_JoystickNumAxes(device.joystick);
            device.buttons.assign(buttons > 0 ? buttons : 0, 0);
            device.axes.assign(axes > 0 ? axes : 0, 0.0f);
        }
        device.instanceId = SDL_JoystickInstanceID(device.joystick);
        indexById_[device.instanceId] = devices_.size();
        devices_.push_back(std::move(device));
    }
}

bool InputDevices::keyHeld(int scancode) const
{
    // Reads as not held before init and for any scancode outside SDL's array.
    if (keyState_ == nullptr || scancode < 0 || scancode >= keyStateLength_)
        return false;
    return keyState_[scancode] != 0;
}

bool InputDevices::mouseButton(int button) const
{
    // Button numbers come from the bindings file; a negative one names no button.
    if (button < 0)
        return false;
    // The same % 32 folding as when the bit was set, so the number from the file names the same
    // bit.
    return (mouseButtons_ >> (button % 32)) & 1u;
}

bool InputDevices::keyWentDown(int scancode) const
{
    return holds(frameDownScancodes_, scancode);
}

bool InputDevices::keyPressedAgain(int scancode) const
{
    return holds(frameAgainScancodes_, scancode);
}

bool InputDevices::mouseButtonWentDown(int button) const
{
    return button >= 0 && ((frameDownButtons_ >> (button % 32)) & 1u) != 0;
}

bool InputDevices::mouseButtonPressedAgain(int button) const
{
    return button >= 0 && ((frameAgainButtons_ >> (button % 32)) & 1u) != 0;
}

void InputDevices::mousePosition(int& x, int& y) const
{
    x = mouseX_;
    y = mouseY_;
}

void InputDevices::mouseMotion(int& dx, int& dy) const
{
    dx = motionX_;
    dy = motionY_;
}

// n counts game controllers only, in enumeration order. With a plain joystick followed by two
// controllers, n 1 is the third device.
const InputDevice* InputDevices::controllerAt(int n) const
{
    if (n < 0)
        return nullptr;
    for (const InputDevice& device : devices_) {
        if (!device.isController)
            continue;
        if (n == 0)
            return &device;
        --n;
    }
    return nullptr;
}

bool InputDevices::padButton(int n, int button) const
{
    const InputDevice* device = controllerAt(n);
    if (device == nullptr || button < 0 || static_cast<size_t>(button) >= device->buttons.size())
        return false;
    return device->buttons[button] != 0;
}

float InputDevices::padAxis(int n, int axis) const
{
    const InputDevice* device = controllerAt(n);
    if (device == nullptr || axis < 0 || static_cast<size_t>(axis) >= device->axes.size())
        return 0.0f;
    return device->axes[axis];
}

void InputDevices::startTextInput(SDL_Rect* rect)
{
    // SDL_StartTextInput runs only on the change from off to on. The rectangle, when given, is set
    // on every call, so the input method's box can follow a field that moves.
    if (!textInputOn_) {
        textInputOn_ = true;
        SDL_StartTextInput();
    }
    if (rect != nullptr)
        SDL_SetTextInputRect(rect);
}

void InputDevices::stopTextInput()
{
    // A second call while text input is off does nothing.
    if (!textInputOn_)
        return;
    textInputOn_ = false;
    SDL_StopTextInput();
}
