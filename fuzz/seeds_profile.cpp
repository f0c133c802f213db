// Writes a seed corpus of pilot profiles into the folder given as argument.
#include "support/ProfileWriter.h"
#include "support/SeedCorpus.h"

using namespace vftest;

int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;
    ProfileWriter full;
    // Every section of the full profile is set through one chain of calls.
    full.version(1).info(3, "Profile", "Vantor Base").speech(9).options({3, 0, 5});
    full.messages({{1, "Engaging"}, {7, "Bye"}}).asks({{"A", "x"}, {"B", "y"}});
    full.ai().maneuvers({0x0201, 0x0403}).goals({2, 4}).attributes({1, 2, 3, 4, 5, 6, 7, 8, 9});
    corpus.add("profile", full.build());
    // The AI section here has a single attribute, against nine in the full profile.
    corpus.add("default-attributes", ProfileWriter().ai().attributes({1}).build());
    // Only the info section is written, with a zero first argument and an empty second string.
    corpus.add("radio-only", ProfileWriter().info(0, "", "Wingman").build());
    return corpus.finish();
}
