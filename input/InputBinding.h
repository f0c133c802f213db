#pragma once

// One way to drive an input action; also one line of the key-bindings file.
//   type 0 key (code: SDL scancode)            type 4 controller button (device: controller index)
//   type 1 mouse button (code: SDL button)     type 5 controller axis   (device: controller index)
//   type 2 mouse motion (code: 0 x, 1 y)       type 6 joystick button   (device: SDL instance id)
//   type 3 mouse position (code: 0 x, else y)  type 7 joystick axis     (device: SDL instance id)
// The scale multiplies types 2, 5 and 7 and is kept, unused, for the others.
struct InputBinding {
    int type = 0;
    int device = -1;
    int code = 0;
    float scale = 1.0f;

    bool operator==(const InputBinding&) const = default;
};
