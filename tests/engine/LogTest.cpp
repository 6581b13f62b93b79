/*
 * Writes numbered lines to a Log and checks what it still holds against what it has counted and
 * passed on. Lines over the limit drop from the front, while the counts per level and the observer
 * go on covering each write. Text and level are computed from the line number, so the expected
 * content can be rebuilt without storing it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace salvo {
namespace {

// The level of line i in the long runs below: one in 7 a warning, one in 100 an error.
LogLevel levelOf(std::size_t i) {
    // Tested first, so error wins where both patterns match: 199 is 99 modulo 100 and 3 modulo 7,
    // and comes out as an error.
    if (i % 100 == 99) {
        return LogLevel::Error;
    }
    return i % 7 == 3 ? LogLevel::Warning : LogLevel::Info;
}

std::string textOf(std::size_t i) {
    return fmt::format("line {:06}", i);
}

TEST(LogTest, ALongRunHoldsOnlyTheLastLinesButCountsAndObservesEveryOne) {
    for (const std::size_t kept : {std::size_t{1}, std::size_t{8}, Log::DefaultKept}) {
        SCOPED_TRACE(kept);
        Log log(nullptr, kept);
        std::size_t observed = 0;
        log.setObserver([&](const LogLine& line) {
            EXPECT_EQ(line.text, textOf(observed));
            ++observed;
        });
        // With 8 kept, 163 lines are written and 155 to 162 survive.
        const std::size_t written = 20 * kept + 3;
        std::array<std::size_t, 3> expected{};
        std::size_t mostHeld = 0;
        for (std::size_t i = 0; i < written; ++i) {
            log.write(levelOf(i), textOf(i));
            // Indexing by level relies on Info, Warning and Error having the values 0, 1 and 2.
            ++expected[static_cast<std::size_t>(levelOf(i))];
            mostHeld = std::max(mostHeld, log.lines().size());
        }

        EXPECT_EQ(log.kept(), kept);
        EXPECT_EQ(mostHeld, kept);
        ASSERT_EQ(log.lines().size(), kept);
        for (std::size_t k = 0; k < kept; ++k) {
            const std::size_t i = written - kept + k;
            EXPECT_EQ(log.lines()[k].text, textOf(i));
            EXPECT_EQ(log.lines()[k].level, levelOf(i));
        }
        EXPECT_EQ(log.count(LogLevel::Info), expected[0]);
        EXPECT_EQ(log.count(LogLevel::Warning), expected[1]);
        EXPECT_EQ(log.count(LogLevel::Error), expected[2]);
        EXPECT_EQ(observed, written);
        // Only kept text is searched: the first error is long gone, the last line is there.
        EXPECT_FALSE(log.contains(LogLevel::Error, textOf(99)));
        EXPECT_TRUE(log.contains(levelOf(written - 1), textOf(written - 1)));
    }
}

TEST(LogTest, ClearForgetsTheKeptLinesAndTheCounts) {
    Log log(nullptr, 4);
    for (std::size_t i = 0; i < 10; ++i) {
        log.error(textOf(i));
    }
    // Ten errors were counted while four lines fit, so the counts need their own reset.
    log.clear();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(log.count(LogLevel::Error), 0u);

    log.warning("after");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
}

TEST(LogTest, NothingKeptStillKeepsTheLastLine) {
    // A limit of 0 acts as 1, yet both writes are counted.
    Log log(nullptr, 0);
    log.info("one");
    log.info("two");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines().back().text, "two");
    EXPECT_EQ(log.count(LogLevel::Info), 2u);
}

}  // namespace
}  // namespace salvo
