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

// The growing output. Every string the decoder emits already stands earlier in
// the output, so dictionary entries are (position, length) pairs into it and
// emitting one is a forward copy.
class Output {
public:
    ~Output() { std::free(buffer_); }

    // Makes room for `count` more bytes; false past the size limit or when
    // memory runs out.
    bool reserve(size_t count)
    {
        if (length_ + count + kCopySlack <= capacity_) return true;
        if (count > LZBuffer::kMaxDecodedSize - length_) return false;
        size_t grown = capacity_ < 4096 ? 4096 : capacity_ * 2;
        if (grown < length_ + count + kCopySlack) grown = length_ + count + kCopySlack;
        if (grown > LZBuffer::kMaxDecodedSize + kCopySlack) grown = LZBuffer::kMaxDecodedSize + kCopySlack;
        auto* bigger = static_cast<uint8_t*>(std::realloc(buffer_, grown));
        if (!bigger) return false;
        buffer_ = bigger;
        capacity_ = grown;
        return true;
    }

    bool start(size_t expected)
    {
        if (expected > LZBuffer::kMaxDecodedSize) expected = LZBuffer::kMaxDecodedSize;
        return reserve(expected);
    }

    size_t length() const { return length_; }
    uint8_t* at(size_t position) { return buffer_ + position; }

    void putByte(uint8_t value) { buffer_[length_++] = value; }

    // Appends the `count` bytes at `from`, which end at or before the current
    // length, so the bytes read are never ones this copy writes.
    void putCopy(size_t from, size_t count)
    {
        uint8_t* dst = buffer_ + length_;
        const uint8_t* src = buffer_ + from;
        if (count <= 32) {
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

    // Hands the bytes over in a block of their exact length (at least one byte,
    // so that success is never a null pointer).
    LzwBlock release()
    {
        LzwBlock block;
        auto* exact = static_cast<uint8_t*>(std::realloc(buffer_, length_ ? length_ : 1));
        block.data.reset(exact ? exact : buffer_);
        block.size = length_;
        buffer_ = nullptr;
        capacity_ = length_ = 0;
        return block;
    }

private:
    uint8_t* buffer_ = nullptr;
    size_t capacity_ = 0;
    size_t length_ = 0;
};

bool decodeStream(const uint8_t* data, size_t size, LzwBlock& result)
{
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

    Output out;
    if (!out.start(size * 4)) return false;

    // Entry k >= 258 is the string of entryLength[k] bytes at entryPosition[k].
    uint32_t entryPosition[kDictionarySize];
    uint32_t entryLength[kDictionarySize];
    unsigned nextFree = kFirstFreeCode;
    unsigned width = kMinWidth;
    size_t previousPosition = 0;
    size_t previousLength = 0;
    if (first < kResetCode) {
        out.putByte(static_cast<uint8_t>(first));
        previousLength = 1;
    }

    while (p + width <= totalBits) {
        const unsigned code = codes.read(p, width);
        p += width;

        if (code == kResetCode || code == kEndOfBlockCode) {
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
        if (code < kResetCode) {
            if (!out.reserve(1)) return false;
            out.putByte(static_cast<uint8_t>(code));
            length = 1;
        } else if (code < nextFree) {
            length = entryLength[code];
            if (!out.reserve(length)) return false;
            out.putCopy(entryPosition[code], length);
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
            entryPosition[nextFree] = static_cast<uint32_t>(previousPosition);
            entryLength[nextFree] = static_cast<uint32_t>(previousLength + 1);
            ++nextFree;
            if (nextFree == (1u << width) && width < kMaxWidth) ++width;
        }
        previousPosition = position;
        previousLength = length;
    }

    result = out.release();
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
    LzwBlock decoded;
    if (!decodeStream(data, size, decoded)) return false;
    out = std::move(decoded);
    return true;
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
    if (!decodeStream(data, size, decoded)) return nullptr;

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
