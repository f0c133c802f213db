#include <gtest/gtest.h>

#include "data/LZBuffer.h"
#include "support/GifLzw.h"
#include "support/LzwWriter.h"
#include "support/SampleData.h"

#include <algorithm>
#include <random>
#include <string>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace LZBuffer_test {

using namespace vftest;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes bytesOf(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Decodes through the cache and copies the result out; `ok` tells null from empty.
Bytes decode(const Bytes& in, bool* ok = nullptr)
{
    size_t size = 0;
    const uint8_t* block = LZBuffer::DecodeLZW(in.data(), in.size(), size);
    if (ok) *ok = block != nullptr;
    return block ? Bytes(block, block + size) : Bytes{};
}

Bytes decodeUncached(const Bytes& in, bool* ok = nullptr)
{
    LzwBlock block;
    const bool decoded = LZBuffer::decodeUncached(in.data(), in.size(), block);
    if (ok) *ok = decoded;
    return decoded ? Bytes(block.data.get(), block.data.get() + block.size) : Bytes{};
}

} // namespace

TEST(LZBuffer, KnownAnswers)
{
    struct Row {
        const char* what;
        Bytes stream;
        std::string expected;
    };
    const Row rows[] = {
        // 65, 66, 258 (AB), 260: the code being defined, AB followed by A.
        {"next free code", {0x41, 0x84, 0x08, 0x24, 0x08}, "ABABABA"},
        // 65, 66, 257 at bit 18, then 67 and 68 from bit 73 (byte 9 plus one bit).
        {"end of block", {0x41, 0x84, 0x04, 0x04, 0, 0, 0, 0, 0, 0x86, 0x10, 0x01}, "ABCD"},
        // A leading reset is skipped.
        {"leading reset", LzwWriter().code(256, 9).code(65, 9).code(66, 9).code(258, 9).bytes(), "ABAB"},
        // A code past the next free one is skipped without changing anything.
        {"code above next free", LzwWriter().code(65, 9).code(300, 9).code(66, 9).code(258, 9).bytes(), "ABAB"},
        // After a reset the dictionary starts again at 258.
        {"mid-stream reset",
         LzwWriter().code(65, 9).code(66, 9).code(256, 9).code(67, 9).code(68, 9).code(258, 9).bytes(), "ABCDCD"},
        // A reset followed by 256 keeps the previous string, so the next code
        // equal to 258 repeats it with its own first byte.
        {"reset keeps previous string",
         LzwWriter().code(65, 9).code(66, 9).code(256, 9).code(256, 9).code(258, 9).bytes(), "ABBB"},
        // 256 256 leaves an empty previous string: a code equal to the next
        // free code names nothing and is skipped.
        {"empty previous string",
         LzwWriter().code(256, 9).code(256, 9).code(258, 9).code(65, 9).code(258, 9).bytes(), "AAA"},
    };
    for (const Row& row : rows) {
        bool ok = false;
        EXPECT_EQ(decodeUncached(row.stream, &ok), bytesOf(row.expected)) << row.what;
        EXPECT_TRUE(ok) << row.what;
    }
}

TEST(LZBuffer, WriterPacksEndOfBlockLikeTheKnownAnswer)
{
    const Bytes written =
        LzwWriter().code(65, 9).code(66, 9).code(257, 9).alignAfterEndOfBlock().code(67, 9).code(68, 9).bytes();
    const Bytes known = {0x41, 0x84, 0x04, 0x04, 0, 0, 0, 0, 0, 0x86, 0x10, 0x01};
    EXPECT_EQ(written, known);
}

TEST(LZBuffer, FailuresReturnNullKeepOutputSizeAndCacheNothing)
{
    struct Row {
        const char* what;
        Bytes stream;
    };
    const Row rows[] = {
        {"empty", {}},
        {"one byte", {0x41}},
        {"leading 257", LzwWriter().code(257, 9).code(65, 9).bytes()},
        {"256 then 257", LzwWriter().code(256, 9).code(257, 9).code(65, 9).bytes()},
        {"256 and too short for a second code", LzwWriter().code(256, 9).bytes()},
        {"first code 258", LzwWriter().code(258, 9).code(65, 9).bytes()},
        {"first code 511", LzwWriter().code(511, 9).code(65, 9).bytes()},
        {"256 then 300", LzwWriter().code(256, 9).code(300, 9).code(65, 9).bytes()},
    };
    for (const Row& row : rows) {
        const size_t cached = lzwDecodeCache().size();
        for (int attempt = 0; attempt < 2; ++attempt) {
            size_t size = 12345;
            EXPECT_EQ(LZBuffer::DecodeLZW(row.stream.data(), row.stream.size(), size), nullptr) << row.what;
            EXPECT_EQ(size, 12345u) << row.what;
        }
        EXPECT_EQ(lzwDecodeCache().size(), cached) << row.what;
    }
}

TEST(LZBuffer, EmptyResultIsNotNull)
{
    // 256 256: the second code stands for the empty string; nothing follows.
    const Bytes stream = LzwWriter().code(256, 9).code(256, 9).bytes();
    size_t size = 99;
    const uint8_t* block = LZBuffer::DecodeLZW(stream.data(), stream.size(), size);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(size, 0u);
}

TEST(LZBuffer, CodesWidenAtTheDictionaryPowersOfTwo)
{
    // Literal codes only: after a first code, each code adds one string, so the
    // 254th added string (F = 512) comes with the 255th code and the 256th code
    // is 10 bits wide; likewise 11 bits from code 768 and 12 from code 1792.
    for (const size_t codes : {size_t{256}, size_t{768}, size_t{1792}}) {
        LzwWriter writer;
        Bytes expected;
        for (size_t i = 0; i + 1 < codes; ++i) {
            const unsigned width = i + 1 < 256 ? 9 : i + 1 < 768 ? 10 : 11;
            writer.code(i % 200, width);
            expected.push_back(static_cast<uint8_t>(i % 200));
        }
        const unsigned lastWidth = codes == 256 ? 10 : codes == 768 ? 11 : 12;
        writer.code('Z', lastWidth);
        expected.push_back('Z');
        EXPECT_EQ(decodeUncached(writer.bytes()), expected) << codes;
    }
}

TEST(LZBuffer, RoundTripsDataKindsSizesAndRestarts)
{
    struct Variant {
        const char* name;
        LzwWriter::Options options;
    };
    const Variant variants[] = {
        {"greedy", {}},
        {"literals", {.literalOnly = true}},
        {"leading reset", {.leadingReset = true}},
        {"reset every 700", {.resetEvery = 700}},
        {"end block every 500", {.endBlockEvery = 500}},
        {"reset when full", {.resetWhenFull = true}},
    };
    // Sizes around the width changes of the literal encoder and past a full
    // dictionary (more than 3838 added strings).
    const size_t sizes[] = {1, 2, 3, 255, 256, 257, 767, 768, 769, 1791, 1792, 1793, 3839, 3840, 3841, 20000};
    const SampleKind kinds[] = {SampleKind::Text, SampleKind::Random, SampleKind::Runs, SampleKind::AllValues};
    for (const Variant& v : variants)
        for (const SampleKind kind : kinds)
            for (const size_t size : sizes) {
                const Bytes original = sampleData(kind, size, static_cast<uint32_t>(size));
                bool ok = false;
                const Bytes decoded = decodeUncached(LzwWriter::encode(original, v.options), &ok);
                ASSERT_TRUE(ok) << v.name << " " << sampleKindName(kind) << " " << size;
                ASSERT_EQ(decoded, original) << v.name << " " << sampleKindName(kind) << " " << size;
            }
}

TEST(LZBuffer, DecodesGiflibStreams)
{
    struct Image {
        SampleKind kind;
        int width;
        int height;
    };
    // 300x200 of mixed text and random bytes (the dictionary fills and giflib
    // clears it), long runs, and a random image large enough for many clears.
    const Image images[] = {{SampleKind::Mixed, 300, 200},
                            {SampleKind::Text, 320, 200},
                            {SampleKind::Runs, 640, 480},
                            {SampleKind::Random, 512, 512},
                            {SampleKind::AllValues, 1, 1},
                            {SampleKind::Text, 7, 3}};
    for (const Image& image : images) {
        const Bytes pixels = sampleData(image.kind, static_cast<size_t>(image.width * image.height), 42);
        const GifImage gif = gifEncode(pixels, image.width, image.height);
        bool ok = false;
        EXPECT_EQ(decode(gif.stream, &ok), pixels) << sampleKindName(image.kind) << " " << image.width;
        EXPECT_TRUE(ok);

        Bytes giflibPixels;
        ASSERT_TRUE(gifDecode(gif.file, giflibPixels));
        EXPECT_EQ(giflibPixels, pixels);
    }
}

TEST(LZBuffer, OneBufferReusedAcrossDecodesGivesEachStreamsOwnBytes)
{
    // Larger, smaller, failing, empty and again larger streams through one
    // buffer: nothing of an earlier decode may show in a later one, and a
    // repeat of the largest decode needs no more memory than the first took.
    struct Step {
        const char* what;
        Bytes stream;
        bool ok;
        Bytes expected;
    };
    const Bytes big = sampleData(SampleKind::Mixed, 300000, 3);
    const Bytes small = sampleData(SampleKind::Text, 700, 4);
    const Bytes runs = sampleData(SampleKind::Runs, 90000, 5);
    const std::vector<Step> steps = {
        {"big", gifEncode(big, 600, 500).stream, true, big},
        {"small", LzwWriter::encode(small, {.resetEvery = 300}), true, small},
        {"first code 258", LzwWriter().code(258, 9).code(65, 9).bytes(), false, {}},
        {"empty string", LzwWriter().code(256, 9).code(256, 9).bytes(), true, {}},
        {"runs with end blocks", LzwWriter::encode(runs, {.endBlockEvery = 500}), true, runs},
        {"big again", gifEncode(big, 600, 500).stream, true, big},
    };
    LzwBuffer buffer;
    size_t capacityAfterBig = 0;
    for (const Step& step : steps) {
        const bool ok = LZBuffer::decodeInto(step.stream.data(), step.stream.size(), buffer);
        ASSERT_EQ(ok, step.ok) << step.what;
        ASSERT_EQ(buffer.size(), step.expected.size()) << step.what;
        const Bytes got = buffer.size() ? Bytes(buffer.data(), buffer.data() + buffer.size()) : Bytes{};
        EXPECT_EQ(got, step.expected) << step.what;
        if (step.ok) {
            EXPECT_EQ(got, decodeUncached(step.stream)) << step.what;
        }
        if (capacityAfterBig == 0) capacityAfterBig = buffer.capacity();
    }
    EXPECT_GE(capacityAfterBig, big.size());
    EXPECT_EQ(buffer.capacity(), capacityAfterBig);

    buffer.release();
    EXPECT_EQ(buffer.capacity(), 0u);
    EXPECT_EQ(buffer.data(), nullptr);
    ASSERT_TRUE(LZBuffer::decodeInto(steps[1].stream.data(), steps[1].stream.size(), buffer));
    EXPECT_EQ(Bytes(buffer.data(), buffer.data() + buffer.size()), small);
}

TEST(LZBuffer, CachedBlocksStayTheirsWhileLaterDecodesReuseTheThreadsBuffer)
{
    // The cache's blocks are copied out of the per-thread buffer that every
    // later decode overwrites; each must keep its own bytes.
    std::vector<Bytes> originals;
    std::vector<std::pair<const uint8_t*, size_t>> blocks;
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        originals.push_back(sampleData(seed % 2 ? SampleKind::Random : SampleKind::Text, 5000 * seed, seed + 100));
        const Bytes stream = LzwWriter::encode(originals.back(), {});
        size_t size = 0;
        const uint8_t* block = LZBuffer::DecodeLZW(stream.data(), stream.size(), size);
        ASSERT_NE(block, nullptr);
        blocks.emplace_back(block, size);
    }
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(Bytes(blocks[i].first, blocks[i].first + blocks[i].second), originals[i]) << i;
}

TEST(LZBuffer, CacheReturnsTheSameBlockForACopyOfTheBytes)
{
    const Bytes original = sampleData(SampleKind::Text, 5000);
    const Bytes stream = LzwWriter::encode(original);
    const Bytes copy = stream;

    size_t first = 0;
    size_t second = 0;
    size_t third = 0;
    const uint8_t* a = LZBuffer::DecodeLZW(stream.data(), stream.size(), first);
    const uint8_t* b = LZBuffer::DecodeLZW(stream.data(), stream.size(), second);
    LZBuffer other;
    other.setInput(nullptr, 0);  // decoding does not consult the object
    const uint8_t* c = other.DecodeLZW(copy.data(), copy.size(), third);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(first, original.size());
    EXPECT_EQ(second, first);
    EXPECT_EQ(third, first);
    EXPECT_EQ(Bytes(a, a + first), original);
    EXPECT_EQ(lzwDecodeCache().count(md5HexDigest(stream.data(), stream.size())), 1u);

    // Different bytes decode to a block of their own.
    const Bytes otherStream = LzwWriter::encode(sampleData(SampleKind::Text, 5000, 2));
    size_t otherSize = 0;
    EXPECT_NE(LZBuffer::DecodeLZW(otherStream.data(), otherStream.size(), otherSize), a);
}

TEST(LZBuffer, Md5OfTheRfc1321Suite)
{
    const std::pair<std::string, std::string> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : vectors) {
        const Bytes bytes = bytesOf(text);
        EXPECT_EQ(md5HexDigest(bytes.data(), bytes.size()), digest) << text;
    }
    EXPECT_EQ(md5HexDigest(nullptr, 0), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(LZBuffer, LongStringsAcrossResetsAreExactAndBounded)
{
    // 'A', then every code the one being defined: strings of 2, 3, ... bytes of
    // 'A'. After a reset followed by 256 the previous string survives, so the
    // strings keep growing; unchecked, a few kilobytes would ask for gigabytes.
    auto growingRun = [](LzwWriter& w) {
        unsigned next = 258;
        unsigned width = 9;
        while (next < 4096) {
            w.code(next, width);
            ++next;
            if (next == (1u << width) && width < 12) ++width;
        }
        return width;
    };
    LzwWriter one;
    one.code('A', 9);
    growingRun(one);
    bool ok = false;
    const Bytes decoded = decodeUncached(one.bytes(), &ok);
    ASSERT_TRUE(ok);
    // 1 + 2 + ... + 3839 bytes of 'A'.
    EXPECT_EQ(decoded.size(), size_t{3839} * 3840 / 2);
    EXPECT_EQ(std::count(decoded.begin(), decoded.end(), 'A'), static_cast<long>(decoded.size()));

    LzwWriter many;
    many.code('A', 9);
    for (int cycle = 0; cycle < 4; ++cycle) {
        const unsigned width = growingRun(many);
        many.code(256, width).code(256, 9);
    }
    const Bytes hostile = many.bytes();
    size_t size = 7;
    EXPECT_EQ(LZBuffer::DecodeLZW(hostile.data(), hostile.size(), size), nullptr);
    EXPECT_EQ(size, 7u);
}

TEST(LZBuffer, EveryTruncationDecodesToAPrefix)
{
    const Bytes original = sampleData(SampleKind::Mixed, 3000, 5);
    const Bytes stream = LzwWriter::encode(original, {.resetEvery = 900, .endBlockEvery = 1300});
    ASSERT_EQ(decodeUncached(stream), original);
    for (size_t length = 0; length < stream.size(); ++length) {
        const Bytes cut(stream.begin(), stream.begin() + static_cast<long>(length));
        bool ok = false;
        const Bytes decoded = decodeUncached(cut, &ok);
        EXPECT_EQ(ok, length >= 2) << length;
        ASSERT_LE(decoded.size(), original.size());
        ASSERT_TRUE(std::equal(decoded.begin(), decoded.end(), original.begin())) << length;
    }
}

TEST(LZBuffer, DamagedStreamsTerminate)
{
    const Bytes stream = LzwWriter::encode(sampleData(SampleKind::Mixed, 4000, 9), {.resetEvery = 1000});
    std::mt19937 rng(1234);
    for (int round = 0; round < 2000; ++round) {
        Bytes damaged = stream;
        for (int flips = 1 + static_cast<int>(rng() % 4); flips > 0; --flips)
            damaged[rng() % damaged.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
        bool ok = false;
        const Bytes decoded = decodeUncached(damaged, &ok);
        EXPECT_LE(decoded.size(), LZBuffer::kMaxDecodedSize);
    }
    // Random bytes are not a stream, but decoding them ends cleanly too.
    for (int round = 0; round < 500; ++round) {
        Bytes noise(1 + rng() % 600);
        for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
        decodeUncached(noise);
    }
}

}  // namespace LZBuffer_test
