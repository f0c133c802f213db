#include "input/DefaultBindings.h"

#include "data/Config.h"
#include "input/Keyboard.h"

namespace {

struct KeyDefault {
    int action;
    int scancode;
};

// Flight commands on the keyboard, in registration order. The number keys
// 1 to 8 drive two actions each; the flight decides which one it reads.
constexpr KeyDefault kFlightKeys[] = {
    {2001, 46}, {2002, 45}, {2003, 30}, {2004, 31}, {2005, 32}, {2006, 33}, {2007, 34}, {2008, 35},
    {2009, 36}, {2010, 37}, {2011, 38}, {2012, 39}, {2013, 4},  {2014, 60}, {2015, 61}, {2016, 62},
    {2017, 58}, {2018, 82}, {2019, 81}, {2020, 80}, {2021, 79}, {2022, 44}, {2023, 16}, {2024, 15},
    {2025, 5},  {2026, 9},  {2027, 23}, {2028, 21}, {2029, 7},  {2030, 26}, {2031, 17}, {2032, 51},
    {2033, 52}, {2034, 47}, {2035, 48}, {2036, 6},  {2037, 30}, {2038, 31}, {2039, 32}, {2040, 33},
    {2041, 34}, {2042, 64}, {2043, 59}, {2044, 63}, {2045, 65}, {2046, 66}, {2060, 67}, {2061, 68},
    {2047, 19}, {2048, 28}, {2049, 41}, {2065, 54}, {2066, 55}, {2067, 8},
};

constexpr KeyDefault kFurtherFlightKeys[] = {
    {2052, 35}, {2053, 36}, {2054, 37}, {2059, 25}, {2062, 10}, {2063, 12}, {2064, 14},
};

struct PadDefault {
    int action;
    bool axis;  // else a button
    int code;   // SDL game-controller button or axis number
    float scale;
};

// Everything on the first controller, in registration order.
constexpr PadDefault kPad[] = {
    {2022, false, 0, 1.0f},  // A
    {2027, false, 1, 1.0f},  // B
    {2028, false, 2, 1.0f},  // X
    {2030, false, 3, 1.0f},  // Y
    {2002, false, 9, 1.0f},  // left shoulder
    {2001, false, 10, 1.0f}, // right shoulder
    {2025, false, 11, 1.0f}, // d-pad up
    {2026, false, 13, 1.0f}, // d-pad left
    {2024, false, 12, 1.0f}, // d-pad down
    {2013, false, 14, 1.0f}, // d-pad right
    {2047, false, 6, 1.0f},  // start
    {2031, false, 4, 1.0f},  // back
    {2055, true, 0, 1.0f},   // left stick x
    {2056, true, 1, -1.0f},  // left stick y
    {2057, true, 2, 1.0f},   // right stick x
    {2058, true, 3, -1.0f},  // right stick y
    {12, true, 0, 1.0f},     // left stick x moves the cursor
    {13, true, 1, -1.0f},    // left stick y moves the cursor
    {14, false, 0, 1.0f},    // A as the first button
    {15, false, 1, 1.0f},    // B as the second button
    {18, false, 4, 1.0f},    // back leaves
    {19, false, 6, 1.0f},    // start
};

} // namespace

void DefaultBindings::registerAll(Keyboard& keyboard)
{
    for (const int id : {4, 5, 1, 3, 2, 8})
        keyboard.registerAction(id);
    for (int id = 2001; id <= 2059; ++id)
        keyboard.registerAction(id);
    keyboard.registerAction(2065);
    keyboard.registerAction(2066);

    // Menus and the cursor.
    keyboard.bindMousePosition(4, 0, 1.0f);
    keyboard.bindMousePosition(5, 1, 1.0f);
    keyboard.bindMouseButton(1, 1);  // left
    keyboard.bindMouseButton(3, 2);  // middle
    keyboard.bindMouseButton(2, 3);  // right
    keyboard.bindKey(8, 41);         // Escape

    for (const KeyDefault& key : kFlightKeys)
        keyboard.bindKey(key.action, key.scancode);
    keyboard.bindMousePosition(2050, 0, 1.0f);
    keyboard.bindMousePosition(2051, 1, 1.0f);
    for (const KeyDefault& key : kFurtherFlightKeys)
        keyboard.bindKey(key.action, key.scancode);

    for (const PadDefault& pad : kPad) {
        if (pad.axis)
            keyboard.bindPadAxis(pad.action, 0, pad.code, pad.scale);
        else
            keyboard.bindPadButton(pad.action, 0, pad.code);
    }

    keyboard.bindMouseMotion(16, 0, 1.0f);
    keyboard.bindMouseMotion(17, 1, 1.0f);
}

void DefaultBindings::install(Keyboard& keyboard, const std::string& bindingsFile)
{
    if (bindingsFile != "none" && keyboard.loadBindings(bindingsFile))
        return;
    registerAll(keyboard);
    keyboard.saveBindings(kFileName);
}

void DefaultBindings::install(Keyboard& keyboard)
{
    install(keyboard, Config::instance()->getString("Input", "bindings_file", "none"));
}
