#include "formats/AreaRandom.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Each case runs in a process of its own, so the generator starts from its
// seed anyway; putting it back there keeps the cases right when they all run
// in one process too.
class AreaRandom : public ::testing::Test {
protected:
    void SetUp() override { areaRandomEngine().seed(42); }
};

// The bounded draw worked out again from its description: multiply, and
// while the low half lies below (2^32 - n) mod n, draw again.
uint32_t referenceBounded(std::mt19937& engine, uint32_t n)
{
    if (n == 0) return engine();
    const uint64_t limit = (uint64_t{1} << 32) % n;
    uint64_t product;
    do {
        product = uint64_t{engine()} * n;
    } while ((product & 0xFFFFFFFFu) < limit);
    return static_cast<uint32_t>(product >> 32);
}

} // namespace

TEST_F(AreaRandom, SeededWith42)
{
    std::mt19937 reference(42);
    EXPECT_EQ(areaRandomInt(0), reference());
    EXPECT_EQ(areaRandomInt(0), 3421126067u);  // the second output of MT19937 seeded 42
    reference();
    EXPECT_EQ(areaRandomInt(0), reference());
}

TEST_F(AreaRandom, OneIsAlwaysZeroAndTakesOneDraw)
{
    std::mt19937 reference(42);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(areaRandomInt(1), 0u);
        reference();
    }
    EXPECT_EQ(areaRandomInt(0), reference());
}

TEST_F(AreaRandom, BoundedDrawsWithAndWithoutRedraws)
{
    std::mt19937 reference(42);
    // 0x80000001 has about one draw in two redrawn; 500 and 360000 rarely.
    const uint32_t bounds[] = {500, 360000, 10000, 5, 0x80000001u, 3, 0xFFFFFFFFu};
    for (int i = 0; i < 5000; ++i) {
        const uint32_t n = bounds[i % std::size(bounds)];
        const uint32_t value = areaRandomInt(n);
        ASSERT_LT(value, n);
        ASSERT_EQ(value, referenceBounded(reference, n)) << i;
    }
}

TEST_F(AreaRandom, UnitFloatsFromTheTop24Bits)
{
    std::mt19937 reference(42);
    for (int i = 0; i < 1000; ++i) {
        const float value = areaRandomUnit();
        ASSERT_EQ(value, static_cast<float>(reference() >> 8) / 16777216.0f);
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
    }
}
