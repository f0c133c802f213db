// Writes a seed corpus of object viewer lists into the folder given as argument.
#include "support/ObjViewWriter.h"
#include "support/SeedCorpus.h"

using namespace vftest;

int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;
    corpus.add("list", objview::listFile({objview::record("f16", "F-16", objview::rawDistance(406.5)),
                                          objview::record("mig29", "MiG-29", objview::rawDistance(300))}));
    corpus.add("partial", objview::listFile({objview::record("a", "b", 1)}, {1, 2, 3}));
    corpus.add("empty", objview::listFile({}));
    // A list whose FORMs claim 64 MB, once, side by side and nested.
    corpus.addClaimingForms("claims", {"VIEW", "OBJS"}, objview::record("a", "b", 1));
    return corpus.finish();
}
