#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One camera of a world file. The flight's camera director builds a chase
// camera for kind 3, a rotating camera for kind 8 and a target camera for
// kind 9 from `name`, `kind`, `subjectName` and `fov`; the other kinds are kept
// but make no camera.
struct CameraRecord {
    std::string name;
    uint8_t kind = 0;
    std::string subjectName;  // the actor followed ("PLAYER" for the player)
    std::string extraName;    // cockpit cameras only
    float valueA = 0.0f;
    float fov = 0.0f;         // degrees
    float valueB = 0.0f;
    std::array<uint16_t, 4> values{};  // zero in cockpit cameras
    std::vector<float> parameters;
};

// The camera kinds, named after the chunks that hold them.
enum CameraKind : uint8_t {
    kCameraChase = 3,
    kCameraCockpit = 4,
    kCameraVictim = 7,
    kCameraRotate = 8,
    kCameraTarget = 9,
    kCameraWeapon = 11,
};
