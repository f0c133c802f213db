// Writes the seed corpus of fuzz_options into the folder given as argument.
#include "support/HostileFileWriter.h"
#include "support/IffWriter.h"
#include "support/OptionsWriter.h"
#include "support/SeedCorpus.h"

#include <vector>

using vftest::IffWriter;
namespace hostile = vftest::hostile;
using vftest::OptionsSpec;
using vftest::OptionsWriter;
using Bytes = std::vector<uint8_t>;

int main(int argc, char** argv)
{
    vftest::SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;

    // Every seed of this file is derived from the same sample spec.
    OptionsSpec spec = OptionsWriter::sample();
    const Bytes forms = OptionsWriter::write(spec);
    corpus.add("forms.iff", forms);
    // The spec is written again, this time with groups stored as chunks instead of FORMs.
    spec.groupsAsChunks = true;
    corpus.add("chunks.iff", OptionsWriter::write(spec));
    // Keeps the first two thirds of the FORM version, rounded down. The size is doubled before it
    // is divided, so 300 bytes keep 200 and 301 bytes keep 200.
    corpus.add("cut.iff", Bytes(forms.begin(), forms.begin() + forms.size() * 2 / 3));
    // SCEN appears at the top level and ESTB appears inside OPTS. Both reuse the first screen and
    // shot of the sample spec, followed by a MARK FORM holding one INFO byte.
    corpus.add("misplaced.iff", IffWriter()
                                    .form("SCEN", OptionsWriter::screen(spec.screens[0]))
                                    .form("OPTS", IffWriter().form("ESTB", OptionsWriter::shot(spec.shots[0])))
                                    .form("MARK", IffWriter().chunk("INFO", Bytes{1}))
                                    .take());
    // 256 screens side by side, each claiming 256 KB.
    corpus.add("small-claims", hostile::smallClaimsSideBySide({"OPTS", "SCEN"}, IffWriter().chunk("INFO", std::vector<uint8_t>{1, 0}).take()));
    // The value returned by finish becomes the exit status.
    return corpus.finish();
}
