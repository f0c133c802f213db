#include <gtest/gtest.h>

#include "support/ProcessRunner.h"

#include <chrono>

using namespace vftest;

// The hook of a running program is called about every 50 ms, also once the
// program has closed its output (as one whose output goes to a file does
// from the start): a closed pipe must not make the wait spin.
TEST(ProcessRunner, TheHookIsCalledAboutEvery50MsWhateverTheProgramDoesWithItsOutput)
{
    struct Case {
        const char* name;
        const char* script;
    };
    const Case cases[] = {
        {"output open", "sleep 1"},
        {"standard output closed", "exec >&-; sleep 1"},
        {"both outputs closed", "exec >&- 2>&-; sleep 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        ProcessOptions options;
        options.whileRunning = [&](int) {
            ++calls;
            return true;
        };
        const auto start = std::chrono::steady_clock::now();
        const ProcessResult result = runProcess("/bin/sh", {"-c", c.script}, options);
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_GE(calls, 1);
        EXPECT_LE(calls, elapsed / 50 + 3) << "in " << elapsed << " ms";
    }
}
