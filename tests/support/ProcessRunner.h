#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vftest {

struct ProcessResult {
    int exitCode = -1;       // the program's exit status; -1 when it did not exit normally
    int signal = 0;          // the signal that ended it, if any
    bool timedOut = false;   // killed after the time limit
    std::string out;         // everything written to standard output
    std::string err;         // everything written to standard error
};

struct ProcessOptions {
    std::filesystem::path workingDir;            // empty: the caller's
    std::map<std::string, std::string> env;      // set on top of the caller's environment
    std::vector<std::string> unsetEnv;           // removed from the environment
    std::chrono::milliseconds timeout{60000};
    // Called about every 50 ms while the program runs, with its pid; for tests
    // that act on a running program (screenshots, input, closing its window).
    // Return false to stop being called.
    std::function<bool(int pid)> whileRunning;
};

// Path of one of our built programs (hellocheck, vantorfall, vantorfall_vr):
// in this build's folder, or in the folder VF_PROGRAM_DIR names (the
// sanitizer build's, for the test command's close under the sanitizers).
std::filesystem::path programPath(const std::string& name);

// Runs a program as a child process and waits for it (or for the time limit,
// after which its whole process group is killed).
ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const ProcessOptions& options = {});

} // namespace vftest
