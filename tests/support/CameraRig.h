#pragma once
#include "data/Vector3.h"
#include "formats/CompProgram.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class TKJetpPlane;

namespace vftest {

// One camera-program instruction built in memory: its numeric arguments
// (their count taken from the list), its name and its byte operand.
CompInstruction compInstruction(uint8_t opcode, std::initializer_list<float> arguments = {},
                                const std::string& name = "", uint8_t extra = 0);
// A program named `name` of the given instructions, as the world reader
// would hold it (its hand-off name taken from an end instruction).
CompProgram compProgram(const std::string& name, std::initializer_list<CompInstruction> instructions);

// A plane for the cameras to follow, outside any mission: at `position`
// with the attitude in tenths of a degree, its nose along that attitude.
std::unique_ptr<TKJetpPlane> cameraPlane(const Vector3& position, float pitchTenths = 0.0f,
                                         float yawTenths = 0.0f, float rollTenths = 0.0f);

// A world file over the area `areaName` with a chase camera "CHASE1" on
// the player (field of view 50), a target camera "TGT1" on the player
// (field of view 40) and the program "STARTCAM": the eye at x 0,
// y 200, altitude 1000 of the file (world (0, 1000, -200)), a hold of 2 s,
// then the hand-off to "CHASE".
std::vector<uint8_t> cameraWorldFile(const std::string& areaName);

// Component-wise comparison within a tolerance, for EXPECT_TRUE with a
// readable failure.
::testing::AssertionResult near(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f);

} // namespace vftest
