/*
 * Checks DefaultBindings::install with a Keyboard, each test in its own temporary directory. Given
 * "none", or a file that does not open, install writes the built-in bindings to
 * default_bindings.cfg in the working directory and registers them. Given a file that opens, it
 * registers only that file's bindings and writes nothing. With no file name it takes the one set
 * under [input] BINDINGS_FILE in Config, and writes the defaults when none is set.
 */
#include <gtest/gtest.h>

#include "input/BindingsFile.h"
#include "data/Config.h"
#include "input/DefaultBindings.h"
#include "input/InputMap.h"
#include "input/Keyboard.h"
#include "support/IniWriter.h"
#include "support/TempDir.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The built-in bindings as the player's file shows them, in registration order.
const char* const kExpectedLines[] = {
    "4,3,-1,0,1", "5,3,-1,1,1", "1,1,-1,1,1", "3,1,-1,2,1", "2,1,-1,3,1", "8,0,-1,41,1",
    "2001,0,-1,46,1", "2002,0,-1,45,1", "2003,0,-1,30,1", "2004,0,-1,31,1", "2005,0,-1,32,1",
    "2006,0,-1,33,1", "2007,0,-1,34,1", "2008,0,-1,35,1", "2009,0,-1,36,1", "2010,0,-1,37,1",
    "2011,0,-1,38,1", "2012,0,-1,39,1", "2013,0,-1,4,1", "2014,0,-1,60,1", "2015,0,-1,61,1",
    "2016,0,-1,62,1", "2017,0,-1,58,1", "2018,0,-1,82,1", "2019,0,-1,81,1", "2020,0,-1,80,1",
    "2021,0,-1,79,1", "2022,0,-1,44,1", "2023,0,-1,16,1", "2024,0,-1,15,1", "2025,0,-1,5,1",
    "2026,0,-1,9,1", "2027,0,-1,23,1", "2028,0,-1,21,1", "2029,0,-1,7,1", "2030,0,-1,26,1",
    "2031,0,-1,17,1", "2032,0,-1,51,1", "2033,0,-1,52,1", "2034,0,-1,47,1", "2035,0,-1,48,1",
    "2036,0,-1,6,1", "2037,0,-1,30,1", "2038,0,-1,31,1", "2039,0,-1,32,1", "2040,0,-1,33,1",
    "2041,0,-1,34,1", "2042,0,-1,64,1", "2043,0,-1,59,1", "2044,0,-1,63,1", "2045,0,-1,65,1",
    "2046,0,-1,66,1", "2060,0,-1,67,1", "2061,0,-1,68,1", "2047,0,-1,19,1", "2048,0,-1,28,1",
    "2049,0,-1,41,1", "2065,0,-1,54,1", "2066,0,-1,55,1", "2067,0,-1,8,1",
    "2050,3,-1,0,1", "2051,3,-1,1,1",
    "2052,0,-1,35,1", "2053,0,-1,36,1", "2054,0,-1,37,1", "2059,0,-1,25,1", "2062,0,-1,10,1",
    "2063,0,-1,12,1", "2064,0,-1,14,1",
    "2022,4,0,0,1", "2027,4,0,1,1", "2028,4,0,2,1", "2030,4,0,3,1", "2002,4,0,9,1", "2001,4,0,10,1",
    "2025,4,0,11,1", "2026,4,0,13,1", "2024,4,0,12,1", "2013,4,0,14,1", "2047,4,0,6,1", "2031,4,0,4,1",
    "2055,5,0,0,1", "2056,5,0,1,-1", "2057,5,0,2,1", "2058,5,0,3,-1", "12,5,0,0,1", "13,5,0,1,-1",
    "14,4,0,0,1", "15,4,0,1,1", "18,4,0,4,1", "19,4,0,6,1",
    "16,2,-1,0,1", "17,2,-1,1,1",
};

// getline drops each newline; a final newline adds no empty line, while a last line without one is
// still kept.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The lines of each action, in order: the order between actions means nothing.
std::map<int, std::vector<std::string>> byAction(const std::vector<std::string>& lines)
{
    std::map<int, std::vector<std::string>> out;
    for (const std::string& line : lines)
        out[std::stoi(line)].push_back(line);
    return out;
}

class DefaultBindingsTest : public ::testing::Test {
protected:
    // SDL's event subsystem is started before each test; a fatal failure in SetUp keeps the test
    // body from running.
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }

    vftest::TempDir dir;
    // Declared after dir, so the directory exists when cwd moves into it; relative names such as
    // default_bindings.cfg and mine.cfg then resolve inside it.
    vftest::ScopedChdir cwd{dir.path()};
    Keyboard keyboard;
};

TEST_F(DefaultBindingsTest, TheDefaultFileHoldsEveryBuiltInBindingOnePerLine)
{
    DefaultBindings::install(keyboard, "none");
    const std::string text = vftest::readFileText(dir / "default_bindings.cfg");
    const auto lines = splitLines(text);
    // 93 lines but 81 actions: some actions have more than one binding, such as 2022 with a type 0
    // line and a type 4 line.
    ASSERT_EQ(lines.size(), 93u);
    for (const std::string& line : lines) {
        // Four commas means exactly five fields, so no line carries extra text that parseLine
        // would ignore after the scale.
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 4) << line;
        EXPECT_TRUE(BindingsFile::parseLine(line).has_value()) << line;
    }
    // Comparing per action keeps the test from failing on the order between actions, while each
    // action's own line order must still match.
    EXPECT_EQ(byAction(lines), byAction({std::begin(kExpectedLines), std::end(kExpectedLines)}));
    EXPECT_EQ(keyboard.inputMap()->actions().size(), 81u);
}

TEST_F(DefaultBindingsTest, DefaultsAreRewrittenAtEveryStartWithNone)
{
    // The stale content is replaced in full rather than appended to, so the file still has exactly
    // 93 lines.
    dir.write("default_bindings.cfg", "stale\n");
    DefaultBindings::install(keyboard, "none");
    EXPECT_EQ(splitLines(vftest::readFileText(dir / "default_bindings.cfg")).size(), 93u);
}

TEST_F(DefaultBindingsTest, AFileThatOpensReplacesTheDefaults)
{
    dir.write("mine.cfg", "8,0,-1,20,1\n2022,4,0,0,1\n");
    DefaultBindings::install(keyboard, "mine.cfg");
    // Loading a user file writes no defaults file.
    EXPECT_FALSE(std::filesystem::exists(dir / "default_bindings.cfg"));
    const auto& actions = keyboard.inputMap()->actions();
    EXPECT_EQ(actions.size(), 2u);
    // Action 8 holds only the file's binding with code 20, not the built-in code 41, so the file
    // replaces the defaults rather than adding to them.
    EXPECT_EQ(actions.at(8).bindings, (std::vector<InputBinding>{{0, -1, 20, 1}}));
}

TEST_F(DefaultBindingsTest, AFileThatDoesNotOpenFallsBackToTheDefaults)
{
    DefaultBindings::install(keyboard, "missing.cfg");
    EXPECT_EQ(splitLines(vftest::readFileText(dir / "default_bindings.cfg")).size(), 93u);
    // The fallback also registers the built-ins: action 2056 gets its type 5 binding with scale
    // -1.
    EXPECT_EQ(keyboard.inputMap()->actions().at(2056).bindings, (std::vector<InputBinding>{{5, 0, 1, -1}}));
}

TEST_F(DefaultBindingsTest, TheSettingNamesTheFile)
{
    dir.write("pad.cfg", "2022,4,0,0,1\n");
    const std::string ini = vftest::IniWriter().section("input").entry("BINDINGS_FILE", "pad.cfg").text();
    // The setting comes from INI text in memory; install with no argument then reads pad.cfg as
    // named there.
    ASSERT_TRUE(Config::instance()->loadFromMemory(ini.data(), ini.size()));
    DefaultBindings::install(keyboard);
    EXPECT_EQ(keyboard.inputMap()->actions().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir / "default_bindings.cfg"));
}

TEST_F(DefaultBindingsTest, WithNoSettingTheDefaultsAreWritten)
{
    DefaultBindings::install(keyboard);
    EXPECT_TRUE(std::filesystem::exists(dir / "default_bindings.cfg"));
    // With no file named, the defaults are both written and registered.
    EXPECT_EQ(keyboard.inputMap()->actions().size(), 81u);
}

} // namespace
