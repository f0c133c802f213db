// The layering check that the test command runs first: it reads the folder
// levels from the README's layout table and rejects any include that reaches
// a higher level, and two folders of one level that include each other
// unless their row says they may.
#include "support/BuildPaths.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace vftest;
namespace fs = std::filesystem;

namespace {

// The project's own source tree: checked as a whole in the first test, and the source of the
// README that every temporary tree copies.
const fs::path ourTree = vftest::sourceDir();
const fs::path script = ourTree / "scripts" / "check-layers";

// Runs the script on one root; the tests expect exit code 0 when nothing offends, 1 when offences
// are found and 2 when the README gives no levels, with offences on stdout and errors on stderr.
ProcessResult checkLayers(const fs::path& root)
{
    return runProcess(script, {root.string()});
}

// A tree laid out like ours, with the project's own README (so its real level
// table) and a file of each level that includes only what it may.
struct Tree {
    // Each Tree owns its own temporary folder, so every case in a loop starts from the same clean
    // layout.
    TempDir dir;

    Tree()
    {
        // The README is copied rather than written, so these trees obey the project's real level
        // table; changing that table changes what the cases below must expect.
        fs::copy_file(ourTree / "README.md", dir / "README.md");
        dir.write("data/ByteStream.h", "#pragma once\n#include <cstdint>\n");
        dir.write("platform/Clock.h", "#pragma once\n#include \"data/ByteStream.h\"\n");
        // Display reaches engine here in one direction only; a later case adds the reverse include
        // to make the two folders of one level include each other.
        dir.write("display/Screen.cpp", "#include \"engine/Clock.h\"\n#include \"display/Screen.h\"\n");
        dir.write("audio/Mixer.cpp", "#include \"display/Screen.h\"\n#include \"audio/Mixer.h\"\n");
        dir.write("career/Career.h", "#pragma once\n#include \"data/ByteStream.h\"\n");
        dir.write("render/Scene.cpp", "#include \"audio/Mixer.h\"\n#include \"career/Career.h\"\n");
        // The simulation's two folders may read each other.
        dir.write("flight/Plane.cpp", "#include \"mission/Actor.h\"\n#include \"render/Scene.h\"\n");
        // Together with flight/Plane.cpp this makes flight and mission include each other, which
        // passes only because their row allows it.
        dir.write("mission/Actor.cpp", "#include \"flight/Plane.h\"\n");
        dir.write("cockpit/Hud.cpp", "#include \"mission/Actor.h\"\n");
        dir.write("sortie/Flight.cpp", "#include \"cockpit/Hud.h\"\n");
        dir.write("frontend/Menu.cpp", "#include \"render/Scene.h\"\n#include \"sortie/Flight.h\"\n");
        // Support is not a folder with a level, so any level may include it.
        dir.write("game/Startup.cpp", "#include \"frontend/Menu.h\"\n#include \"support/Writer.h\"\n");
        dir.write("vr/main.cpp", "#include \"game/Startup.h\"\n");
    }
};

} // namespace

// Any change to the source or to the README's table that breaks the rule makes this test fail.
TEST(CheckLayers, TheProjectItselfKeepsTheRule)
{
    const ProcessResult r = checkLayers(ourTree);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

TEST(CheckLayers, ATreeThatKeepsTheRulePasses)
{
    Tree tree;
    const ProcessResult r = checkLayers(tree.dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // A passing run still prints this line, so success is visible in the output and not only in
    // the exit code.
    EXPECT_NE(r.out.find("no upward include"), std::string::npos) << r.out;
}

TEST(CheckLayers, APlantedUpwardIncludeFailsAndIsPrinted)
{
    struct Case {
        std::string file;
        std::string text;
        std::string printed;  // expected in the output; empty when the file is fine
    };
    // Each case adds one file to a fresh tree. An offence is printed as the path, the line number
    // and the include line as written, with its spacing kept (see display/Texture.cpp). Angle
    // brackets, "../" paths and nested folders such as frontend/events count as well.
    const std::vector<Case> cases = {
        {"engine/GameEngine.cpp", "#include <cstdio>\n\n#include \"frontend/Menu.h\"\n",
         "engine/GameEngine.cpp:3: #include \"frontend/Menu.h\""},
        {"data/Archive.h", "#pragma once\n#include \"engine/Loader.h\"\n", "data/Archive.h:2: #include \"engine/Loader.h\""},
        {"display/Texture.cpp", "  #  include \"render/Scene.h\"\n", "display/Texture.cpp:1:   #  include \"render/Scene.h\""},
        {"input/Keys.cpp", "#include <game/Services.h>\n", "input/Keys.cpp:1: #include <game/Services.h>"},
        {"audio/Bank.cpp", "#include \"../render/Scene.h\"\n", "audio/Bank.cpp:1: #include \"../render/Scene.h\""},
        {"frontend/events/Deep.h", "#include \"game/Startup.h\"\n", "frontend/events/Deep.h:1: #include \"game/Startup.h\""},
        {"game/Services.cpp", "#include \"vr/VRScreen.h\"\n", "game/Services.cpp:1: #include \"vr/VRScreen.h\""},
        // Drawing knows no mission; what shows the simulation never reaches the activity running it.
        {"render/NavMap.cpp", "#include \"mission/Mission.h\"\n", "render/NavMap.cpp:1: #include \"mission/Mission.h\""},
        {"cockpit/Radar.cpp", "#include \"sortie/Flight.h\"\n", "cockpit/Radar.cpp:1: #include \"sortie/Flight.h\""},
        {"flight/Plane.h", "#include \"cockpit/Hud.h\"\n", "flight/Plane.h:1: #include \"cockpit/Hud.h\""},
        {"career/Career.cpp", "#include \"frontend/Menu.h\"\n", "career/Career.cpp:1: #include \"frontend/Menu.h\""},
        // Allowed: same level one way, lower level, folders without a level, comments.
        {"render/Sky.cpp", "#include \"render/Scene.h\"\n#include \"career/Career.h\"\n", ""},
        {"formats/Gameflow.cpp", "#include \"career/Career.h\"\n", ""},
        {"desktop/main.cpp", "#include \"vr/VRChoices.h\"\n#include \"tools/Tool.h\"\n", ""},
        {"engine/Loader.cpp", "// #include \"game/Startup.h\" would break the rule\n#include \"Loader.h\"\n", ""},
        {"display/Screen.h", "#include \"support/GlWindow.h\"\n#include <SDL.h>\n", ""},
    };
    for (const Case& c : cases) {
        // A fresh tree per case leaves the planted include as the only offence, so the summary
        // must read exactly one.
        Tree tree;
        tree.dir.write(c.file, c.text);
        const ProcessResult r = checkLayers(tree.dir.path());
        if (c.printed.empty()) {
            EXPECT_EQ(r.exitCode, 0) << c.file << "\n" << r.out << r.err;
        } else {
            EXPECT_EQ(r.exitCode, 1) << c.file << "\n" << r.out << r.err;
            EXPECT_NE(r.out.find(c.printed), std::string::npos) << r.out;
            // The summary counts include lines, not files.
            EXPECT_NE(r.out.find("1 include(s) reach a higher level"), std::string::npos) << r.out;
        }
    }
}

TEST(CheckLayers, EveryOffenceIsPrintedNotOnlyTheFirst)
{
    Tree tree;
    // Two offences in one file and one in another: all three lines and a total of 3 show that the
    // scan goes on after the first hit.
    tree.dir.write("engine/A.cpp", "#include \"audio/Mixer.h\"\n#include \"game/Startup.h\"\n");
    tree.dir.write("data/B.cpp", "#include \"display/Screen.h\"\n");
    const ProcessResult r = checkLayers(tree.dir.path());
    EXPECT_EQ(r.exitCode, 1);
    for (const char* line : {"engine/A.cpp:1: #include \"audio/Mixer.h\"", "engine/A.cpp:2: #include \"game/Startup.h\"",
                             "data/B.cpp:1: #include \"display/Screen.h\"", "3 include(s) reach a higher level"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST(CheckLayers, AReadmeWithoutTheLevelTableIsAnError)
{
    // A bare folder rather than a Tree: the README has a Layout heading but no table.
    TempDir dir;
    dir.write("README.md", "# Project\n\n## Layout\n\nNo table here.\n");
    dir.write("engine/A.cpp", "#include \"game/Startup.h\"\n");
    const ProcessResult r = checkLayers(dir.path());
    // Exit 2 rather than 1, even though engine/A.cpp would offend, so a missing table is reported
    // as its own error and not as offences.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("no folder levels found"), std::string::npos) << r.err;
}

TEST(CheckLayers, FoldersOfOneLevelIncludingEachOtherFailUnlessTheirRowAllowsIt)
{
    struct Case {
        std::string a, aText, b, bText;
        bool allowed;
    };
    // Each case writes one include in each direction between two folders that share a level;
    // either include alone would pass.
    const std::vector<Case> cases = {
        {"engine/Loop.cpp", "#include \"display/Screen.h\"\n", "display/Screen.cpp", "#include \"engine/Clock.h\"\n", false},
        {"career/Save.cpp", "#include \"formats/Gameflow.h\"\n", "formats/Gameflow.cpp", "#include \"career/Career.h\"\n", false},
        {"audio/Voice.cpp", "#include \"formats/Mission.h\"\n", "formats/Mission.cpp", "#include \"audio/Mixer.h\"\n", false},
        // The simulation's row says its two folders may read each other (the tree already has both directions).
        {"flight/Weapon.cpp", "#include \"mission/Actor.h\"\n", "mission/Script.cpp", "#include \"flight/Weapon.h\"\n", true},
    };
    for (const Case& c : cases) {
        Tree tree;
        tree.dir.write(c.a, c.aText);
        tree.dir.write(c.b, c.bText);
        const ProcessResult r = checkLayers(tree.dir.path());
        if (c.allowed) {
            EXPECT_EQ(r.exitCode, 0) << c.a << "\n" << r.out << r.err;
            // An allowed pair gives no offence lines to look for.
            continue;
        }
        EXPECT_EQ(r.exitCode, 1) << c.a << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find(c.a + ":1: " + c.aText.substr(0, c.aText.size() - 1)), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.b + ":1: " + c.bText.substr(0, c.bText.size() - 1)), std::string::npos) << r.out;
        // The pair is counted once, not once per direction.
        EXPECT_NE(r.out.find("1 pair(s) of folders of one level include each other"), std::string::npos) << r.out;
    }
}
