#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

// A decoded block, allocated with malloc (the decoder grows it in place).
struct LzwBlock {
    struct Free {
        void operator()(uint8_t* p) const;
    };
    std::unique_ptr<uint8_t[], Free> data;
    size_t size = 0;
};

// A decode target that keeps its memory from one decode to the next. Writing
// into pages the process already holds is several times faster than the
// first touch of fresh ones, which is what a new block per decode pays; so a
// caller that decodes many blocks and only reads each for a while (or copies
// it out) decodes them all into one LzwBuffer.
class LzwBuffer {
public:
    // The bytes of the last decode (none after a failed one; null before any
    // memory was taken).
    const uint8_t* data() const { return storage_ ? storage_.get() + start_ : nullptr; }
    size_t size() const { return size_; }
    // The memory held, which the next decode reuses before asking for more.
    size_t capacity() const { return capacity_; }
    // Gives the memory back.
    void release()
    {
        storage_.reset();
        capacity_ = size_ = start_ = 0;
    }

private:
    friend class LzwBufferAccess;
    std::unique_ptr<uint8_t[], LzwBlock::Free> storage_;
    size_t capacity_ = 0;
    size_t size_ = 0;
    size_t start_ = 0;  // the decoder keeps working room in front of the bytes
};

// The game's LZW variant: codes of 9 to 12 bits packed least-significant bit
// first, 256 resets the dictionary, 257 ends a block (the next code starts at
// the following byte boundary plus 41 bits), new strings from code 258 up to
// 4095, and no end code: decoding stops when the next code would need bits
// beyond the input.
//
// Every successful decode is kept for the rest of the run in a process-wide
// cache keyed by the MD5 of the compressed bytes, so screens that re-read
// their archives each time they build pay one digest instead of a decode, and
// identical inputs share one block.
class LZBuffer {
public:
    // Recorded for callers that like to keep the span with the object; decoding
    // takes its input from its own arguments, so any LZBuffer decodes any input.
    void setInput(const uint8_t* data, size_t size)
    {
        input_ = data;
        inputSize_ = size;
    }

    // Decodes `size` bytes at `data` and returns the decoded block, which
    // belongs to the cache (never free or write it), and its length in
    // `outSize`. A stream that fails at its start (fewer than 9 bits, or a
    // first code of 257 or above, after an optional leading 256), or whose
    // output would pass kMaxDecodedSize, gives null and leaves `outSize` as
    // it was; nothing is cached then, so the same bytes fail again. A
    // successful result is never null, even when it is empty.
    static const uint8_t* DecodeLZW(const uint8_t* data, size_t size, size_t& outSize);

    // The decoder itself, without the cache: true and a fresh block in `out`
    // (never null, even when empty), or false (and `out` untouched) for the
    // failures above.
    static bool decodeUncached(const uint8_t* data, size_t size, LzwBlock& out);

    // The decoder into a buffer the caller keeps: true with the bytes in
    // `out`, or false for the failures above, leaving `out` empty (its memory
    // kept for the next decode). The other two entry points decode into a
    // per-thread LzwBuffer and copy the result out.
    static bool decodeInto(const uint8_t* data, size_t size, LzwBuffer& out);

    // The most memory the per-thread buffer keeps between decodes: real
    // blocks fit with room to spare, while the buffer a hostile stream grew to
    // kMaxDecodedSize is given back.
    static constexpr size_t kPooledBufferLimit = size_t{16} << 20;

    // Bounds what damaged or hostile input can make the decoder allocate
    // (codes can repeat ever longer strings across resets). Real blocks are far
    // smaller: a PAK addresses at most 16 MiB.
    static constexpr size_t kMaxDecodedSize = size_t{64} << 20;

private:
    const uint8_t* input_ = nullptr;
    size_t inputSize_ = 0;
};

// The process-wide cache: MD5 of the compressed bytes (32 lowercase hex
// digits) to the decoded block. It is never destroyed, so blocks stay valid
// until the process ends. DecodeLZW locks it; touch it directly only when no
// decode can run (tests, fuzzing tools that bound their memory).
std::unordered_map<std::string, LzwBlock>& lzwDecodeCache();

// The MD5 digest (RFC 1321) of the bytes as 32 lowercase hexadecimal digits,
// two per byte in digest order.
std::string md5HexDigest(const uint8_t* data, size_t size);
