#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <vector>

namespace salvo {
namespace {

constexpr std::uint32_t RawMax = 0xFFFFFFFFu;

// Pins the stream across builds and standard libraries. The raw values were checked against a separate
// implementation of std::seed_seq and MT19937 written from their published definitions; the mapped
// values follow from them by hand (e.g. 1553277671 % 100 = 71).
TEST(RandomTest, SeedFortyTwoGivesTheKnownSequence) {
    Random raw(42);
    const std::array<std::uint32_t, 5> expected = {3548655438u, 2003459968u, 1553277671u, 3242708156u,
                                                   2529100641u};
    for (const std::uint32_t value : expected) {
        EXPECT_EQ(raw.nextRaw(), value);
    }

    Random mapped(42);
    EXPECT_FLOAT_EQ(mapped.value(), static_cast<float>(3548655438.0 / RawMax));
    EXPECT_FLOAT_EQ(mapped.range(-10.f, 10.f), -0.670662522f);
    EXPECT_EQ(mapped.range(0, 100), 71);
    EXPECT_EQ(mapped.range(-1000000, 1000000), -1000000 + 708156);
    const std::vector<int> items = {10, 20, 30, 40, 50};
    EXPECT_EQ(mapped.pick(items), 20);  // 2529100641 % 5 = 1
}

TEST(RandomTest, SameSeedSameSequenceAndTheWholeSeedCounts) {
    Random a(123456789);
    Random b(123456789);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(a.nextRaw(), b.nextRaw());
    }
    // Seeds that differ only in their high 32 bits start differently.
    Random low(1);
    Random high(1 + (std::uint64_t{1} << 32));
    EXPECT_NE(low.nextRaw(), high.nextRaw());
}

struct FloatRangeCase {
    float a;
    float b;
};

TEST(RandomTest, FloatMappingHitsBothEndsExactlyAndStaysInside) {
    const std::vector<FloatRangeCase> cases = {
        {0.f, 1.f},      {-5.f, 5.f},     {5.f, -5.f},  {0.1f, 0.3f},
        {-1e30f, 1e30f}, {1e-30f, 3e38f}, {-2.f, -1.f}, {7.f, 7.f},
    };
    for (const FloatRangeCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "range(" << c.a << ", " << c.b << ")");
        EXPECT_EQ(Random::rangeFromRaw(c.a, c.b, 0), c.a);
        EXPECT_EQ(Random::rangeFromRaw(c.a, c.b, RawMax), c.b);
        const float low = std::min(c.a, c.b);
        const float high = std::max(c.a, c.b);
        for (const std::uint32_t raw : {1u, 2u, 1000u, 0x7FFFFFFFu, 0x80000000u, RawMax - 1000, RawMax - 1}) {
            const float v = Random::rangeFromRaw(c.a, c.b, raw);
            EXPECT_GE(v, low);
            EXPECT_LE(v, high);
        }
    }
    EXPECT_EQ(Random::unitFromRaw(0), 0.f);
    EXPECT_EQ(Random::unitFromRaw(RawMax), 1.f);
    EXPECT_NEAR(Random::unitFromRaw(0x80000000u), 0.5f, 1e-6f);
}

TEST(RandomTest, FloatDrawsStayInTheirRange) {
    Random random(7);
    for (int i = 0; i < 10000; ++i) {
        const float v = random.value();
        ASSERT_GE(v, 0.f);
        ASSERT_LE(v, 1.f);
        const float r = random.range(3.f, -2.f);
        ASSERT_GE(r, -2.f);
        ASSERT_LE(r, 3.f);
    }
}

TEST(RandomTest, IntRangeExcludesItsEndAndCoversTheRest) {
    Random random(99);
    std::array<int, 6> counts{};
    for (int i = 0; i < 6000; ++i) {
        const int v = random.range(-2, 4);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 4);
        const int slot = v + 2;
        ++counts[static_cast<std::size_t>(slot)];
    }
    for (const int count : counts) {
        EXPECT_GT(count, 800);  // about 1000 each
        EXPECT_LT(count, 1200);
    }

    // The widest range: b == INT_MAX is still left out, and both signs come up.
    bool negative = false;
    bool positive = false;
    for (int i = 0; i < 1000; ++i) {
        const int v = random.range(INT_MIN, INT_MAX);
        ASSERT_NE(v, INT_MAX);
        negative = negative || v < 0;
        positive = positive || v > 0;
    }
    EXPECT_TRUE(negative);
    EXPECT_TRUE(positive);
}

TEST(RandomTest, IntRangeHasNoModuloBias) {
    // A span of 3 * 2^30: taking raw % span would give the lowest third of the results twice the
    // chance of the rest (one half instead of one third).
    Random random(5);
    const int lowest = INT_MIN;
    const int end = 1 << 30;               // INT_MIN + 3 * 2^30
    const int firstThirdEnd = -(1 << 30);  // INT_MIN + 2^30
    int inFirstThird = 0;
    constexpr int Draws = 6000;
    for (int i = 0; i < Draws; ++i) {
        const int v = random.range(lowest, end);
        ASSERT_LT(v, end);
        inFirstThird += v < firstThirdEnd ? 1 : 0;
    }
    EXPECT_NEAR(static_cast<double>(inFirstThird) / Draws, 1.0 / 3.0, 0.03);
}

TEST(RandomTest, DegenerateRangesReturnTheirStartWithoutDrawing) {
    Random random(11);
    Random reference(11);
    EXPECT_EQ(random.range(5, 5), 5);
    EXPECT_EQ(random.range(5, 3), 5);
    EXPECT_EQ(random.range(5, 6), 5);
    EXPECT_EQ(random.range(INT_MAX, INT_MIN), INT_MAX);
    EXPECT_EQ(random.range(2.5f, 2.5f), 2.5f);
    EXPECT_EQ(random.index(1), 0u);
    const std::vector<int> one = {42};
    EXPECT_EQ(random.pick(one), 42);
    // Nothing above consumed a draw, so the stream is where a fresh one starts.
    EXPECT_EQ(random.nextRaw(), reference.nextRaw());
}

TEST(RandomTest, PickChoosesEveryElementAndRejectsEmptyLists) {
    Random random(3);
    const std::vector<char> letters = {'a', 'b', 'c', 'd'};
    std::set<char> seen;
    for (int i = 0; i < 200; ++i) {
        const char& chosen = random.pick(letters);
        ASSERT_GE(&chosen, letters.data());  // a reference into the list, not a copy
        ASSERT_LT(&chosen, letters.data() + letters.size());
        seen.insert(chosen);
    }
    EXPECT_EQ(seen.size(), letters.size());

    const std::vector<int> empty;
    EXPECT_THROW(random.pick(empty), std::out_of_range);
    EXPECT_THROW(random.pick(std::span<const int>()), std::out_of_range);
    EXPECT_THROW(random.index(0), std::out_of_range);
    EXPECT_THROW(random.index(std::size_t{1} << 33), std::out_of_range);
}

}  // namespace
}  // namespace salvo
