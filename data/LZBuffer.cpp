#include "data/LZBuffer.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

constexpr unsigned kResetCode = 256;
constexpr unsigned kEndOfBlockCode = 257;
constexpr unsigned kFirstFreeCode = 258;
constexpr unsigned kDictionarySize = 4096;
constexpr unsigned kMinWidth = 9;
constexpr unsigned kMaxWidth = 12;
// Room past the written length, so short strings are copied in whole words.
constexpr size_t kCopySlack = 16;
// The buffer starts with the 256 byte values (and slack), so a literal code
// is a one-byte string at a position like any dictionary entry's and every
// code takes the same copy.
constexpr size_t kLiteralPrefix = 256 + kCopySlack;

// Codes packed least-significant bit first; bytes past the input read as 0.
class CodeReader {
public:
    CodeReader(const uint8_t* data, size_t size) : data_(data), size_(size), bits_(uint64_t{size} * 8) {}

    uint64_t totalBits() const { return bits_; }

    unsigned read(uint64_t position, unsigned width) const
    {
        const size_t at = static_cast<size_t>(position >> 3);
        uint32_t word;
        if (at + 4 <= size_) {
            std::memcpy(&word, data_ + at, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
            word = __builtin_bswap32(word);
#endif
        } else {
            word = 0;
            for (size_t k = 0; at + k < size_ && k < 4; ++k) word |= uint32_t{data_[at + k]} << (8 * k);
        }
        return (word >> (position & 7)) & ((1u << width) - 1);
    }

private:
    const uint8_t* data_;
    size_t size_;
    uint64_t bits_;
};

} // namespace

// The decoder's view of an LzwBuffer's fields.
class LzwBufferAccess {
public:
    static std::unique_ptr<uint8_t[], LzwBlock::Free>& storage(LzwBuffer& b) { return b.storage_; }
    static size_t& capacity(LzwBuffer& b) { return b.capacity_; }
    static size_t& size(LzwBuffer& b) { return b.size_; }
    static size_t& start(LzwBuffer& b) { return b.start_; }
};

namespace {

// The growing output, written into an LzwBuffer's memory. Every string the
// decoder emits already stands earlier in the output, so dictionary entries
// are (position, length) pairs into it and emitting one is a forward copy.
class Output {
public:
    explicit Output(LzwBuffer& target)
        : target_(target), buffer_(LzwBufferAccess::storage(target).get()),
          capacity_(LzwBufferAccess::capacity(target))
    {
        LzwBufferAccess::size(target_) = 0;
        LzwBufferAccess::start(target_) = kLiteralPrefix;
    }

    // Makes room for `count` more bytes; false past the size limit or when
    // memory runs out.
    bool reserve(size_t count)
    {
        if (length_ + count + kCopySlack <= capacity_) return true;
        return grow(count);
    }

    // Makes room for `expected` bytes of output and writes the byte values
    // in front of it.
    bool start(size_t expected)
    {
        if (expected > LZBuffer::kMaxDecodedSize) expected = LZBuffer::kMaxDecodedSize;
        if (!reserve(expected)) return false;
        for (unsigned i = 0; i < 256; ++i) buffer_[i] = static_cast<uint8_t>(i);
        started_ = true;
        return true;
    }

    // Positions count from the buffer's start, past the byte values.
    size_t length() const { return length_; }
    uint8_t* at(size_t position) { return buffer_ + position; }

    void putByte(uint8_t value) { buffer_[length_++] = value; }

    // Appends the `count` bytes at `from`, which end at or before the current
    // length, so the bytes read are never ones this copy writes.
    void putCopy(size_t from, size_t count)
    {
        uint8_t* dst = buffer_ + length_;
        const uint8_t* src = buffer_ + from;
        if (count <= 16) {
            // Most strings: two words, both read before either is written
            // (the bytes past `count` that they carry are overwritten later).
            uint64_t low;
            uint64_t high;
            std::memcpy(&low, src, 8);
            std::memcpy(&high, src + 8, 8);
            std::memcpy(dst, &low, 8);
            std::memcpy(dst + 8, &high, 8);
        } else if (count <= 32) {
            for (size_t i = 0; i < count; i += 8) {
                uint64_t word;
                std::memcpy(&word, src + i, 8);
                std::memcpy(dst + i, &word, 8);
            }
        } else {
            std::memcpy(dst, src, count);
        }
        length_ += count;
    }

    // Records the decoded length in the buffer.
    void finish() { LzwBufferAccess::size(target_) = length_ - kLiteralPrefix; }

private:
    bool grow(size_t count)
    {
        if (count > LZBuffer::kMaxDecodedSize - (length_ - kLiteralPrefix)) return false;
        constexpr size_t kLimit = kLiteralPrefix + LZBuffer::kMaxDecodedSize + kCopySlack;
        size_t grown = capacity_ < 4096 ? 4096 : capacity_ * 2;
        if (grown < length_ + count + kCopySlack) grown = length_ + count + kCopySlack;
        if (grown > kLimit) grown = kLimit;
        auto& storage = LzwBufferAccess::storage(target_);
        uint8_t* bigger;
        if (!started_) {
            // Nothing to keep: a fresh allocation spares realloc's copy.
            storage.reset();
            capacity_ = 0;
            LzwBufferAccess::capacity(target_) = 0;
            buffer_ = nullptr;
            bigger = static_cast<uint8_t*>(std::malloc(grown));
        } else {
            bigger = static_cast<uint8_t*>(std::realloc(storage.get(), grown));
        }
        if (!bigger) return false;
        (void)storage.release();
        storage.reset(bigger);
        buffer_ = bigger;
        capacity_ = grown;
        LzwBufferAccess::capacity(target_) = grown;
        return true;
    }

    LzwBuffer& target_;
    uint8_t* buffer_;
    size_t capacity_;
    size_t length_ = kLiteralPrefix;
    bool started_ = false;
};

bool decodeStream(const uint8_t* data, size_t size, LzwBuffer& result)
{
    LzwBufferAccess::size(result) = 0;
    if (!data) size = 0;
    const CodeReader codes(data, size);
    const uint64_t totalBits = codes.totalBits();

    // The first code, after an optional leading reset, must be a byte (or a
    // second reset, which stands for the empty string): 257 and codes that no
    // fresh dictionary holds cannot start a stream.
    if (totalBits < kMinWidth) return false;
    unsigned first = codes.read(0, kMinWidth);
    uint64_t p = kMinWidth;
    if (first == kResetCode) {
        if (totalBits < 2 * kMinWidth) return false;
        first = codes.read(kMinWidth, kMinWidth);
        p = 2 * kMinWidth;
    }
    if (first > kResetCode) return false;

    Output out(result);
    if (!out.start(size * 4)) return false;

    // Entry k is the string of entry[k].length bytes at entry[k].position: for
    // k < 256 the byte value in front of the output, for k >= 258 a string
    // the output already holds.
    struct Entry {
        uint32_t position;
        uint32_t length;
    };
    Entry entry[kDictionarySize];
    for (unsigned k = 0; k < kResetCode; ++k) {
        entry[k] = {k, 1};
    }
    unsigned nextFree = kFirstFreeCode;
    unsigned width = kMinWidth;
    size_t previousPosition = out.length();
    size_t previousLength = 0;
    if (first < kResetCode) {
        out.putByte(static_cast<uint8_t>(first));
        previousLength = 1;
    }

    while (p + width <= totalBits) {
        const unsigned code = codes.read(p, width);
        p += width;

        if ((code & ~1u) == kResetCode) {
            if (code == kEndOfBlockCode) p = ((p + 7) & ~uint64_t{7}) + 41;
            nextFree = kFirstFreeCode;
            width = kMinWidth;
            if (p + kMinWidth > totalBits) break;
            unsigned restart = codes.read(p, kMinWidth);
            p += kMinWidth;
            if (restart == kEndOfBlockCode) {
                if (p + kMinWidth > totalBits) break;
                restart = codes.read(p, kMinWidth);
                p += kMinWidth;
            }
            if (restart >= kResetCode) continue;  // the previous string stays
            if (!out.reserve(1)) return false;
            previousPosition = out.length();
            previousLength = 1;
            out.putByte(static_cast<uint8_t>(restart));
            continue;
        }

        const size_t position = out.length();
        size_t length;
        if (code < nextFree) {
            const Entry named = entry[code];
            length = named.length;
            if (!out.reserve(length)) return false;
            out.putCopy(named.position, length);
        } else if (code == nextFree && previousLength != 0) {
            // The string being defined: the previous one and its own first byte.
            length = previousLength + 1;
            if (!out.reserve(length)) return false;
            out.putCopy(previousPosition, previousLength);
            out.putByte(*out.at(previousPosition));
        } else {
            continue;  // names no string: damaged data, skipped
        }

        if (previousLength != 0 && nextFree < kDictionarySize) {
            // The previous string followed by this one's first byte is exactly
            // the output from the previous string's start.
            entry[nextFree] = {static_cast<uint32_t>(previousPosition), static_cast<uint32_t>(previousLength + 1)};
            ++nextFree;
            if (nextFree == (1u << width) && width < kMaxWidth) ++width;
        }
        previousPosition = position;
        previousLength = length;
    }

    out.finish();
    return true;
}

// Decodes into this thread's kept buffer and copies the bytes into a block of
// their exact length (at least one byte, so that success is never null).
bool decodeToBlock(const uint8_t* data, size_t size, LzwBlock& result)
{
    thread_local LzwBuffer pooled;
    const bool decoded = decodeStream(data, size, pooled);
    LzwBlock block;
    if (decoded) {
        block.data.reset(static_cast<uint8_t*>(std::malloc(pooled.size() ? pooled.size() : 1)));
        if (block.data) {
            if (pooled.size()) std::memcpy(block.data.get(), pooled.data(), pooled.size());
            block.size = pooled.size();
        }
    }
    if (pooled.capacity() > LZBuffer::kPooledBufferLimit) pooled.release();
    if (!block.data) return false;
    result = std::move(block);
    return true;
}

std::mutex& cacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

void LzwBlock::Free::operator()(uint8_t* p) const
{
    std::free(p);
}

bool LZBuffer::decodeUncached(const uint8_t* data, size_t size, LzwBlock& out)
{
    return decodeToBlock(data, size, out);
}

bool LZBuffer::decodeInto(const uint8_t* data, size_t size, LzwBuffer& out)
{
    return decodeStream(data, size, out);
}

const uint8_t* LZBuffer::DecodeLZW(const uint8_t* data, size_t size, size_t& outSize)
{
    const std::string key = md5HexDigest(data, size);
    if (key.empty()) return nullptr;  // no key, no owner for the block
    auto& cache = lzwDecodeCache();
    {
        const std::lock_guard lock(cacheMutex());
        const auto found = cache.find(key);
        if (found != cache.end()) {
            outSize = found->second.size;
            return found->second.data.get();
        }
    }

    LzwBlock decoded;
    if (!decodeToBlock(data, size, decoded)) return nullptr;

    const std::lock_guard lock(cacheMutex());
    // Another thread may have decoded the same bytes meanwhile: keep the first.
    const auto stored = cache.try_emplace(key, std::move(decoded)).first;
    outSize = stored->second.size;
    return stored->second.data.get();
}

std::unordered_map<std::string, LzwBlock>& lzwDecodeCache()
{
    // Never destroyed: readers keep pointers into the blocks until exit.
    static auto* cache = new std::unordered_map<std::string, LzwBlock>();
    return *cache;
}

std::string md5HexDigest(const uint8_t* data, size_t size)
{
    static const uint8_t nothing = 0;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (!EVP_Digest(data ? data : &nothing, data ? size : 0, digest, &digestLength, EVP_md5(), nullptr)) return {};

    static const char hex[] = "0123456789abcdef";
    std::string text(2 * digestLength, '0');
    for (unsigned i = 0; i < digestLength; ++i) {
        text[2 * i] = hex[digest[i] >> 4];
        text[2 * i + 1] = hex[digest[i] & 15];
    }
    return text;
}
