/*
 * Wraps an SDL virtual joystick: construction starts SDL's joystick and controller subsystems,
 * then attaches the device and opens it, and later axis and button settings go through that open
 * handle. A failed attach or open is reported as a test failure and leaves the pad unplugged, so
 * its setters do nothing.
 */
#include "support/VirtualPad.h"

#include <gtest/gtest.h>

namespace vftest {

VirtualPad VirtualPad::controller()
{
    return VirtualPad(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX);
}

VirtualPad VirtualPad::joystick(int axes, int buttons)
{
    return VirtualPad(SDL_JOYSTICK_TYPE_FLIGHT_STICK, axes, buttons);
}

VirtualPad::VirtualPad(SDL_JoystickType type, int axes, int buttons)
{
    SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = static_cast<Uint16>(type);
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.name = type == SDL_JOYSTICK_TYPE_GAMECONTROLLER ? "Vantorfall test controller" : "Vantorfall test stick";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        ADD_FAILURE() << "cannot attach a virtual joystick: " << SDL_GetError();
        return;
    }
    // Our own handle: the virtual driver takes its input through an open joystick.
    joystick_ = SDL_JoystickOpen(index);
    if (joystick_ == nullptr) {
        ADD_FAILURE() << "cannot open the virtual joystick: " << SDL_GetError();
        return;
    }
    // The instance id, unlike the device index, stays fixed while the device is plugged in, so
    // unplug() uses it to find the device.
    instanceId_ = SDL_JoystickInstanceID(joystick_);
}

// The moved-from pad is left unplugged, so its destructor detaches nothing.
VirtualPad::VirtualPad(VirtualPad&& other) noexcept
    : joystick_(other.joystick_), instanceId_(other.instanceId_)
{
    other.joystick_ = nullptr;
    other.instanceId_ = -1;
}

VirtualPad::~VirtualPad()
{
    unplug();
}

void VirtualPad::setAxis(int axis, int16_t value)
{
    if (joystick_ != nullptr)
        SDL_JoystickSetVirtualAxis(joystick_, axis, value);
}

void VirtualPad::setButton(int button, bool down)
{
    if (joystick_ != nullptr)
        SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
}

void VirtualPad::unplug()
{
    if (joystick_ == nullptr)
        return;
    // Nothing is detached or closed once the joystick subsystem has been shut down; only the
    // handle is forgotten.
    if (SDL_WasInit(SDL_INIT_JOYSTICK) != 0) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == instanceId_) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        }
        SDL_JoystickClose(joystick_);
    }
    joystick_ = nullptr;
}

} // namespace vftest
