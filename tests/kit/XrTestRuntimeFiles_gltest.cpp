/*
 * Runs the real VR screen against the test runtime for three presents. A scenario file names the
 * view sizes, a swapchain format, per-frame render flags and one scripted xrBeginSession failure.
 * The test then checks the console text, the chosen format, the cinema target and each line the
 * runtime writes to its log.
 */
#include <gtest/gtest.h>

#include "vr/VRScreen.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"
#include "support/XrTestRuntime.h"

#include <imgui.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The test runtime as a whole-program run drives it: scripted by a scenario
// file, telling what it got through a log file.

namespace {

std::vector<std::string> readLines(const std::filesystem::path& path)
{
    // Yields one string per line without its newline; a missing or unreadable file gives no lines,
    // which the size assertion then reports.
    std::ifstream file(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line))
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(XrTestRuntimeFiles, ScenarioFileScriptsAndLogFileRecords)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    vftest::XrTestRuntime runtime;
    ASSERT_TRUE(runtime.ok()) << runtime.error();
    vftest::TempDir dir;
    // The comment line and the unrecognised last line must not stop the run, since every later
    // expectation still holds.
    const auto scenario = dir.write("scenario.txt", "# a comment\n"
                                                    "views=80x60,90x50\n"
                                                    "formats=0x8058\n"
                                                    "shouldRender=1,0\n"
                                                    "fail=xrBeginSession,-2,0,1\n"
                                                    "not a setting\n");
    const auto log = dir / "frames.log";
    setenv("VFXRT_SCENARIO", scenario.c_str(), 1);
    setenv("VFXRT_LOG", log.c_str(), 1);

    VRScreen screen;
    vftest::OutputCapture capture;
    screen.init(320, 240, false);
    // Set only after init, because ImGui::GetIO needs the context that init creates; a null name
    // keeps ImGui from saving a layout file.
    ImGui::GetIO().IniFilename = nullptr;
    for (int i = 0; i < 3; ++i)
        screen.present();
    capture.stop();
    unsetenv("VFXRT_SCENARIO");
    unsetenv("VFXRT_LOG");

    EXPECT_NE(capture.out().find("[OpenXR] xrBeginSession failed: XR_ERROR_RUNTIME_FAILURE (-2)"), std::string::npos)
        << capture.out();
    EXPECT_EQ(screen.swapchainFormat(), 0x8058);
    ASSERT_EQ(screen.cinemaTargets().size(), 1u);
    // 90x60 is the largest width and the largest height of the two scripted views, 80x60 and
    // 90x50.
    EXPECT_EQ(screen.cinemaTargets()[0].width, 90);
    EXPECT_EQ(screen.cinemaTargets()[0].height, 60);

    const std::vector<std::string> lines = readLines(log);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "session begin");
    // rfind at position 0 is a prefix test. With shouldRender=1,0, the first frame carries one
    // quad layer and the second logs none.
    EXPECT_EQ(lines[1].rfind("frame time=1000000000000 blend=1 layers=1 quad:90x60@0,1.6,-2 size=6x4", 0), 0u)
        << lines[1];
    EXPECT_EQ(lines[2], "frame time=1000011111111 blend=1 layers=0");
}
