/*
 * Checks the bindings file reader and writer. parseLine turns one comma-separated line into an
 * Entry or reports why it skipped the line, and parse applies it to whole text and numbers the
 * skipped lines. formatLine writes a line that parseLine reads back the same, and read loads a
 * file into Contents up to a byte limit. The line table pins the exact reason strings, since parse
 * builds its skip messages from them.
 */
#include <gtest/gtest.h>

#include "input/BindingsFile.h"
#include "support/TempDir.h"

#include <string>

namespace {

// One row of the parseLine table: entry is compared only when taken is true, and reason only when
// it is false.
struct LineCase {
    const char* line;
    bool taken;
    BindingsFile::Entry entry;  // when taken
    const char* reason;         // when skipped; "" for a line that is silently empty
};

// Rows run from lines that parse despite odd spacing, signs, separators and trailing text, through
// blank lines that give an empty reason, to each reason a refused line can get. 2147483648 is one
// past the largest 32-bit int, and 1e39, inf and nan lie outside what a finite float holds.
const LineCase kLines[] = {
    {"2056,5,0,1,-1", true, {2056, {5, 0, 1, -1.0f}}, ""},
    {"9,0,-1,41,1", true, {9, {0, -1, 41, 1.0f}}, ""},
    {"9,0,-1,41,1\r", true, {9, {0, -1, 41, 1.0f}}, ""},
    {"  12 ,5, 0, 0,\t0.5", true, {12, {5, 0, 0, 0.5f}}, ""},
    {"+8,+0,-1,41,+1", true, {8, {0, -1, 41, 1.0f}}, ""},
    {"8abc,0,-1,41,1", true, {8, {0, -1, 41, 1.0f}}, ""},          // the first field's tail is ignored
    {"8,0;-1;41;2.5", true, {8, {0, -1, 41, 2.5f}}, ""},           // one separator character, any
    {"8,0,-1,41,1 escape", true, {8, {0, -1, 41, 1.0f}}, ""},      // nothing read after the scale
    {"8,99,-1,41,1", true, {8, {99, -1, 41, 1.0f}}, ""},           // an unknown type is kept; it never fires
    {"8,0,-1,41,1e+06", true, {8, {0, -1, 41, 1e6f}}, ""},
    {"-2147483648,0,-1,41,1", true, {-2147483648, {0, -1, 41, 1.0f}}, ""},
    {"", false, {}, ""},
    {"\r", false, {}, ""},
    {"   \t ", false, {}, ""},
    {"# my bindings", false, {}, "no action id"},
    {"action,type,device,code,scale", false, {}, "no action id"},
    {",0,-1,41,1", false, {}, "no action id"},
    {"8", false, {}, "missing fields"},
    {"8,0,-1,41", false, {}, "missing or invalid field"},
    {"8,0,-1,41,", false, {}, "missing or invalid field"},
    {"8,x,-1,41,1", false, {}, "missing or invalid field"},
    {"8,0,-1 ,41,1", false, {}, "missing or invalid field"},      // the space is the separator, then ",41"
    {"8,0,-1,41,abc", false, {}, "missing or invalid field"},
    {"99999999999,0,-1,41,1", false, {}, "action id out of range"},
    {"8,0,-1,4294967337,1", false, {}, "value out of range"},
    {"8,0,2147483648,41,1", false, {}, "value out of range"},
    {"8,0,-1,41,1e39", false, {}, "value out of range"},
    {"8,0,-1,41,inf", false, {}, "value out of range"},
    {"8,0,-1,41,nan", false, {}, "value out of range"},
};

TEST(BindingsFile, LinesAreTakenWholeOrSkippedWithAReason)
{
    for (const LineCase& c : kLines) {
        SCOPED_TRACE(c.line);
        // why starts as "unset" so the test proves parseLine writes a reason every time, clearing
        // it to "" for a taken or blank line.
        std::string why = "unset";
        const auto entry = BindingsFile::parseLine(c.line, &why);
        // ASSERT rather than EXPECT: on a mismatch the test stops before *entry is read from an
        // empty optional.
        ASSERT_EQ(entry.has_value(), c.taken);
        if (c.taken) {
            EXPECT_EQ(*entry, c.entry);
            EXPECT_EQ(why, "");
        } else {
            EXPECT_EQ(why, c.reason);
        }
    }
}

TEST(BindingsFile, OverLongLinesAreSkipped)
{
    const std::string valid = "8,0,-1,41,1";
    // Padded with spaces to exactly kMaxLineLength, the longest length still taken; one more space
    // makes it too long.
    const std::string padded = valid + std::string(BindingsFile::kMaxLineLength - valid.size(), ' ');
    EXPECT_TRUE(BindingsFile::parseLine(padded).has_value());

    std::string why;
    EXPECT_FALSE(BindingsFile::parseLine(padded + " ", &why).has_value());
    EXPECT_EQ(why, "line too long");
    // A hundred thousand digits would overflow the action id, yet the reason given is the length,
    // so the length is checked before any field is read.
    EXPECT_FALSE(BindingsFile::parseLine(std::string(100000, '7'), &why).has_value());
    EXPECT_EQ(why, "line too long");
}

TEST(BindingsFile, ParseKeepsOrderAndNumbersTheSkippedLines)
{
    const auto contents = BindingsFile::parse("8,0,-1,41,1\r\n\r\n# comment\n2056,5,0,1,-1\n8,1,-1,3\n8,1,-1,1,1");
    ASSERT_EQ(contents.entries.size(), 3u);
    EXPECT_EQ(contents.entries[0], (BindingsFile::Entry{8, {0, -1, 41, 1.0f}}));
    EXPECT_EQ(contents.entries[1], (BindingsFile::Entry{2056, {5, 0, 1, -1.0f}}));
    EXPECT_EQ(contents.entries[2], (BindingsFile::Entry{8, {1, -1, 1, 1.0f}}));
    ASSERT_EQ(contents.skipped.size(), 2u);
    EXPECT_EQ(contents.skipped[0], "line 3: no action id");
    EXPECT_EQ(contents.skipped[1], "line 5: missing or invalid field");
}

TEST(BindingsFile, BinaryJunkNeitherCrashesNorYieldsBindings)
{
    std::string junk;
    // No byte is a newline, so parse meets the junk as one 4096-byte line; since 131 is odd, every
    // byte value except the newline appears.
    for (int i = 0; i < 4096; ++i)
        junk.push_back(static_cast<char>((i * 131 + 7) % 256 == '\n' ? 0 : (i * 131 + 7) % 256));
    const auto contents = BindingsFile::parse(junk);
    EXPECT_TRUE(contents.entries.empty());
}

TEST(BindingsFile, FormatUsesTheStreamsDefaultFloatFormat)
{
    // The default stream format keeps six significant digits, so 1234567 becomes 1.23457e+06 while
    // 0.1f prints as 0.1.
    EXPECT_EQ(BindingsFile::formatLine(8, {0, -1, 41, 1.0f}), "8,0,-1,41,1");
    EXPECT_EQ(BindingsFile::formatLine(2056, {5, 0, 1, -1.0f}), "2056,5,0,1,-1");
    EXPECT_EQ(BindingsFile::formatLine(16, {2, -1, 0, 0.5f}), "16,2,-1,0,0.5");
    EXPECT_EQ(BindingsFile::formatLine(16, {2, -1, 0, 0.1f}), "16,2,-1,0,0.1");
    EXPECT_EQ(BindingsFile::formatLine(16, {2, -1, 0, 1234567.0f}), "16,2,-1,0,1.23457e+06");
    EXPECT_EQ(BindingsFile::formatLine(-3, {7, 12, 2, -0.25f}), "-3,7,12,2,-0.25");
}

TEST(BindingsFile, WhatIsWrittenReadsBackTheSame)
{
    // Includes negative ids, the largest int action, the smallest int device, and a scale of 1e-3
    // that prints as 0.001.
    const BindingsFile::Entry entries[] = {
        {8, {0, -1, 41, 1.0f}}, {2056, {5, 0, 1, -1.0f}}, {16, {2, -1, 0, 0.5f}},
        {-7, {7, 3, 1, -2.75f}}, {2147483647, {6, -2147483647 - 1, 0, 1e-3f}},
    };
    for (const auto& entry : entries) {
        const std::string line = BindingsFile::formatLine(entry.action, entry.binding);
        SCOPED_TRACE(line);
        const auto back = BindingsFile::parseLine(line);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, entry);
    }
}

TEST(BindingsFile, ReadReportsAFileThatDoesNotOpen)
{
    vftest::TempDir dir;
    BindingsFile::Contents contents;
    // A pre-filled entry shows that a failed read leaves contents as they were.
    contents.entries.push_back({1, {}});
    EXPECT_FALSE(BindingsFile::read((dir / "absent.cfg").string(), contents));
    EXPECT_EQ(contents.entries.size(), 1u);  // untouched
}

TEST(BindingsFile, ReadStopsAtItsSizeLimitAndDropsTheCutLine)
{
    vftest::TempDir dir;
    const std::string line = "2056,5,0,1,-10\n";  // cut after "-1" it would read as a different binding
    std::string text;
    // The loop stops once one more 15-byte line would pass kMaxFileBytes, so the whole lines end
    // at most 14 bytes short of the limit and the next line reaches past it.
    while (text.size() + line.size() <= BindingsFile::kMaxFileBytes)
        text += line;
    const size_t whole = text.size() / line.size();
    text += line;  // this one straddles the limit
    // The blank lines after it keep the file longer than the limit, whatever the remainder.
    text += std::string(3 * line.size(), '\n');

    BindingsFile::Contents contents;
    ASSERT_TRUE(BindingsFile::read(dir.write("big.cfg", text).string(), contents));
    EXPECT_EQ(contents.entries.size(), whole);
    // Every kept scale is -10, so no line cut short was taken as a shorter number.
    for (const auto& entry : contents.entries)
        ASSERT_EQ(entry.binding.scale, -10.0f);
    ASSERT_EQ(contents.skipped.size(), 1u);
    // The one skip message reports the cut, not a parse error on the partial line.
    EXPECT_NE(contents.skipped[0].find("the rest ignored"), std::string::npos);
}

TEST(BindingsFile, ReadOfADeviceThatNeverEndsStops)
{
    BindingsFile::Contents contents;
    // /dev/zero never reaches end of file; read still returns at its size limit, and its NUL bytes
    // yield no entries.
    ASSERT_TRUE(BindingsFile::read("/dev/zero", contents));
    EXPECT_TRUE(contents.entries.empty());
}

} // namespace
