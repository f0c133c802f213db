// Writes a seed corpus of midgame files into the folder given as argument.
#include "support/HostileFileWriter.h"
#include "support/IffWriter.h"
#include "support/MidgameWriter.h"
#include "support/SeedCorpus.h"

using namespace vftest;

int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;
    corpus.add("texts", midgameFile({midgameForm("MG01", {{"DATA", {"In the year 2015", "the war began"}},
                                                          {"SPOK", {"Pilot, report."}}}),
                                     midgameForm("MG33", {{"DATA", {"", "lost"}, true}})}));
    corpus.add("unknown", midgameFile({midgameForm("MG99", {{"DATA", {"skipped"}}})}));
    // 256 midgames side by side, each text group claiming 256 KB.
    corpus.add("small-claims", hostile::smallClaimsSideBySide({"MG01", "DATA"}, IffWriter().chunk("TEXT", std::string("abc")).take()));
    return corpus.finish();
}
