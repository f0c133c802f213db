#pragma once
#include <SDL2/SDL.h>

#include <cstdint>

namespace vftest {

// A joystick or game controller that exists only in SDL (its virtual joystick
// driver), so that device code sees real hot-plug, axis and button events
// without hardware. Plugged in on construction, unplugged on destruction.
class VirtualPad {
public:
    // A game controller with SDL's full set of 21 buttons and 6 axes.
    static VirtualPad controller();
    // A plain joystick with the given counts.
    static VirtualPad joystick(int axes, int buttons);

    VirtualPad(VirtualPad&& other) noexcept;
    VirtualPad& operator=(VirtualPad&&) = delete;
    VirtualPad(const VirtualPad&) = delete;
    ~VirtualPad();

    // Joystick axis and button numbers; for a controller they are the same as
    // SDL's game-controller numbers. The events follow at the next pump.
    void setAxis(int axis, int16_t value);
    void setButton(int button, bool down);

    int instanceId() const { return instanceId_; }
    bool plugged() const { return joystick_ != nullptr; }
    void unplug();

private:
    VirtualPad(SDL_JoystickType type, int axes, int buttons);

    SDL_Joystick* joystick_ = nullptr;
    int instanceId_ = -1;
};

} // namespace vftest
