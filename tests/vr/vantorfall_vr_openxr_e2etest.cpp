// The VR build run whole with the test OpenXR runtime as its headset: the
// real loader finds the runtime through XR_RUNTIME_JSON, the runtime is
// scripted by a scenario file and writes a line per submitted frame.
#include "support/BuildPaths.h"
#include "support/CloseRequest.h"
#include "support/GameRun.h"
#include "support/PrivateXServer.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"
#include "support/XWindowControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::vector<std::string> readLines(const fs::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

TEST(VantorfallVrOpenXr, TheHeadsetGetsTheCinemaQuadEveryFrame)
{
    vftest::PrivateXServer server{"2048x1200x24"};
    ASSERT_TRUE(server.ok()) << server.error();
    vftest::TempDir dir;
    dir.write("assets/config.ini", std::string("[Input]\nbindings_file=none\n"));
    ASSERT_TRUE(vftest::installLoadingScreenFont(dir.path()))
        << "the loading screen's font (Debian package fonts-unifont)";
    const fs::path scenario = dir.write("xr/scenario.txt", std::string("views=640x480,640x480\nreadBackImages=0\n"));
    const fs::path log = dir / "xr/frames.log";

    vftest::ProcessOptions options = vftest::gameRunOptions(dir.path(), server.display());
    options.env["XR_RUNTIME_JSON"] = vftest::xrRuntimeJson().string();
    options.env["VFXRT_SCENARIO"] = scenario.string();
    options.env["VFXRT_LOG"] = log.string();
    vftest::XWindowControl x(server.display());
    vftest::CloseRequest close;
    options.whileRunning = [&](int pid) {
        // Once the main loop runs and the headset has had a good number of
        // frames, close the window once; the program then has 10 s to end.
        if (close.sent()) return close.step(x, 0, pid, Clock::now());
        if (!fs::exists(dir / "default_bindings.cfg") || readLines(log).size() < 60)
            return true;
        return close.step(x, x.findWindowOfProcess(pid), pid, Clock::now());
    };
    const vftest::ProcessResult result = vftest::runProcess(vftest::programPath("vantorfall_vr"), {}, options);
    ASSERT_FALSE(result.timedOut) << result.out << result.err;
    EXPECT_FALSE(close.unanswered()) << close.describe();
    EXPECT_EQ(result.exitCode, 0) << "signal " << result.signal << "\n" << result.out << result.err;
    // OpenXR started without a complaint: no fallback, no failed call.
    EXPECT_EQ(result.out.find("[OpenXR]"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Terminating: System request.\n"), std::string::npos) << result.out;

    const std::vector<std::string> lines = readLines(log);
    ASSERT_GE(lines.size(), 61u);
    EXPECT_EQ(lines[0], "session begin");
    long long previous = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        // Every frame of the flat game is one quad of the 640x480 cinema
        // image, 4 m high, 2 m ahead of the head at (0, 1.6, 0).
        ASSERT_TRUE(startsWith(lines[i], "frame time="));
        EXPECT_NE(lines[i].find(" blend=1 layers=1 quad:640x480@0,1.6,-2 size=5.33333x4"), std::string::npos);
        const long long time = std::stoll(lines[i].substr(std::string("frame time=").size()));
        EXPECT_GT(time, previous);
        previous = time;
    }
}
