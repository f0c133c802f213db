#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

// Large zero-filled blocks taken straight from the system's page allocator.
// Pages the caller never writes stay shared zero pages, so a block costs time
// and memory in proportion to what is written into it, not to its length;
// this holds under the address sanitizer too, whose own allocator pays for
// every byte of a large block. Under the sanitizer the bytes around the block
// (the unused start of its first page, and one page after it) are marked
// unreadable, so reads outside it are still reported.
class ZeroedPages {
public:
    // `length` zero bytes (length > 0), or null when the system refuses.
    static uint8_t* allocate(size_t length);
    // Gives back a block from allocate with the same length.
    static void release(uint8_t* data, size_t length);

    // Zero-filled blocks of any length: small ones from calloc, which keeps
    // the allocator's own checks, large ones from allocate, so that zeros
    // never written cost nothing, under the sanitizers as well (a heap block
    // of zeros costs its size again in the address sanitizer's bookkeeping,
    // and a freed one stays in its quarantine). The deleter knows which.
    // Low enough that the padding of many small claims side by side (256 KB
    // each, say) comes from pages too.
    static constexpr size_t kPagedBlock = size_t{64} << 10;
    struct FreeBlock {
        size_t length = 0;
        void operator()(uint8_t* p) const;
    };
    using Block = std::unique_ptr<uint8_t[], FreeBlock>;
    // `length` zero bytes; null for length 0. Throws std::bad_alloc when the
    // system refuses.
    static Block zeroed(size_t length);
};
