/*
 * Checks how HXProf reads a pilot profile: a version, a RADI form with info text, speech id,
 * options, messages and asks, and an _AI_ form with maneuvers, goals and attributes. Each test
 * builds a file with ProfileWriter or IffWriter, and parse returns everything printed while it
 * read, so each case can state both the fields and the exact messages. Short chunks print one
 * ByteStream message per failed read and leave 0 in that place. Unknown chunks are printed as not
 * handled. Sizes claimed beyond the end of the file are bounded by the bytes actually there.
 */
#include <gtest/gtest.h>

#include "formats/HXProf.h"
#include "support/ByteWriter.h"
#include "support/IffWriter.h"
#include "support/OutputCapture.h"
#include "support/ProfileWriter.h"

#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace HXProf_test {

using namespace vftest;
using Bytes = std::vector<uint8_t>;
using Attributes = std::array<uint8_t, 9>;

namespace {

// An empty returned string means the parse printed nothing.
std::string parse(HXProf& prof, const Bytes& file)
{
    OutputCapture cap;
    prof.parse(file.data(), file.size());
    return cap.out();
}

// Joins times copies of line, to expect one message for each failed read.
std::string repeated(const std::string& line, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += line;
    return out;
}

} // namespace

TEST(HXProf, StartsEmpty)
{
    const HXProf p;
    EXPECT_EQ(p.version, 0);
    EXPECT_EQ(p.speechId, 0);
    EXPECT_EQ(p.radioName, "");
    EXPECT_TRUE(p.radioMessages.empty());
    EXPECT_TRUE(p.goals.empty());
    EXPECT_EQ(p.attributes, Attributes{});
    EXPECT_EQ(p.fileAttributes, Attributes{});
    EXPECT_FALSE(p.hasAi);
}

TEST(HXProf, ReadsBackFieldForField)
{
    ProfileWriter w;
    w.version(0x0203).info(-7, "Ace of the north", "Vantor Base").speech(9).options({3, 0, 5, 0, 0, 200});
    w.messages({{7, "first"}, {1, "Engaging"}, {7, "second"}, {0, ""}});
    w.asks({{"A", "x"}, {"B", "Where are you?"}, {"A", "y"}});
    w.ai().maneuvers({0x0201, 0x0403, 0xFF07}).goals({2, 4, 5}).attributes({1, 2, 3, 4, 5, 6, 7, 8, 15});
    HXProf p;
    EXPECT_EQ(parse(p, w.build()), "");
    EXPECT_EQ(p.version, 0x0203);
    EXPECT_EQ(p.infoValue, -7);
    EXPECT_EQ(p.profileText, "Ace of the north");
    EXPECT_EQ(p.radioName, "Vantor Base");
    EXPECT_EQ(p.speechId, 9);
    // OPTS 3 0 5 0 0 200 keeps the non-zero bytes in order: 3 5 200.
    EXPECT_EQ(p.options, (std::vector<uint8_t>{3, 5, 200}));
    // Messages are keyed by id: id 7 appears twice and the later "second" wins, while the empty
    // text under id 0 is still stored.
    ASSERT_EQ(p.radioMessages.size(), 3u);
    EXPECT_EQ(p.radioMessages.at(7), "second");
    EXPECT_EQ(p.radioMessages.at(1), "Engaging");
    EXPECT_EQ(p.radioMessages.at(0), "");
    // askTable keeps the last value for each key, so A maps to y, while askValues keeps every
    // value in file order.
    ASSERT_EQ(p.askTable.size(), 2u);
    EXPECT_EQ(p.askTable.at("A"), "y");
    EXPECT_EQ(p.askTable.at("B"), "Where are you?");
    EXPECT_EQ(p.askValues, (std::vector<std::string>{"x", "Where are you?", "y"}));
    EXPECT_TRUE(p.hasAi);
    EXPECT_EQ(p.maneuvers, (std::vector<uint16_t>{0x0201, 0x0403, 0xFF07}));
    EXPECT_EQ(p.goals, (std::vector<uint8_t>{2, 4, 5}));
    EXPECT_EQ(p.attributes, (Attributes{1, 2, 3, 4, 5, 6, 7, 8, 15}));
    EXPECT_EQ(p.fileAttributes, p.attributes);
}

TEST(HXProf, ChunkCases)
{
    struct Case {
        const char* what;
        ProfileWriter writer;
        std::string output;
        // A plain function pointer: the captureless lambdas below convert to it.
        void (*check)(const HXProf&);
    };
    std::vector<Case> cases;
    // A one-byte ATRB gives the default set without any message, unlike the three-byte case next.
    cases.push_back({"one-byte ATRB gives the defaults", ProfileWriter().ai().attributes({1}), "", [](const HXProf& p) {
                         EXPECT_EQ(p.attributes, (Attributes{8, 8, 8, 8, 10, 10, 10, 8, 8}));
                         EXPECT_EQ(p.fileAttributes, p.attributes);
                     }});
    // Nine attributes are read from three bytes: each of the 9 - 3 = 6 missing reads prints a
    // message and gives 0, and with no _AI_ form hasAi stays false.
    cases.push_back({"short ATRB: the missing bytes are 0", ProfileWriter().attributes({4, 5, 6}),
                     repeated("ByteStream: Attempt to read past end of stream (3 >= 3)\n", 6),
                     [](const HXProf& p) {
                         EXPECT_EQ(p.attributes, (Attributes{4, 5, 6, 0, 0, 0, 0, 0, 0}));
                         EXPECT_EQ(p.fileAttributes, p.attributes);
                         EXPECT_FALSE(p.hasAi);
                     }});
    // The bytes 1 2 3 give 0x0201, then 3 as a low byte; the high-byte read fails once and gives
    // 0.
    cases.push_back({"odd MVRS: the last entry's high byte is 0", ProfileWriter().aiChunk("MVRS", {1, 2, 3}),
                     "ByteStream: Attempt to read past end of stream (3 >= 3)\n",
                     [](const HXProf& p) { EXPECT_EQ(p.maneuvers, (std::vector<uint16_t>{0x0201, 0x0003})); }});
    cases.push_back({"MVRS 01 02 03 04", ProfileWriter().aiChunk("MVRS", {1, 2, 3, 4}), "",
                     [](const HXProf& p) { EXPECT_EQ(p.maneuvers, (std::vector<uint16_t>{0x0201, 0x0403})); }});
    cases.push_back({"OPTS 03 00 05", ProfileWriter().options({3, 0, 5}), "",
                     [](const HXProf& p) { EXPECT_EQ(p.options, (std::vector<uint8_t>{3, 5})); }});
    cases.push_back({"last MSGS text without NUL ends at the chunk", ProfileWriter().radioChunk("MSGS", {4, 'h', 'i', 0, 5, 'y', 'o'}), "",
                     [](const HXProf& p) {
                         EXPECT_EQ(p.radioMessages.at(4), "hi");
                         EXPECT_EQ(p.radioMessages.at(5), "yo");
                     }});
    cases.push_back({"ASKS key without value", ProfileWriter().radioChunk("ASKS", {'K', 0}), "", [](const HXProf& p) {
                         EXPECT_EQ(p.askTable.at("K"), "");
                         EXPECT_EQ(p.askValues, (std::vector<std::string>{""}));
                     }});
    // A one-byte INFO fails on its 16-bit number, so the value and both texts stay empty.
    cases.push_back({"INFO cut inside its number", ProfileWriter().radioChunk("INFO", {5}),
                     "ByteStream: Attempt to read short past end of stream (1 >= 1)\n", [](const HXProf& p) {
                         EXPECT_EQ(p.infoValue, 0);
                         EXPECT_EQ(p.profileText, "");
                         EXPECT_EQ(p.radioName, "");
                     }});
    // The bytes 1 0 give infoValue 1 read little-endian, then "AB" runs to the end of the chunk,
    // so there is no radio name.
    cases.push_back({"INFO without radio name", ProfileWriter().radioChunk("INFO", {1, 0, 'A', 'B'}), "", [](const HXProf& p) {
                         EXPECT_EQ(p.infoValue, 1);
                         EXPECT_EQ(p.profileText, "AB");
                         EXPECT_EQ(p.radioName, "");
                     }});
    // An empty SPCH fails its one read and prints a message, and speechId stays 0.
    cases.push_back({"empty SPCH", ProfileWriter().radioChunk("SPCH", {}), "ByteStream: Attempt to read past end of stream (0 >= 0)\n",
                     [](const HXProf& p) { EXPECT_EQ(p.speechId, 0); }});
    cases.push_back({"SPCH takes byte 0 only", ProfileWriter().radioChunk("SPCH", {200, 7}), "",
                     [](const HXProf& p) { EXPECT_EQ(p.speechId, 200); }});
    // The unknown chunks in the radio and AI forms are each printed in order, and the SPCH written
    // after them is still read.
    cases.push_back({"unknown chunks are reported", ProfileWriter().radioChunk("XTRA", {}).aiChunk("AIXX", {1}).speech(4),
                     "XTRA not handled\nAIXX not handled\n", [](const HXProf& p) { EXPECT_EQ(p.speechId, 4); }});
    cases.push_back({"no _AI_ form", ProfileWriter().info(1, "a", "b").speech(3), "", [](const HXProf& p) {
                         EXPECT_FALSE(p.hasAi);
                         EXPECT_TRUE(p.goals.empty());
                         EXPECT_EQ(p.attributes, Attributes{});
                     }});
    // A chunk tagged AI, padded with two NULs and with an empty body, is enough to set hasAi.
    cases.push_back({"an empty AI chunk still gives an AI", ProfileWriter().aiChunk(std::string("AI\0\0", 4), {}), "",
                     [](const HXProf& p) { EXPECT_TRUE(p.hasAi); }});
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        HXProf p;
        EXPECT_EQ(parse(p, c.writer.build()), c.output);
        c.check(p);
    }
}

TEST(HXProf, VersionChunkOfOneByte)
{
    const Bytes file = IffWriter().form("PROF", IffWriter().chunk("VERS", Bytes{0x05})).take();
    HXProf p;
    // The preset 0x1111 shows whether the parse wrote the field: a one-byte VERS fails its ushort
    // read and sets 0, an empty VERS prints nothing and leaves the preset, and 05 01 reads
    // little-endian as 0x0105.
    p.version = 0x1111;
    EXPECT_EQ(parse(p, file), "ByteStream: Attempt to read ushort past end of stream (1 >= 1)\n");
    EXPECT_EQ(p.version, 0);

    const Bytes empty = IffWriter().form("PROF", IffWriter().chunk("VERS", Bytes{})).take();
    p.version = 0x1111;
    EXPECT_EQ(parse(p, empty), "");
    EXPECT_EQ(p.version, 0x1111);

    const Bytes two = IffWriter().form("PROF", IffWriter().chunk("VERS", Bytes{0x05, 0x01})).take();
    parse(p, two);
    EXPECT_EQ(p.version, 0x0105);
}

// A profile cut short inside its FORM is padded with zeros up to the size it
// claims; lists that claim megabytes end with the bytes the file holds.
TEST(HXProf, CutShortFileListsOnlyWhatItHolds)
{
    // 16 << 20 = 16777216 bytes; the chunk claims that much, and each enclosing form claims 32 or
    // 64 bytes more, so every claimed size covers its child.
    const uint32_t claimed = 16u << 20;
    const auto sized = [](uint32_t size) { return IffWriter::Options::sized(size); };
    {
        const Bytes ai = IffWriter().chunk("AI", Bytes{}).chunk("MVRS", Bytes{1, 2, 3, 4}, sized(claimed)).take();
        const Bytes file = IffWriter().form("PROF", IffWriter().form("_AI_", ai, sized(claimed + 32)).take(), sized(claimed + 64)).take();
        HXProf prof;
        parse(prof, file);
        // Only the 4 bytes present become entries: 0x0201 and 0x0403.
        EXPECT_EQ(prof.maneuvers, (std::vector<uint16_t>{0x0201, 0x0403}));
    }
    {
        const Bytes radio = IffWriter().chunk("ASKS", Bytes{'K', 0, 'v', 0}, sized(claimed)).take();
        const Bytes file = IffWriter().form("PROF", IffWriter().form("RADI", radio, sized(claimed + 32)).take(), sized(claimed + 64)).take();
        HXProf prof;
        parse(prof, file);
        // The 4 bytes present hold one pair, K and v, so askValues is just "v".
        EXPECT_EQ(prof.askValues, (std::vector<std::string>{"v"}));
    }
}

}  // namespace HXProf_test
