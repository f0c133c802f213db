/*
 * Helps camera tests: it builds camera-program instructions and programs in memory, a plane posed
 * at a given attitude, and a world file with chase and target cameras plus a start program. It
 * also compares vectors within a tolerance for gtest.
 */
#include "support/CameraRig.h"

#include "flight/TKJetpPlane.h"
#include "mission/CameraAngles.h"
#include "support/ByteWriter.h"
#include "support/WorldWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vftest {

CompInstruction compInstruction(uint8_t opcode, std::initializer_list<float> arguments, const std::string& name,
                                uint8_t extra)
{
    CompInstruction ins;
    ins.opcode = opcode;
    // At most four arguments are kept; extra list entries are stepped past but dropped, and
    // argumentCount is capped to match.
    ins.argumentCount = static_cast<uint8_t>(std::min<size_t>(arguments.size(), 4));
    size_t i = 0;
    for (float a : arguments) {
        if (i < 4) ins.arguments[i] = a;
        ++i;
    }
    ins.name = name;
    ins.extra = extra;
    return ins;
}

CompProgram compProgram(const std::string& name, std::initializer_list<CompInstruction> instructions)
{
    CompProgram program;
    program.name = name;
    for (const CompInstruction& ins : instructions) {
        program.instructions.push_back(ins);
        // If several end instructions appear, the last one's name becomes the hand-off.
        if (ins.opcode == kCompOpcodeEnd) program.handoffName = ins.name;
    }
    return program;
}

std::unique_ptr<TKJetpPlane> cameraPlane(const Vector3& position, float pitchTenths, float yawTenths,
                                         float rollTenths)
{
    auto plane = std::make_unique<TKJetpPlane>(nullptr, 9000.0f, 1000.0f, 50000.0f, position);
    plane->position = position;
    plane->pitch = pitchTenths;
    plane->yaw = yawTenths;
    plane->roll = rollTenths;
    // The nose starts along -z and is turned by the attitude converted from tenths to whole
    // degrees, so a yaw of 900 turns it by 90.
    plane->nose = turnByAngles(Vector3(0.0f, 0.0f, -1.0f), pitchTenths / 10.0f, yawTenths / 10.0f, rollTenths / 10.0f);
    return plane;
}

std::vector<uint8_t> cameraWorldFile(const std::string& areaName)
{
    ByteWriter program;
    program.u8(2).i32le(0).i32le(200).i32le(1000);  // the eye
    program.u8(1).i32le(2 * 256);                   // hold 2 s
    program.u8(kCompOpcodeEnd).fixed("CHASE", 8);
    CameraFields chase = CameraFields::named("CHASE1", "PLAYER");
    // The field of view is stored scaled by 256, so 50 * 256 here stands for a field of view of
    // 50.
    chase.fov = 50 * 256;
    CameraFields target = CameraFields::named("TGT1", "PLAYER");
    target.fov = 40 * 256;
    return WorldWriter()
        .area(areaName)
        .start("STARTCAM")
        .chase(chase)
        .camera("TARG", cameraBody(target, false))
        .program(compBody(CompHeader::named("STARTCAM"), program.take()))
        .build();
}

::testing::AssertionResult near(const Vector3& actual, const Vector3& expected, float tolerance)
{
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    // The 200-byte buffer bounds the message, and snprintf truncates rather than overflows if the
    // six values print long.
    char text[200];
    std::snprintf(text, sizeof text, "(%g, %g, %g) is not (%g, %g, %g) within %g", actual.x, actual.y, actual.z,
                  expected.x, expected.y, expected.z, tolerance);
    return ::testing::AssertionFailure() << text;
}

} // namespace vftest
