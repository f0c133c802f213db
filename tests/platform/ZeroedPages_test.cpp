#include <gtest/gtest.h>

#include "platform/ZeroedPages.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VF_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VF_TEST_ASAN 1
#endif
#ifdef VF_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

TEST(ZeroedPages, BlocksAreZeroWritableAndOfTheirLength)
{
    // Lengths on, below and beyond page boundaries, and one large block of
    // which only a few bytes are touched.
    const std::vector<size_t> lengths{1, 4095, 4096, 4097, (size_t{3} << 20) + 5, size_t{256} << 20};
    for (const size_t length : lengths) {
        SCOPED_TRACE(length);
        uint8_t* block = ZeroedPages::allocate(length);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        const std::vector<size_t> probes{0, length / 2, length - 1};
        for (const size_t at : probes) EXPECT_EQ(block[at], 0);
        if (length <= (size_t{4} << 20)) {
            EXPECT_TRUE(std::all_of(block, block + length, [](uint8_t b) { return b == 0; }));
        }
        for (const size_t at : probes) block[at] = static_cast<uint8_t>(at | 1);
        for (const size_t at : probes) EXPECT_EQ(block[at], static_cast<uint8_t>(at | 1));
#ifdef VF_TEST_ASAN
        // Reads just outside the block are reported, reads inside are not.
        EXPECT_TRUE(__asan_address_is_poisoned(block + length));
        EXPECT_FALSE(__asan_address_is_poisoned(block + length - 1));
        EXPECT_FALSE(__asan_address_is_poisoned(block));
        // Where the pages leave room before the block, that is marked too.
        if ((4096 - length % 4096) % 4096 >= 16) {
            EXPECT_TRUE(__asan_address_is_poisoned(block - 1));
        }
#endif
        ZeroedPages::release(block, length);
    }
}

TEST(ZeroedPages, LengthZeroGivesNoBlock)
{
    EXPECT_EQ(ZeroedPages::allocate(0), nullptr);
    ZeroedPages::release(nullptr, 0);
}
