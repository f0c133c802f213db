#include <gtest/gtest.h>

#include "support/ProcessRunner.h"
#include "support/TempDir.h"

#include <ostream>
#include <string>
#include <vector>

using namespace vftest;

namespace {

struct Case {
    const char* name;
    std::vector<std::string> args;
};

// How a case appears in test names and listings: its name and arguments,
// the same on every run (without this, the case's raw bytes, pointers
// included, would be printed).
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name << ":";
    for (const std::string& arg : c.args)
        *os << " '" << arg << "'";
}

class HellocheckTest : public ::testing::TestWithParam<Case> {};

TEST_P(HellocheckTest, PrintsGreetingOnlyAndSucceeds)
{
    TempDir dir;
    ProcessOptions opt;
    opt.workingDir = dir.path();
    opt.timeout = std::chrono::seconds(60);  // a loaded machine may start it slowly
    const ProcessResult r = runProcess(programPath("hellocheck"), GetParam().args, opt);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Hello, World!\n");
    EXPECT_EQ(r.out.size(), 14u);
    EXPECT_EQ(r.err, "");
    // It reads and writes no files.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

INSTANTIATE_TEST_SUITE_P(Arguments, HellocheckTest,
                         ::testing::Values(Case{"none", {}}, Case{"one", {"--help"}},
                                           Case{"several", {"a", "-x", "", "./assets/config.ini"}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
