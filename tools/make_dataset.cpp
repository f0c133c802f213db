// Writes the synthetic game data set into a folder (default "./assets"), for
// running the game without the game's own data.
#include "support/SyntheticDataSet.h"

#include <cstdio>
#include <exception>

int main(int argc, char* argv[])
{
    const char* folder = argc > 1 ? argv[1] : "./assets";
    try {
        const vftest::SyntheticDataSet set = vftest::writeSyntheticDataSet(folder);
        for (const auto& [name, entries] : set.archives)
            std::printf("%s/%s: %zu entries\n", folder, name.c_str(), entries);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vf_make_dataset: %s\n", error.what());
        return 1;
    }
    return 0;
}
