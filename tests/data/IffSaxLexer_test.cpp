/*
 * Tests IffSaxLexer, which walks a byte buffer of IFF chunks and calls the handler registered
 * under each tag; a FORM's handler gets the body after its 4-byte type. Buffers come from
 * IffWriter and ByteWriter, and Recorder builds handler maps that log each call's key and bytes.
 * parse runs one lexer with stdout captured, so diagnostics are compared exactly. Handlers recurse
 * by calling parseMemory on what they were given, which is how nesting, the per-file padding
 * budget and IffChunk's bytesFromFile bookkeeping are exercised. The last tests cover the asset
 * base folder and how parseFile resolves names and reports failures.
 */
#include <gtest/gtest.h>

#include "data/IffSaxLexer.h"
#include "support/ByteWriter.h"
#include "support/IffWriter.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace vftest;
using Bytes = std::vector<uint8_t>;

namespace {

// Records every handler call: the key it was registered under and the bytes it got.
struct Recorder {
    // nullData tells a null pointer apart from a real buffer, since both can leave bytes empty.
    struct Call {
        std::string key;
        Bytes bytes;
        bool nullData;
    };
    std::vector<Call> calls;

    IffChunkHandler on(const std::string& key)
    {
        // The handler captures this, so the Recorder must outlive every parse that uses it.
        return [this, key](const uint8_t* data, size_t size) {
            // A null pointer with a non-zero size is logged as that many zeros.
            calls.push_back({key, data ? Bytes(data, data + size) : Bytes(size, 0), data == nullptr});
        };
    }
    IffHandlerMap map(std::initializer_list<std::string> keys)
    {
        IffHandlerMap m;
        for (const std::string& k : keys) m[k] = on(k);
        return m;
    }
    std::vector<std::string> keys() const
    {
        std::vector<std::string> out;
        for (const Call& c : calls) out.push_back(c.key);
        return out;
    }
};

// Every buffer given here must parse with a true result; what was printed is returned for
// comparison.
std::string parse(const Bytes& data, const IffHandlerMap& handlers)
{
    OutputCapture cap;
    IffSaxLexer lexer;
    EXPECT_TRUE(lexer.parseMemory(data.data(), data.size(), handlers));
    return cap.out();
}

// seq(7) gives 1 to 7; values past 255 wrap.
Bytes seq(size_t n, uint8_t first = 1)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(first + i);
    return b;
}

// The chunk's tag follows this prefix in the message.
const char* kPaddingMessage = "IFF SAX: Expected padding byte not found after chunk ";

} // namespace

TEST(IffSaxLexer, FormBodyFollowsTheType)
{
    // FORM, size 10, PALT, 6 bytes: the PALT handler gets the 6 bytes, not the header.
    IffWriter w;
    // 4 bytes of FORM, 4 of size, 4 of type and 6 of body make 18.
    w.form("PALT", Bytes{1, 2, 3, 4, 5, 6});
    ASSERT_EQ(w.size(), 18u);
    Recorder r;
    EXPECT_EQ(parse(w.data(), r.map({"PALT"})), "");
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].bytes, (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST(IffSaxLexer, OddFormHandsOverItsPadByte)
{
    IffWriter w;
    w.form("ODDS", seq(7)).chunk("NEXT", Bytes{9, 9});
    // Byte 7 is the low byte of the big-endian size: 4 for the type plus 7 for the body gives 11.
    ASSERT_EQ(w.data()[7], 11);
    Recorder r;
    EXPECT_EQ(parse(w.data(), r.map({"ODDS", "NEXT"})), "");
    ASSERT_EQ(r.keys(), (std::vector<std::string>{"ODDS", "NEXT"}));
    // The pad byte is handed over as part of the ODDS body, and the walk resumes at NEXT right
    // after it.
    EXPECT_EQ(r.calls[0].bytes, (Bytes{1, 2, 3, 4, 5, 6, 7, 0}));
    EXPECT_EQ(r.calls[1].bytes, (Bytes{9, 9}));
}

TEST(IffSaxLexer, CutShortFormAtTheStartIsPaddedWithZeros)
{
    IffWriter w;
    // Claims 100 but holds only the 8 body bytes, 20 bytes in all. The first FORM is zero-filled
    // up to its claim minus the type: 96 bytes.
    w.form("TYPE", seq(8), IffWriter::Options::sized(100));
    ASSERT_EQ(w.size(), 20u);
    Recorder r;
    EXPECT_EQ(parse(w.data(), r.map({"TYPE"})), "");
    ASSERT_EQ(r.calls.size(), 1u);
    Bytes expected = seq(8);
    expected.resize(96, 0);
    EXPECT_EQ(r.calls[0].bytes, expected);
}

TEST(IffSaxLexer, FormsRunningPastTheEndAreCutToTheBytesPresent)
{
    // Beyond the padding limit, and for a FORM that does not begin the buffer,
    // the handler gets what is there: no giant allocation.
    const uint32_t beyondLimit = static_cast<uint32_t>(IffSaxLexer::kMaxPaddedForm - 8 + 2);
    struct Case { const char* name; Bytes data; Bytes body; };
    const Case cases[] = {
        {"first FORM beyond the padding limit",
         IffWriter().form("TYPE", seq(8), IffWriter::Options::sized(beyondLimit)).take(), seq(8)},
        {"first FORM of size 0xFFFFFFFF",
         IffWriter().form("TYPE", seq(6), IffWriter::Options::sized(0xFFFFFFFFu)).take(), seq(6)},
        {"second FORM of size 0xFFFFFFFF",
         IffWriter().chunk("SKIP", Bytes{}).form("TYPE", seq(6), IffWriter::Options::sized(0xFFFFFFFFu)).take(), seq(6)},
        {"second FORM claiming 100",
         IffWriter().chunk("SKIP", Bytes{}).form("TYPE", seq(6), IffWriter::Options::sized(100)).take(), seq(6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        IffHandlerMap handlers = r.map({"TYPE"});
        // A no-op handler, so the empty SKIP chunk does not print a not-handled line.
        handlers["SKIP"] = [](const uint8_t*, size_t) {};
        EXPECT_EQ(parse(c.data, handlers), "");
        ASSERT_EQ(r.calls.size(), 1u);
        EXPECT_EQ(r.calls[0].bytes, c.body);
    }
}

TEST(IffSaxLexer, PaddingUpToTheLimitStillHappens)
{
    // The largest size field that is still padded; the body handed over is that size minus the
    // 4-byte type.
    const uint32_t atLimit = static_cast<uint32_t>(IffSaxLexer::kMaxPaddedForm - 8);
    const Bytes data = IffWriter().form("TYPE", seq(8), IffWriter::Options::sized(atLimit)).take();
    size_t got = 0;
    bool tailZero = false;
    IffHandlerMap handlers;
    handlers["TYPE"] = [&](const uint8_t* p, size_t n) {
        got = n;
        // Byte 7 is the last real byte, 8; byte 8 and the final byte must be zero fill.
        tailZero = n > 8 && p[7] == 8 && p[8] == 0 && p[n - 1] == 0;
    };
    EXPECT_EQ(parse(data, handlers), "");
    EXPECT_EQ(got, atLimit - 4u);
    EXPECT_TRUE(tailZero);
}

TEST(IffSaxLexer, ATagOfFourZeroBytesEndsTheWalk)
{
    // No chunk is tagged with four zero bytes; the walk stops there, so the
    // chunk after it is never reached.
    const Bytes data = IffWriter().chunk("HEAD", Bytes{1}).raw(Bytes(8, 0)).chunk("TAIL", Bytes{2}).take();
    Recorder r;
    // Even a handler under the empty key is not called for the all-zero tag.
    EXPECT_EQ(parse(data, r.map({"HEAD", "TAIL", ""})), "");
    EXPECT_EQ(r.keys(), (std::vector<std::string>{"HEAD"}));
}

TEST(IffSaxLexer, NestedCutShortFormsGetTheirFullZeroFilledBodies)
{
    // Five FORMs nested, each claiming nearly the padding limit, with only a
    // few real bytes: each level's handler still gets the body its FORM
    // claims, the real bytes first and zeros after, and the zeros are not
    // walked as empty chunks (nothing is reported).
    constexpr int kLevels = 5;
    const uint32_t claimed = static_cast<uint32_t>(IffSaxLexer::kMaxPaddedForm - 8);
    const Bytes data = IffWriter::nestedCutShortForms(kLevels, "NEST", claimed);

    std::vector<size_t> bodySizes;
    std::vector<bool> zeroTails;
    Bytes leaf;
    IffHandlerMap handlers;
    handlers["LEAF"] = [&](const uint8_t* p, size_t n) { leaf.assign(p, p + n); };
    // Handlers may take the IffChunk itself. Passing it on to parseMemory lets the inner walk
    // treat the body as part of the same file.
    handlers["NEST"] = [&](const IffChunk& c) {
        const uint8_t* p = c.data;
        const size_t n = c.size;
        bodySizes.push_back(n);
        // Samples three spots in the fill rather than scanning the whole body.
        zeroTails.push_back(n > 64 && p[n - 1] == 0 && p[n / 2] == 0 && p[64] == 0);
        IffSaxLexer().parseMemory(c, handlers);
    };
    EXPECT_EQ(parse(data, handlers), "");
    // Each of the five levels gets the full claim minus 4.
    EXPECT_EQ(bodySizes, std::vector<size_t>(kLevels, claimed - 4));
    EXPECT_EQ(zeroTails, std::vector<bool>(kLevels, true));
    EXPECT_EQ(leaf, (Bytes{1, 2, 3, 4}));
}

TEST(IffSaxLexer, PaddingIsCountedOncePerFile)
{
    // Three boxes side by side, each sized to what it holds, each beginning
    // with a FORM that claims 40 MB: the first is padded to its claim, the
    // others would take the file past the padding one file may have and get
    // the bytes they hold. A file parsed by a handler meanwhile, and the next
    // file, are files of their own and are padded again.
    const uint32_t claimed = 40u << 20;
    // 40 << 20 is 41943040, so a padded body is 41943036 bytes against 6 real ones.
    const Bytes leaf = IffWriter().form("LEAF", seq(6), IffWriter::Options::sized(claimed)).take();
    IffWriter boxes;
    // Each BOX_ is sized to the bytes it really holds; only the LEAF inside it is cut short.
    for (int i = 0; i < 3; ++i) boxes.form("BOX_", leaf);
    const Bytes file = IffWriter().form("FILE", boxes).take();

    std::vector<size_t> leafSizes;
    std::vector<bool> fromFile;
    IffHandlerMap handlers;
    handlers["LEAF"] = [&](const IffChunk& c) {
        leafSizes.push_back(c.size);
        fromFile.push_back(c.bytesFromFile() == 6);
    };
    handlers["BOX_"] = [&](const IffChunk& c) {
        IffSaxLexer().parseMemory(c, handlers);
        // After the first leaf, the bare leaf is parsed inside this handler as a file of its own,
        // so it is padded again and becomes the second entry.
        if (leafSizes.size() == 1) IffSaxLexer().parseMemory(leaf.data(), leaf.size(), handlers);
    };
    handlers["FILE"] = [&](const IffChunk& c) { IffSaxLexer().parseMemory(c, handlers); };
    EXPECT_EQ(parse(file, handlers), "");
    EXPECT_EQ(parse(leaf, handlers), "");

    const size_t padded = claimed - 4;
    // In order: the first box (padded), the separate parse inside the handler (padded), boxes two
    // and three (only their 6 bytes), then the second top-level parse (padded).
    EXPECT_EQ(leafSizes, (std::vector<size_t>{padded, padded, 6, 6, padded}));
    // bytesFromFile stays 6 for every leaf, padded or not.
    EXPECT_EQ(fromFile, std::vector<bool>(5, true));
}

// What a reader learns of some bytes depends on the bytes and on the chunk
// they came with, never on where or when it asks. A FORM cut short holds a
// chunk that claims 64 bytes and has 8: walked as part of the file (the
// chunk passed on), the inner chunk says 8 came from the file; the same
// bytes taken whole say all 64 did, inside a handler or after the parse.
TEST(IffSaxLexer, TheSameBytesGiveTheSameAnswerInAndOutOfAHandler)
{
    ByteWriter inner;
    // RECS claims 64 bytes but only 8 follow it, and the BOX_ claims 4096, so the lexer zero-fills
    // the BOX_ body to 4092.
    inner.str("RECS").u32be(64).bytes(seq(8));
    const Bytes file = IffWriter().form("BOX_", inner.data(), IffWriter::Options::sized(4096)).take();

    struct Seen {
        size_t size;
        size_t fromFile;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> withChunk, wholeInside, wholeAfter;
    const auto recorder = [](std::vector<Seen>& into) {
        return IffHandlerMap{{"RECS", [&into](const IffChunk& c) { into.push_back({c.size, c.bytesFromFile()}); }}};
    };
    Bytes copy;
    IffHandlerMap handlers;
    handlers["BOX_"] = [&](const IffChunk& c) {
        ASSERT_EQ(c.size, 4092u);
        // Only the 16 bytes of inner, tag, size and data, came from the file.
        EXPECT_EQ(c.bytesFromFile(), inner.data().size());
        IffSaxLexer().parseMemory(c, recorder(withChunk));
        // Given as a raw pointer and size, the buffer carries no record of the fill, so all 64
        // bytes of RECS count as from the file.
        IffSaxLexer().parseMemory(c.data, c.size, recorder(wholeInside));
        copy.assign(c.data, c.data + c.size);
    };
    EXPECT_EQ(parse(file, handlers), "");
    // The copy taken inside the handler is parsed again after the outer parse has returned.
    IffSaxLexer().parseMemory(copy.data(), copy.size(), recorder(wholeAfter));

    EXPECT_EQ(withChunk, (std::vector<Seen>{{64, 8}})) << "the chunk's own facts";
    EXPECT_EQ(wholeInside, (std::vector<Seen>{{64, 64}}));
    EXPECT_EQ(wholeInside, wholeAfter) << "the same bytes, the same answer";
}

TEST(IffChunk, PartsAndRecordsKeepWhatCameFromTheFile)
{
    // A chunk of 10 bytes of which the file held 6, as a handler gets it.
    ByteWriter inner;
    // DATA claims 10 and holds 6; the BOX_ claim of 64 makes the lexer zero-fill the rest.
    inner.str("DATA").u32be(10).bytes(seq(6));
    const Bytes file = IffWriter().form("BOX_", inner.data(), IffWriter::Options::sized(64)).take();
    IffChunk seen;
    Bytes held;
    IffHandlerMap top;
    top["BOX_"] = [&](const IffChunk& box) {
        IffSaxLexer().parseMemory(box, {{"DATA", [&](const IffChunk& c) {
                                             held.assign(c.data, c.data + c.size);
                                             struct Case {
                                                 size_t recordSize, expected;
                                             };
                                             // The cases match rounding the 6 file bytes up to
                                             // whole records, capped at the size of 10. Records of
                                             // 4 give 8, of 5 give 10 and of 20 give 10; a record
                                             // size of 0 gives the whole size.
                                             for (const Case k : {Case{0, 10}, Case{1, 6}, Case{2, 6}, Case{4, 8}, Case{5, 10},
                                                                  Case{3, 6}, Case{20, 10}}) {
                                                 SCOPED_TRACE(k.recordSize);
                                                 EXPECT_EQ(c.recordBytesFromFile(k.recordSize), k.expected);
                                             }
                                             // part(2, 100) is clipped to the 8 bytes from offset
                                             // 2, of which offsets 2 to 5, 4 bytes, came from the
                                             // file.
                                             EXPECT_EQ(c.part(2, 100).size, 8u);
                                             EXPECT_EQ(c.part(2, 100).bytesFromFile(), 4u);
                                             // part(7, 2) lies wholly in the fill.
                                             EXPECT_EQ(c.part(7, 2).bytesFromFile(), 0u);
                                             // A part starting at the end of the chunk has null
                                             // data.
                                             EXPECT_EQ(c.part(10, 1).data, nullptr);
                                             seen = c;
                                         }}});
    };
    EXPECT_EQ(parse(file, top), "");
    EXPECT_EQ(held.size(), 10u);
    EXPECT_EQ(seen.bytesFromFile(), 6u) << "the facts stay with the chunk after the call";
    // whole() counts every byte as from the file.
    const IffChunk whole = IffChunk::whole(held.data(), held.size());
    EXPECT_EQ(whole.bytesFromFile(), 10u);
    // Null data gives an empty chunk, whatever size was passed.
    EXPECT_EQ(IffChunk::whole(nullptr, 10).size, 0u);
}

TEST(IffSaxLexer, FormSizesBelowFourGiveAnEmptyBody)
{
    // Size fields 0 to 3 cannot even hold the type. The handler gets null and zero, and the walk
    // resumes right after the type.
    for (uint32_t declared = 0; declared <= 3; ++declared) {
        SCOPED_TRACE(declared);
        ByteWriter b;
        b.str("FORM").u32be(declared).str("TYPE");
        const Bytes next = IffWriter().chunk("NEXT", Bytes{5, 6}).take();
        b.bytes(next);
        Recorder r;
        EXPECT_EQ(parse(b.data(), r.map({"TYPE", "NEXT"})), "");
        ASSERT_EQ(r.keys(), (std::vector<std::string>{"TYPE", "NEXT"}));
        EXPECT_TRUE(r.calls[0].bytes.empty());
        EXPECT_TRUE(r.calls[0].nullData);
        EXPECT_EQ(r.calls[1].bytes, (Bytes{5, 6}));
    }
}

TEST(IffSaxLexer, PaddingHeuristic)
{
    struct Case {
        const char* name;
        Bytes data;
        std::vector<std::string> keys;  // handlers called, in order
        std::string output;
    };
    const Bytes odd = {7, 8, 9};
    const auto unpadded = IffWriter::Options::unpadded();
    // In the doubled-letter case, the first A is taken as the pad. The tag is then read from the
    // second A plus the size field's leading zero byte, cut at that NUL to ABB, and reported.
    const Case cases[] = {
        {"zero pad byte", IffWriter().chunk("ODD3", odd).chunk("PALT", Bytes{1, 2}).take(),
         {"ODD3", "PALT"}, ""},
        {"missing pad before a tag of different letters",
         IffWriter().chunk("ODD3", odd, unpadded).chunk("PALT", Bytes{1, 2}).take(),
         {"ODD3", "PALT"}, std::string(kPaddingMessage) + "ODD3\n"},
        {"missing pad before a tag starting with a doubled letter: the letter is eaten",
         IffWriter().chunk("ODD3", odd, unpadded).chunk("AABB", Bytes{1, 2}).take(),
         {"ODD3"}, "ABB not handled\n"},
        {"odd last chunk without pad", IffWriter().chunk("ODD3", odd, unpadded).take(), {"ODD3"}, ""},
        {"one stray byte at the end", IffWriter().chunk("ODD3", odd, unpadded).raw({0x44}).take(), {"ODD3"}, ""},
        {"missing pad after an unhandled chunk",
         IffWriter().chunk("XTRA", odd, unpadded).chunk("PALT", Bytes{1, 2}).take(),
         {"PALT"}, "XTRA not handled\n" + std::string(kPaddingMessage) + "XTRA\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        // ODD3 always gets exactly its three bytes, with no pad attached, whatever happens after
        // it.
        EXPECT_EQ(parse(c.data, r.map({"ODD3", "PALT", "AABB"})), c.output);
        EXPECT_EQ(r.keys(), c.keys);
        for (const Recorder::Call& call : r.calls)
            EXPECT_EQ(call.bytes, call.key == "ODD3" ? odd : (Bytes{1, 2}));
    }
}

TEST(IffSaxLexer, ChunkSizeLargerThanTheBufferMeansNoSizeField)
{
    // As the first chunk: everything after the tag.
    const Bytes first = {'R', 'A', 'W', 'D', 1, 2, 3, 4, 5, 6, 7, 8};
    Recorder r;
    EXPECT_EQ(parse(first, r.map({"RAWD"})), "");
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].bytes, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));

    // Later in the buffer: the chunk claims size - 4 bytes, gets what is left
    // and zeros for the rest, and the short copy is reported.
    ByteWriter later;
    // HEAD with an empty body takes 8 bytes, and RAWD's size 0xFFFF0000 exceeds the 18-byte
    // buffer. RAWD claims 18 - 4 = 14 bytes from offset 12: the four size bytes, then 9 and 10,
    // then zeros.
    later.bytes(IffWriter().chunk("HEAD", Bytes{}).take()).str("RAWD").u32be(0xFFFF0000u).u8(9).u8(10);
    ASSERT_EQ(later.size(), 18u);
    Recorder r2;
    const std::string out = parse(later.data(), r2.map({"HEAD", "RAWD"}));
    // Only 6 of the 14 bytes exist, so the copy reports and the remaining 8 come back as zeros.
    EXPECT_EQ(out, "ByteStream: Attempt to read bytes past end of stream (25 >= 18)\n");
    ASSERT_EQ(r2.keys(), (std::vector<std::string>{"HEAD", "RAWD"}));
    Bytes expected = {0xFF, 0xFF, 0, 0, 9, 10};
    expected.resize(14, 0);
    EXPECT_EQ(r2.calls[1].bytes, expected);
}

TEST(IffSaxLexer, ZeroSizeChunkCallsItsHandlerWithNoData)
{
    const Bytes data = IffWriter().chunk("NONE", Bytes{}).chunk("SOME", Bytes{1, 2}).take();
    Recorder r;
    EXPECT_EQ(parse(data, r.map({"NONE", "SOME"})), "");
    ASSERT_EQ(r.keys(), (std::vector<std::string>{"NONE", "SOME"}));
    // A zero-size chunk still calls its handler, with a null pointer.
    EXPECT_TRUE(r.calls[0].nullData);
    EXPECT_TRUE(r.calls[0].bytes.empty());
}

TEST(IffSaxLexer, TagsAreCutAtTheirFirstNulAndMatchedExactly)
{
    const Bytes data = IffWriter()
                           .chunk(std::string("AB\0\0", 4), Bytes{1, 2})
                           .chunk("abcd", Bytes{3, 4})
                           .chunk(std::string("A\0CD", 4), Bytes{5, 6})
                           .take();
    Recorder r;
    // Tags end at their first NUL, so AB followed by two NULs matches AB, and A, NUL, C, D matches
    // A. Matching is case-sensitive, so abcd does not reach ABCD.
    EXPECT_EQ(parse(data, r.map({"AB", "ABCD", "A"})), "abcd not handled\n");
    ASSERT_EQ(r.keys(), (std::vector<std::string>{"AB", "A"}));
    EXPECT_EQ(r.calls[0].bytes, (Bytes{1, 2}));
    EXPECT_EQ(r.calls[1].bytes, (Bytes{5, 6}));
}

TEST(IffSaxLexer, UnhandledChunksAndFormsAreReportedAndSkipped)
{
    IffWriter inner;
    inner.chunk("DEEP", Bytes{1});
    const Bytes data = IffWriter()
                           .chunk("SKIP", seq(5))
                           .form("NOPE", inner)
                           .form(std::string("Q\0\0\0", 4), Bytes{1, 2})
                           .chunk("KEEP", Bytes{7})
                           .take();
    Recorder r;
    // An unhandled FORM is skipped whole, so DEEP inside NOPE is never seen. A FORM typed Q plus
    // NULs prints as Q.
    EXPECT_EQ(parse(data, r.map({"KEEP", "DEEP"})), "SKIP not handled\nNOPE not handled\nQ not handled\n");
    ASSERT_EQ(r.keys(), (std::vector<std::string>{"KEEP"}));
    EXPECT_EQ(r.calls[0].bytes, (Bytes{7}));
}

TEST(IffSaxLexer, TrailingBytesShorterThanAChunkAreIgnored)
{
    for (size_t extra = 1; extra <= 4; ++extra) {
        SCOPED_TRACE(extra);
        IffWriter w;
        // One to four trailing bytes cannot hold a tag and a size, so the walk ends there without
        // a message.
        w.chunk("DATA", Bytes{1, 2}).raw(Bytes(extra, 'Z'));
        Recorder r;
        EXPECT_EQ(parse(w.data(), r.map({"DATA"})), "");
        EXPECT_EQ(r.calls.size(), 1u);
    }
}

TEST(IffSaxLexer, DamagedSizeFieldsReportWithoutReadingOutside)
{
    // A FORM tag whose size field is cut: the stream reports, the size reads
    // as 0, the FORM is padded out to its header and its (zero) type reported.
    const Bytes cut = {'F', 'O', 'R', 'M', 0, 0};
    // The size read fails and gives 0. The FORM's type then reads as zeros and prints as an empty
    // name before "not handled".
    EXPECT_EQ(parse(cut, IffHandlerMap{}),
              "ByteStream: Attempt to read uint32 BE past end of stream (7 >= 6)\n not handled\n");

    // A chunk claiming more than is left (but less than the buffer): zeros for the missing part.
    const Bytes data = IffWriter().chunk("HEAD", Bytes{1, 2}).chunk("LONG", Bytes{3, 4}, IffWriter::Options::sized(6)).take();
    Recorder r2;
    EXPECT_EQ(parse(data, r2.map({"HEAD", "LONG"})),
              "ByteStream: Attempt to read bytes past end of stream (23 >= 20)\n");
    ASSERT_EQ(r2.calls.size(), 2u);
    // The missing 4 bytes of LONG come back as zeros.
    EXPECT_EQ(r2.calls[1].bytes, (Bytes{3, 4, 0, 0, 0, 0}));
}

TEST(IffSaxLexer, HandlersNestDepthFirstInFileOrder)
{
    IffWriter level2;
    level2.chunk("LEAF", Bytes{2}).chunk("LEAF", Bytes{3});
    IffWriter level1;
    level1.chunk("LEAF", Bytes{1}).form("SUBF", level2).chunk("LEAF", Bytes{4});
    IffWriter file;
    file.form("ROOT", level1).chunk("TAIL", Bytes{5});

    std::vector<int> order;
    IffHandlerMap leaves;
    // Depth first in file order: 1, then SUBF's 2 and 3, then 4, then TAIL's 5.
    leaves["LEAF"] = [&](const uint8_t* p, size_t n) { ASSERT_EQ(n, 1u); order.push_back(p[0]); };
    IffHandlerMap sub = leaves;
    sub["SUBF"] = [&](const uint8_t* p, size_t n) { IffSaxLexer().parseMemory(p, n, leaves); };
    IffHandlerMap top;
    top["ROOT"] = [&](const uint8_t* p, size_t n) { IffSaxLexer().parseMemory(p, n, sub); };
    top["TAIL"] = [&](const uint8_t* p, size_t) { order.push_back(p[0]); };

    EXPECT_EQ(parse(file.data(), top), "");
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(IffSaxLexer, EmptyAndNullBuffersParseToNothing)
{
    Recorder r;
    IffSaxLexer lexer;
    OutputCapture cap;
    // A null buffer parses as empty whatever size is given, and parseMemory still returns true.
    EXPECT_TRUE(lexer.parseMemory(nullptr, 100, r.map({""})));
    EXPECT_TRUE(lexer.parseMemory(nullptr, 0, r.map({""})));
    EXPECT_EQ(cap.out(), "");
    EXPECT_TRUE(r.calls.empty());
}

TEST(AssetBaseFolder, KeepsOneTrailingSlash)
{
    struct Case { std::string in, out; };
    // One slash is appended when missing, even after a backslash; an empty folder stays empty.
    const Case cases[] = {{"./assets", "./assets/"}, {"./assets/", "./assets/"}, {"", ""}, {"a\\b", "a\\b/"}};
    for (const Case& c : cases) {
        setAssetBaseFolder(c.in);
        EXPECT_EQ(getAssetBaseFolder(), c.out);
    }
    const std::string longPath(700, 'x');
    // A 700-character folder is kept whole.
    setAssetBaseFolder(longPath);
    EXPECT_EQ(getAssetBaseFolder(), longPath + "/");
}

TEST(IffSaxLexerFile, BareNamesComeFromTheBaseFolder)
{
    TempDir dir;
    // 12 bytes of FORM header plus 10 for the DATA chunk make 22, the size the log reports.
    const Bytes data = IffWriter().form("ANIM", IffWriter().chunk("DATA", Bytes{4, 2})).take();
    dir.write("assets/MID_1.IFF", data);
    // Working from the temp dir lets the relative base folder resolve inside it.
    ScopedChdir here(dir.path());
    setAssetBaseFolder("./assets");

    Recorder r;
    IffHandlerMap handlers;
    handlers["ANIM"] = [&](const uint8_t* p, size_t n) { IffSaxLexer().parseMemory(p, n, r.map({"DATA"})); };
    {
        OutputCapture cap;
        // A bare name is joined to the base folder.
        EXPECT_TRUE(IffSaxLexer().parseFile("MID_1.IFF", handlers));
        EXPECT_EQ(cap.out(), "IFF SAX:opening ./assets/MID_1.IFF\nfile ./assets/MID_1.IFF read 22 bytes should be 22\n");
    }
    {
        OutputCapture cap;
        // A name with a folder part is opened exactly as given.
        EXPECT_TRUE(IffSaxLexer().parseFile(std::string("./assets/MID_1.IFF"), handlers));
        EXPECT_EQ(cap.out(), "IFF SAX:opening ./assets/MID_1.IFF\nfile ./assets/MID_1.IFF read 22 bytes should be 22\n");
    }
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[1].bytes, (Bytes{4, 2}));
}

TEST(IffSaxLexerFile, UnreadableFilesFail)
{
    TempDir dir;
    // A directory named like an IFF file, which must fail to open just as a missing file does.
    std::filesystem::create_directories(dir / "assets" / "ADIR.IFF");
    ScopedChdir here(dir.path());
    setAssetBaseFolder("assets");
    struct Case { const char* name; std::string output; };
    const Case cases[] = {
        {"MISSING.IFF", "IFF SAX:opening assets/MISSING.IFF\nIFF SAX:Unable to open IFF archive: 'MISSING.IFF'.\n"},
        {"nowhere/X.IFF", "IFF SAX:opening nowhere/X.IFF\nIFF SAX:Unable to open IFF archive: 'nowhere/X.IFF'.\n"},
        {"..\\X.IFF", "IFF SAX:opening ..\\X.IFF\nIFF SAX:Unable to open IFF archive: '..\\X.IFF'.\n"},
        {"ADIR.IFF", "IFF SAX:opening assets/ADIR.IFF\nIFF SAX:Unable to open IFF archive: 'ADIR.IFF'.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool called = false;
        IffHandlerMap handlers;
        handlers[""] = [&](const uint8_t*, size_t) { called = true; };
        OutputCapture cap;
        EXPECT_FALSE(IffSaxLexer().parseFile(c.name, handlers));
        EXPECT_EQ(cap.out(), c.output);
        EXPECT_FALSE(called);
    }
}

TEST(IffSaxLexerFile, ReadOnlyFilesAndEmptyFilesOpen)
{
    TempDir dir;
    const auto ro = dir.write("RO.IFF", IffWriter().chunk("DATA", Bytes{1, 2, 3, 4}).take());
    // The file is made read-only; parseFile still opens it.
    std::filesystem::permissions(ro, std::filesystem::perms::owner_read);
    dir.write("EMPTY.IFF", Bytes{});
    setAssetBaseFolder(dir.path().string());

    Recorder r;
    OutputCapture cap;
    EXPECT_TRUE(IffSaxLexer().parseFile("RO.IFF", r.map({"DATA"})));
    // An empty file calls no handler but still returns true.
    EXPECT_TRUE(IffSaxLexer().parseFile("EMPTY.IFF", r.map({"DATA"})));
    const std::string base = dir.path().string() + "/";
    EXPECT_EQ(cap.out(), "IFF SAX:opening " + base + "RO.IFF\nfile " + base + "RO.IFF read 12 bytes should be 12\n" +
                             "IFF SAX:opening " + base + "EMPTY.IFF\nfile " + base + "EMPTY.IFF read 0 bytes should be 0\n");
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].bytes, (Bytes{1, 2, 3, 4}));
}
