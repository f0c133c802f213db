/*
 * Checks the cloud field that an area load draws from the shared area generator. ReferenceSky
 * draws the same field from a std::mt19937 seeded with 42, taking numbers in the same order, and
 * expectSameSky compares the two skies cloud by cloud. SetUp reseeds the shared generator, so each
 * test starts from that seed. Successive loads continue one sequence, and a load that fails takes
 * no draws.
 */
#include "formats/AreaCloud.h"

#include "formats/AreaRandom.h"
#include "formats/HXArea.h"
#include "support/AreaWriter.h"
#include "support/OutputCapture.h"
#include "support/PakWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

using namespace vftest;

// Each case runs in a process of its own, so its area loads are the first of
// the process; the cases also put the cloud generator back to its seed, so
// that they hold when all run in one process.

namespace {

// The cloud field derived again, step by step, from a generator of our own
// seeded like the game's.
class ReferenceSky {
public:
    // Draws from [0, n) by multiplying a 32-bit draw by n and keeping the high half. Products
    // whose low half falls below 2^32 mod n are drawn again, so every result is equally likely.
    // For n = 500 that limit is 296.
    uint32_t bounded(uint32_t n)
    {
        const uint64_t limit = (uint64_t{1} << 32) % n;
        uint64_t product;
        do {
            product = uint64_t{engine_()} * n;
        } while ((product & 0xFFFFFFFFu) < limit);
        return static_cast<uint32_t>(product >> 32);
    }
    // The top 24 bits over 2^24 give a float in [0, 1) that is exact, since 24 bits fit a float's
    // significand.
    float unit() { return static_cast<float>(engine_() >> 8) / 16777216.0f; }

    // Every draw advances the sequence, so the draws keep one order: count, x, altitude, z, shade,
    // spread, puff count, then five per puff. Swapping any two shifts every later value. Altitude
    // 0..9999 plus 5000 puts clouds between 5000 and 14999.
    std::vector<AreaCloud> nextLoad()
    {
        std::vector<AreaCloud> sky(bounded(500));
        for (AreaCloud& cloud : sky) {
            cloud.x = static_cast<float>(static_cast<int>(bounded(360000)) - 180000);
            const float altitude = static_cast<float>(bounded(10000));
            cloud.y = altitude + 15000.0f - 10000.0f;
            cloud.z = static_cast<float>(static_cast<int>(bounded(360000)) - 180000);
            cloud.shade = unit() * 0.25f + 0.7f;
            const float c = unit() * 6000.0f + 1200.0f;
            cloud.puffs.resize(bounded(5) + 7);
            for (CloudPuff& puff : cloud.puffs) {
                const float angle = unit() * 6.284f;
                // Squaring the draw gathers puffs toward the cloud's centre, and h = 1 - r makes
                // the central puffs both the highest and the largest.
                float r = unit();
                r = r * r;
                puff.offsetX = std::cos(angle) * r * c;
                puff.offsetZ = std::sin(angle) * r * c;
                const float h = 1.0f - r;
                puff.offsetY = h * h * c * 0.55f;
                const float first = unit() * 0.5f + 0.75f;
                const float s = first * ((h * 0.42f + 0.38f) * c);
                const float a = unit() * 0.5f + 0.75f;
                // Stretching by a and shrinking by 1/a keeps sizeX × sizeZ equal to s².
                puff.sizeX = a * s;
                puff.sizeZ = s / a;
                const float third = unit() * 0.15f + 0.28f;
                puff.sizeY = third * s;
            }
        }
        return sky;
    }

private:
    std::mt19937 engine_{42};
};

// The ASSERTs stop at the first difference. Position and shade must match exactly, and puff values
// must agree within a few units in the last place.
void expectSameSky(const std::vector<AreaCloud>& actual, const std::vector<AreaCloud>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        const AreaCloud& a = actual[i];
        const AreaCloud& e = expected[i];
        ASSERT_EQ(a.x, e.x);
        ASSERT_EQ(a.y, e.y);
        ASSERT_EQ(a.z, e.z);
        ASSERT_EQ(a.shade, e.shade);
        ASSERT_EQ(a.puffs.size(), e.puffs.size());
        for (size_t p = 0; p < a.puffs.size(); ++p) {
            ASSERT_FLOAT_EQ(a.puffs[p].offsetX, e.puffs[p].offsetX) << p;
            ASSERT_FLOAT_EQ(a.puffs[p].offsetY, e.puffs[p].offsetY) << p;
            ASSERT_FLOAT_EQ(a.puffs[p].offsetZ, e.puffs[p].offsetZ) << p;
            ASSERT_FLOAT_EQ(a.puffs[p].sizeX, e.puffs[p].sizeX) << p;
            ASSERT_FLOAT_EQ(a.puffs[p].sizeY, e.puffs[p].sizeY) << p;
            ASSERT_FLOAT_EQ(a.puffs[p].sizeZ, e.puffs[p].sizeZ) << p;
        }
    }
}

class AreaCloudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reseeding puts the shared generator back to its start-up state, so counts such as 187
        // hold whichever test runs first in the process.
        areaRandomEngine().seed(42);
        mountTexturePacks(dir, std::nullopt, std::nullopt);
        // Blocks 1 and 2 with zero counts make a minimal area file, and a load of it still draws a
        // sky.
        file = AreaWriter().blockCount(1, 0).blockCount(2, 0).build();
    }

    std::unique_ptr<HXArea> load()
    {
        auto area = std::make_unique<HXArea>();
        OutputCapture capture;
        area->parse("CLOUDS.PAK", file.data(), file.size());
        return area;
    }

    TempDir dir;
    std::vector<uint8_t> file;
};

} // namespace

TEST_F(AreaCloudTest, FirstLoadAfterStartUp)
{
    auto area = load();
    // Worked out apart from this code, with a Mersenne Twister of its own.
    ASSERT_EQ(area->clouds.size(), 187u);
    EXPECT_EQ(area->clouds[0].x, 106755.0f);
    EXPECT_EQ(area->clouds[0].y, 14507.0f);
    EXPECT_EQ(area->clouds[0].z, -113964.0f);

    ReferenceSky reference;
    expectSameSky(area->clouds, reference.nextLoad());

    for (const AreaCloud& cloud : area->clouds) {
        EXPECT_GE(cloud.x, -180000.0f);
        EXPECT_LT(cloud.x, 180000.0f);
        EXPECT_GE(cloud.y, 5000.0f);
        EXPECT_LE(cloud.y, 14999.0f);
        EXPECT_GE(cloud.shade, 0.7f);
        EXPECT_LT(cloud.shade, 0.95f);
        EXPECT_GE(cloud.puffs.size(), 7u);
        EXPECT_LE(cloud.puffs.size(), 11u);
        for (const CloudPuff& puff : cloud.puffs) {
            EXPECT_GE(puff.offsetY, 0.0f);
            EXPECT_GT(puff.sizeY, 0.0f);
        }
    }
}

TEST_F(AreaCloudTest, EachLoadContinuesTheSequence)
{
    auto first = load();
    auto second = load();
    ReferenceSky reference;
    const auto firstSky = reference.nextLoad();
    const auto secondSky = reference.nextLoad();
    expectSameSky(first->clouds, firstSky);
    expectSameSky(second->clouds, secondSky);
    ASSERT_FALSE(second->clouds.empty());
    // The two skies must differ in size or in first position, which shows the second load did not
    // repeat the first.
    EXPECT_TRUE(first->clouds.size() != second->clouds.size() || first->clouds[0].x != second->clouds[0].x);

    // Reading the same file again into the same area draws a third sky.
    second->parse("CLOUDS.PAK", file.data(), file.size());
    expectSameSky(second->clouds, reference.nextLoad());
}

TEST_F(AreaCloudTest, GenerateCloudsReplacesTheField)
{
    auto area = load();
    area->generateClouds(3, 30000.0f);
    // generateClouds(count, top) places exactly count clouds with y in [top − 10000, top); a count
    // of 0 leaves none.
    ASSERT_EQ(area->clouds.size(), 3u);
    for (const AreaCloud& cloud : area->clouds) {
        EXPECT_GE(cloud.y, 20000.0f);
        EXPECT_LT(cloud.y, 30000.0f);
    }
    area->generateClouds(0, 15000.0f);
    EXPECT_TRUE(area->clouds.empty());
}

TEST_F(AreaCloudTest, WrongFileDrawsNoClouds)
{
    // Dropping the last entry leaves a file the load turns down, with no clouds and no border
    // triangles.
    auto entries = AreaWriter().blockCount(0, 0).blockCount(1, 0).blockCount(2, 0).entries();
    entries.pop_back();
    file = PakWriter::of(entries);
    auto bad = load();
    EXPECT_TRUE(bad->clouds.empty());
    EXPECT_TRUE(bad->borderTriangles.empty());

    // The failed load drew nothing: the next good one is the first sky.
    file = AreaWriter().blockCount(1, 0).blockCount(2, 0).build();
    auto good = load();
    EXPECT_EQ(good->clouds.size(), 187u);
}
