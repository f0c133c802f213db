#pragma once
#include <cstdint>
#include <vector>

// A scene of a mission: while the player is in its area it runs its update
// programs, and when activated it brings in the actors of its parts and runs
// its activation program once.
struct MissionSceneDef {
    // Update programs run only while this byte is 0; the mission code calls
    // it the scene's pending byte.
    uint8_t sceneByte = 0;
    // Not in the file: set by the scene once its activation program has run,
    // so that it runs only once. Every scene starts with it false.
    bool activated = false;
    int16_t areaIndex = 0;  // 0-based area; -1 = every area
    std::vector<uint16_t> programWords;  // the three program numbers as read
    // Program numbers, -1 = none. The file holds them in the order
    // activation, updateProgramB, updateProgramA; the mission code calls
    // updateProgramA (the third, run first on each update) idle program 1
    // and updateProgramB idle program 2.
    int16_t activationProgram = -1;
    int16_t updateProgramA = -1;
    int16_t updateProgramB = -1;
    // The file's byte 9. It is NOT the activation state: the mission code
    // must not start `activated` from it (a scene whose byte is set would
    // otherwise never run its activation program).
    bool sceneFlag = false;
    std::vector<uint8_t> sceneBytes;  // 14 bytes, in file order
    std::vector<uint8_t> partList;    // parts whose actors the scene activates (its "cast")
};
