#include "platform/ZeroedPages.h"

#include <cstdlib>
#include <new>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VF_ZEROED_PAGES_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VF_ZEROED_PAGES_ASAN 1
#endif
#ifdef VF_ZEROED_PAGES_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

size_t pageSize()
{
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<size_t>(size) : 4096;
#endif
}

// The whole pages a block of `length` bytes takes, before the page after it.
size_t roundedUp(size_t length, size_t page)
{
    return (length + page - 1) / page * page;
}

// Where the block starts in its pages: as near their end as an alignment of
// 16 bytes allows (the sanitizer marks bytes in aligned groups of 8).
size_t blockOffset(size_t length, size_t body)
{
    return (body - length) & ~size_t{15};
}

void markUnreadable(const uint8_t* start, size_t length)
{
#ifdef VF_ZEROED_PAGES_ASAN
    ASAN_POISON_MEMORY_REGION(start, length);
#else
    (void)start;
    (void)length;
#endif
}

void markReadable(const uint8_t* start, size_t length)
{
#ifdef VF_ZEROED_PAGES_ASAN
    ASAN_UNPOISON_MEMORY_REGION(start, length);
#else
    (void)start;
    (void)length;
#endif
}

} // namespace

uint8_t* ZeroedPages::allocate(size_t length)
{
    if (length == 0) return nullptr;
    const size_t page = pageSize();
    const size_t body = roundedUp(length, page);
    if (body < length || body + page < body) return nullptr;
    const size_t total = body + page;
#ifdef _WIN32
    void* base = VirtualAlloc(nullptr, total, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!base) return nullptr;
#else
    void* base = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return nullptr;
#endif
    // The block ends near where its pages do; under the sanitizer the slack
    // before it and everything after it (the page after it included) are
    // marked unreadable, so a read outside the block is reported as one
    // outside a heap block would be. Elsewhere those bytes read as zeros, as
    // the slack of a heap block might.
    uint8_t* const start = static_cast<uint8_t*>(base);
    const size_t offset = blockOffset(length, body);
    markUnreadable(start, offset);
    markUnreadable(start + offset + length, total - offset - length);
    return start + offset;
}

void ZeroedPages::release(uint8_t* data, size_t length)
{
    if (!data) return;
    const size_t page = pageSize();
    const size_t body = roundedUp(length, page);
    const size_t offset = blockOffset(length, body);
    uint8_t* const base = data - offset;
    // The sanitizer's marks outlive the mapping; a later block at the same
    // address must not find them. Only the marked bytes are cleared: going
    // over the whole block would cost in proportion to its length.
    markReadable(base, offset);
    markReadable(data + length, body + page - offset - length);
#ifdef _WIN32
    VirtualFree(base, 0, MEM_RELEASE);
#else
    munmap(base, body + page);
#endif
}

void ZeroedPages::FreeBlock::operator()(uint8_t* p) const
{
    if (length >= kPagedBlock)
        release(p, length);
    else
        std::free(p);
}

ZeroedPages::Block ZeroedPages::zeroed(size_t length)
{
    if (length == 0) return nullptr;
    void* block = length >= kPagedBlock ? allocate(length) : std::calloc(length, 1);
    if (!block) throw std::bad_alloc();
    return Block(static_cast<uint8_t*>(block), FreeBlock{length});
}
