/*
 * Checks Config, a reader of INI-style settings, through its getters for integers, booleans and
 * strings, each taking a section, a key and a default. Most tests build text with IniWriter, write
 * it into a temporary folder and load it through loadText, as start-up loads a real file, then
 * compare each getter's result with its default or the parsed value. Further tests cover
 * case-insensitive names, null names, layout details of the file, failed loads keeping earlier
 * settings, a load replacing everything held before, the process-wide instance, and setInt leaving
 * the file on disk unchanged.
 */
#include <gtest/gtest.h>

#include "data/Config.h"
#include "support/IniWriter.h"
#include "support/TempDir.h"

#include <climits>
#include <filesystem>
#include <functional>
#include <string>

using namespace vftest;

namespace {

// Loads settings text through a real file, as start-up does.
void loadText(Config& config, const TempDir& dir, const std::string& text)
{
    // A fatal assertion in a helper returns only from the helper, so a failed load lets the test
    // go on and its checks then see defaults.
    ASSERT_TRUE(config.load(dir.write("config.ini", text)));
}

struct IntCase {
    const char* value;
    // Every lookup uses 77 as the default, so 77 in this table means the value was rejected.
    int expected;  // with default 77
};

struct BoolCase {
    const char* value;
    // Values that keep the default are checked with both false and true, so a parse that always
    // yields one boolean cannot pass by chance.
    int expected;  // 1 true, 0 false, -1 the default (checked with both defaults)
};

} // namespace

TEST(Config, IntegerValues)
{
    const std::string longest(62, '0');  // 63 characters with the final digit
    // The table accepts decimal with an optional sign and hex after 0x or 0X, and rejects a bare
    // prefix, trailing text ("640x480" is not 640) and anything beyond the int range, such as
    // 4294968320 = 2^32 + 1024, which would wrap round to 1024.
    const IntCase cases[] = {
        {"1024", 1024},
        {"0x400", 1024},
        {"0X1f", 31},
        {"0x", 77},
        {"0X", 77},
        {"-5", -5},
        {"+7", 7},
        {"640x480", 77},
        {"12abc", 77},
        {"abc", 77},
        {"-", 77},
        {"0", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"0x7fffffff", INT_MAX},
        // Out of the int range: malformed rather than wrapped round.
        {"2147483648", 77},
        {"4294968320", 77},
        {"0xFFFFFFFF", 77},
        {"99999999999999999999999", 77},
        {"", 77},
    };
    IniWriter ini;
    ini.section("Window");
    for (size_t i = 0; i < std::size(cases); ++i) ini.entry("k" + std::to_string(i), cases[i].value);
    // Probes the length limit: 62 zeros and "7" is 63 characters and reads as 7, while one more
    // zero makes 64 and gives the default.
    ini.entry("longest", longest + "7").entry("toolong", longest + "07");

    TempDir dir;
    Config config;
    loadText(config, dir, ini.text());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string key = "k" + std::to_string(i);
        EXPECT_EQ(config.getInt("Window", key.c_str(), 77), cases[i].expected) << "value \"" << cases[i].value << "\"";
    }
    EXPECT_EQ(config.getInt("Window", "longest", 77), 7) << "63 characters are read";
    EXPECT_EQ(config.getInt("Window", "toolong", 77), 77) << "64 characters give the default";
}

TEST(Config, BooleanValues)
{
    // As the table has it, "10" counts as true while "2" and "-1" keep the default, and "OF"
    // counts as false while "o" and "ox" keep it.
    const BoolCase cases[] = {
        {"on", 1}, {"ON", 1}, {"oN", 1}, {"Yes", 1}, {"y", 1}, {"1", 1}, {"true", 1}, {"T", 1}, {"10", 1},
        {"off", 0}, {"OF", 0}, {"0", 0}, {"no", 0}, {"N", 0}, {"false", 0}, {"F", 0},
        {"2", -1}, {"o", -1}, {"ox", -1}, {"", -1}, {"maybe", -1}, {"-1", -1},
    };
    IniWriter ini;
    ini.section("Window");
    for (size_t i = 0; i < std::size(cases); ++i) ini.entry("k" + std::to_string(i), cases[i].value);

    TempDir dir;
    Config config;
    loadText(config, dir, ini.text());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string key = "k" + std::to_string(i);
        for (const bool fallback : {false, true}) {
            const bool expected = cases[i].expected < 0 ? fallback : cases[i].expected == 1;
            EXPECT_EQ(config.getBool("Window", key.c_str(), fallback), expected)
                << "value \"" << cases[i].value << "\" with default " << fallback;
        }
    }
}

// Sections and keys are matched in any letter case, whichever side, file or caller, holds the
// other spelling.
TEST(Config, NamesMatchWithoutRegardToCase)
{
    TempDir dir;
    Config config;
    loadText(config, dir,
             IniWriter().section("WINDOW").entry("Width", "640").section("video").entry("FX_Scanlines", "yes").text());
    EXPECT_EQ(config.getInt("Window", "width", 1200), 640);
    EXPECT_EQ(config.getInt("window", "WIDTH", 1200), 640);
    EXPECT_TRUE(config.getBool("Video", "fx_scanlines", false));
    EXPECT_TRUE(config.getBool("VIDEO", "fx_SCANLINES", false));
}

TEST(Config, MissingSectionOrKeyGivesTheDefault)
{
    TempDir dir;
    Config config;
    loadText(config, dir, IniWriter().section("Window").entry("width", "640").text());
    EXPECT_EQ(config.getInt("Window", "height", 800), 800);
    EXPECT_EQ(config.getInt("Game", "width", 5), 5);
    EXPECT_TRUE(config.getBool("Game", "show_fog", true));
    EXPECT_EQ(config.getString("Input", "bindings_file", "none"), "none");
    // Null names give the default too.
    EXPECT_EQ(config.getInt(nullptr, "width", 9), 9);
    EXPECT_EQ(config.getInt("Window", nullptr, 9), 9);
    EXPECT_FALSE(config.getBool(nullptr, "width", false));
    EXPECT_EQ(config.getString("Window", nullptr, "d"), "d");
    // A missing key with a null default gives an empty string.
    EXPECT_EQ(config.getString("Window", "nothing", nullptr), "");
}

// A key that exists with an empty value returns "" rather than the default; surrounding spaces are
// trimmed but inner ones kept, and bytes above 127 pass through unchanged.
TEST(Config, StringValues)
{
    TempDir dir;
    Config config;
    loadText(config, dir,
             IniWriter()
                 .section("Input")
                 .entry("bindings_file", "")
                 .entry("spaced", "   my  keys.cfg   ")
                 .entry("accent", "touches_\xC3\xA9t\xC3\xA9.cfg")
                 .text());
    // The key exists, so its empty value is what the reader gets.
    EXPECT_EQ(config.getString("Input", "bindings_file", "none"), "");
    EXPECT_EQ(config.getString("Input", "spaced", "none"), "my  keys.cfg");
    EXPECT_EQ(config.getString("Input", "accent", "none"), "touches_\xC3\xA9t\xC3\xA9.cfg");
}

// A byte-order mark, CRLF line ends, ";" and "#" comments and a line without "=" are all
// tolerated, and a section opened again under another case adds to the first.
TEST(Config, FileLayoutDetails)
{
    TempDir dir;
    Config config;
    const std::string text = "\xEF\xBB\xBF" +  // UTF-8 byte-order mark
                             IniWriter()
                                 .lineEnd("\r\n")
                                 .section("Window")
                                 .line("; a comment")
                                 .line("# another comment")
                                 .entry("width", "640")
                                 .entry("width", "800")  // the later line replaces the value
                                 .line("not an entry")
                                 .section("Game")
                                 .entry("object_detail", "2")
                                 .section("window")  // the same section again
                                 .entry("height", "600")
                                 .text();
    loadText(config, dir, text);
    EXPECT_EQ(config.getInt("Window", "width", 0), 800);
    EXPECT_EQ(config.getInt("Window", "height", 0), 600);
    EXPECT_EQ(config.getInt("Game", "object_detail", 0), 2);
}

// A failed load returns false and keeps what the previous load read, whether the path is missing,
// a folder or too large.
TEST(Config, LoadFailuresKeepTheDocument)
{
    TempDir dir;
    Config config;
    loadText(config, dir, IniWriter().section("Window").entry("width", "640").text());

    EXPECT_FALSE(config.load(dir / "absent.ini"));
    EXPECT_FALSE(config.load(dir.path()));  // a folder, not a file
    // The semicolons read as a comment, but the whole text is longer than maxFileSize by the
    // length of its header, so the load is refused even though its width line is valid.
    const std::string huge = IniWriter().section("Window").entry("width", "1").text() +
                             std::string(Config::maxFileSize, ';');
    EXPECT_FALSE(config.load(dir.write("huge.ini", huge)));
    EXPECT_EQ(config.getInt("Window", "width", 0), 640);

    // An empty file is read: it leaves no setting.
    EXPECT_TRUE(config.load(dir.write("empty.ini", std::string())));
    // An empty file loads and, like any load, drops the settings held before.
    EXPECT_EQ(config.getInt("Window", "width", 0), 0);
}

// Each load gives the settings of its own text, whatever an earlier load or
// setInt left: a later program start, or a test after another in the same
// program, does not inherit a key its own text does not have.
TEST(Config, ALoadReplacesTheSettingsHeldBefore)
{
    TempDir dir;
    const std::string first = IniWriter()
                                  .section("Window")
                                  .entry("width", "640")
                                  .entry("fullscreen", "yes")
                                  .section("Game")
                                  .entry("object_detail", "2")
                                  .text();
    const std::string second = IniWriter().section("window").entry("WIDTH", "800").text();
    struct Case {
        const char* how;
        std::function<bool(Config&, const std::string&)> load;
    };
    // Both loaders have to replace earlier settings the same way.
    const Case cases[] = {
        {"file", [&](Config& c, const std::string& text) { return c.load(dir.write("config.ini", text)); }},
        {"memory", [](Config& c, const std::string& text) { return c.loadFromMemory(text.data(), text.size()); }},
    };
    for (const Case& c : cases) {
        Config config;
        ASSERT_TRUE(c.load(config, first)) << c.how;
        config.setInt("Extra", "count", 3);
        ASSERT_TRUE(c.load(config, second)) << c.how;
        EXPECT_EQ(config.getInt("Window", "width", 0), 800) << c.how << ": the key of both texts takes the new value";
        EXPECT_FALSE(config.getBool("Window", "fullscreen", false)) << c.how << ": a key of the first text only";
        EXPECT_EQ(config.getInt("Game", "object_detail", 0), 0) << c.how << ": a section of the first text only";
        EXPECT_EQ(config.getInt("Extra", "count", 0), 0) << c.how << ": a value set in memory";
        EXPECT_EQ(config.getInt("Window", "width", 0), 800) << c.how << ": reading changes nothing";
    }
}

TEST(Config, NoFileMeansEveryDefault)
{
    TempDir dir;
    // The working directory is an empty temporary folder, so the relative config path does not
    // exist and each getter falls back to its default.
    ScopedChdir cwd(dir.path());
    Config* config = Config::instance();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(Config::instance(), config);
    EXPECT_FALSE(config->load("./assets/config.ini"));
    EXPECT_EQ(config->getInt("Window", "width", 1200), 1200);
    EXPECT_FALSE(config->getBool("Window", "fullscreen", false));
    EXPECT_EQ(config->getString("Input", "bindings_file", "none"), "none");
    EXPECT_EQ(config->getInt("video", "fx_pixel_scale", 1), 1);
}

// setInt returns the value it stores, adds sections and keys that did not exist, and keeps them in
// memory only: the file's text and modification time are unchanged afterwards.
TEST(Config, SetIntStoresInMemoryOnly)
{
    TempDir dir;
    const std::string text = IniWriter().section("WINDOW").entry("Width", "640").text();
    const auto path = dir.write("config.ini", text);
    const auto stamp = std::filesystem::last_write_time(path);
    {
        Config config;
        ASSERT_TRUE(config.load(path));
        EXPECT_EQ(config.setInt("Window", "width", 2560), 2560);
        EXPECT_EQ(config.setInt("Window", "height", -1440), -1440);
        EXPECT_EQ(config.setInt("Extra", "count", 3), 3);
        EXPECT_EQ(config.setInt(nullptr, "count", 4), 4);

        EXPECT_EQ(config.getInt("Window", "width", 0), 2560);
        // The stored integer reads back as its decimal text through getString.
        EXPECT_EQ(config.getString("window", "HEIGHT", ""), "-1440");
        EXPECT_EQ(config.getInt("extra", "count", 0), 3);
    }
    EXPECT_EQ(readFileText(path), text);
    EXPECT_EQ(std::filesystem::last_write_time(path), stamp);
    EXPECT_EQ(std::filesystem::directory_iterator(dir.path())->path(), path) << "no other file appears";
}
