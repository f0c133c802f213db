/*
 * Checks that HXMidgame turns an IFF file into lists of texts keyed by form tag: each handled MGnn
 * form's DATA and SPOK groups add their TEXT chunks, in file order, to the list for that tag. The
 * helpers parse with output captured and read back one key. The tests cover unhandled types and
 * tags being reported, repeated parsing appending, lookup of an absent key inserting it, and
 * truncated input that must not fail.
 */
#include "formats/HXMidgame.h"

#include "support/IffWriter.h"
#include "support/MidgameWriter.h"
#include "support/OutputCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vftest;
using Texts = std::vector<std::string>;

namespace {

// A fresh HXMidgame per call keeps lists from earlier cases out. The capture is stopped before it
// is read, so *out holds just this parse's messages.
Texts textsAfter(const std::vector<uint8_t>& file, const std::string& key, std::string* out = nullptr)
{
    HXMidgame midgame;
    OutputCapture capture;
    midgame.parse(file.data(), file.size());
    capture.stop();
    if (out) *out = capture.out();
    // Every parse, whole or cut short, must leave no form key current once it returns.
    EXPECT_TRUE(midgame.currentKey.empty());
    return midgame.textsOf(key);
}

// Wraps raw bytes in one TEXT chunk so a case can place a NUL, or leave it out, byte by byte.
std::vector<uint8_t> textChunk(const std::vector<uint8_t>& body)
{
    return IffWriter().chunk("TEXT", body).take();
}

TEST(HXMidgame, TextsAreNumberedInFileOrderAcrossGroupsAndForms)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* key;
        Texts expected;
    };
    // The MG12 case puts an MG15 form between two MG12 forms, and the later MG12 texts still
    // continue MG12's list: lists follow the tag, not adjacency.
    const std::vector<Case> cases = {
        {"one DATA group", midgameFile({midgameForm("MG01", {{"DATA", {"one", "two"}}})}), "MG01", {"one", "two"}},
        {"SPOK after DATA continues the numbering",
         midgameFile({midgameForm("MG02", {{"DATA", {"a", "b", "c"}}, {"SPOK", {"spoken"}}})}), "MG02",
         {"a", "b", "c", "spoken"}},
        {"SPOK before DATA", midgameFile({midgameForm("MG05", {{"SPOK", {"s"}}, {"DATA", {"d"}}})}), "MG05", {"s", "d"}},
        {"two FORMs of one key add to one list",
         midgameFile({midgameForm("MG12", {{"DATA", {"first"}}}), midgameForm("MG15", {{"DATA", {"other"}}}),
                      midgameForm("MG12", {{"SPOK", {"second"}}})}),
         "MG12", {"first", "second"}},
        {"a group written as a plain chunk reads alike",
         midgameFile({midgameForm("MG16", {{"DATA", {"x"}, true}, {"SPOK", {"y"}, true}})}), "MG16", {"x", "y"}},
        {"an empty text still takes an index",
         midgameFile({IffWriter().form("MG17", IffWriter().form("DATA", IffWriter()
                                                                         .chunk("TEXT", std::vector<uint8_t>{})
                                                                         .chunk("TEXT", std::string("after"))))
                          .take()}),
         "MG17", {"", "after"}},
        {"a text ends at its first NUL",
         midgameFile({IffWriter().form("MG20", IffWriter().form("DATA", textChunk({'A', 'B', 'C', 0, 'D', 'E'}))).take()}),
         "MG20", {"ABC"}},
        {"a text without NUL takes the whole chunk",
         midgameFile({IffWriter().form("MG33", IffWriter().form("DATA", textChunk({'H', 'I'}))).take()}), "MG33",
         {"HI"}},
        {"every listed key is read",
         midgameFile({midgameForm("MG34", {{"DATA", {"34"}}}), midgameForm("MG36", {{"DATA", {"36"}}})}), "MG36",
         {"36"}},
    };
    for (const Case& c : cases) EXPECT_EQ(textsAfter(c.file, c.key), c.expected) << c.what;
}

TEST(HXMidgame, AMidgameTypeNotListedIsSkippedWholeAndReported)
{
    // The unhandled MG03 comes first, so this also shows that skipping it leaves the following
    // MG01 form readable.
    const auto file = midgameFile({midgameForm("MG03", {{"DATA", {"lost"}}}), midgameForm("MG01", {{"DATA", {"kept"}}})});
    HXMidgame midgame;
    OutputCapture capture;
    midgame.parse(file.data(), file.size());
    capture.stop();
    EXPECT_NE(capture.out().find("MG03 not handled\n"), std::string::npos) << capture.out();
    // count rather than textsOf, because textsOf would insert the key itself.
    EXPECT_EQ(midgame.texts.count("MG03"), 0u);
    EXPECT_EQ(midgame.textsOf("MG01"), Texts{"kept"});
}

TEST(HXMidgame, UnknownTagsInsideAMidgameAreReportedAndTheRestIsRead)
{
    // JUNK sits directly in MG01 and NOTE inside its DATA group; both levels must report the tag
    // and keep reading.
    const auto file = IffWriter()
                          .form("MG01", IffWriter()
                                            .chunk("JUNK", std::string("xx"))
                                            .form("DATA", IffWriter().chunk("NOTE", std::string("n")).chunk("TEXT", std::string("t"))))
                          .take();
    std::string out;
    EXPECT_EQ(textsAfter(file, "MG01", &out), Texts{"t"});
    EXPECT_NE(out.find("JUNK not handled"), std::string::npos) << out;
    EXPECT_NE(out.find("NOTE not handled"), std::string::npos) << out;
}

TEST(HXMidgame, ParsingAddsAndNeverRemoves)
{
    const auto file = midgameFile({midgameForm("MG01", {{"DATA", {"a", "b"}}})});
    HXMidgame midgame;
    OutputCapture capture;
    midgame.parse(file.data(), file.size());
    // The second parse of the same bytes appends, giving a, b, a, b: nothing clears earlier lists.
    midgame.parse(file.data(), file.size());
    EXPECT_EQ(midgame.textsOf("MG01"), (Texts{"a", "b", "a", "b"}));
}

TEST(HXMidgame, LookingUpAKeyTheFileDidNotGiveAddsItEmpty)
{
    HXMidgame midgame;
    // textsOf on an absent key returns an empty list and inserts that key into texts.
    EXPECT_TRUE(midgame.textsOf("MG99").empty());
    EXPECT_EQ(midgame.texts.count("MG99"), 1u);
    // A parser that has read nothing already has a max_load_factor of 1 and at least 8 buckets.
    EXPECT_EQ(midgame.texts.max_load_factor(), 1.0f);
    EXPECT_GE(midgame.texts.bucket_count(), 8u);
}

TEST(HXMidgame, DamagedFilesGiveWhatTheyHoldWithoutFailing)
{
    const auto whole = midgameFile({midgameForm("MG01", {{"DATA", {"first line", "second line"}}})});
    // Every prefix length from 0 to the full file is parsed, the empty one passed as nullptr; no
    // cut may yield more than the two texts the whole file holds.
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        HXMidgame midgame;
        OutputCapture capture;
        midgame.parse(part.empty() ? nullptr : part.data(), part.size());
        capture.stop();
        EXPECT_LE(midgame.textsOf("MG01").size(), 2u) << cut;
    }
    HXMidgame midgame;
    midgame.parse(nullptr, 0);
    EXPECT_TRUE(midgame.texts.empty());
}

} // namespace
