// Writes the synthetic game data set into a folder (default "./assets"), for
// running the game without the game's own data, and says in one line what
// it wrote.
#include "support/SyntheticDataSet.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char* argv[])
{
    const char* folder = argc > 1 ? argv[1] : "./assets";
    try {
        const vftest::SyntheticDataSet set = vftest::writeSyntheticDataSet(folder);
        // The screen that says a file is missing or damaged writes with it.
        vftest::writeNoticeFont(folder);
        std::string written;
        for (const auto& [name, entries] : set.archives)
            written += (written.empty() ? "" : ", ") + name + " (" + std::to_string(entries) + " files)";
        for (const std::string& name : set.looseFiles) written += ", " + name;
        std::printf("vf_make_dataset: wrote %s into %s: palette, fonts (and the notice screen's), mouse, main menu, a two-shot intro with its "
                    "tune and voice, music banks, voice clips and sound effects, an aircraft and a tank, terrain, "
                    "world, missions, intelligence, pilot, HUD, cockpit, plaques, navigation map, smoke set, a "
                    "conversation with a choice, the registration, kill board, catalogue, training and save/load art, and a "
                    "campaign of two flights\n",
                    written.c_str(), folder);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vf_make_dataset: %s\n", error.what());
        return 1;
    }
    return 0;
}
