#pragma once
#include <cstddef>
#include <cstdint>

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
};
