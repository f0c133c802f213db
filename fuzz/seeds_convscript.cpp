// Writes a seed corpus of conversation scripts into the folder given as argument.
#include "support/ConvWriter.h"
#include "support/SeedCorpus.h"

using namespace vftest;

// Builds conversation scripts with ConvScriptBuilder and adds them to the seed corpus: one using
// every record the builder offers, the same bytes imploded, and a short text script.
int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;
    ConvScriptBuilder all;
    all.location("room").figure("guard", 10, 20).figure("red1", 30, 40)
        .location("room").text(7, "Hello $N")
        .closeUp("pilot", 13, "room", 190, "Close", 9, "hello", true)
        .figureText("guard", 11, "Talk $C")
        .choice().more("yes").separator().more("no")
        .prefix14().wingman().text(5, "With $W");
    corpus.add("all", all.bytes());
    corpus.add("imploded", implodedConversation(all.bytes()));
    ConvScriptBuilder text;
    // A text record, a continuation line, then three bytes that raw appends as given.
    text.text(5, "One").more("Two", "voice").raw({5, 13, 200});
    corpus.add("text", text.bytes());
    return corpus.finish();
}
