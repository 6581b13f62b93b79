// The stored progress keys, the shared game state and the cash purse: the key texts are what a player's
// saved progress is filed under, so a changed letter would silently lose it.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/PreferenceStore.h"
#include "game/level/GameManager.h"
#include "game/level/Purse.h"
#include "game/level/StoredKeys.h"

namespace salvo {
namespace {

// The 32-bit limits, which let the purse cases below place a balance within a few units of either
// end.
constexpr int Max = std::numeric_limits<std::int32_t>::max();
constexpr int Min = std::numeric_limits<std::int32_t>::min();

TEST(StoredKeysTest, KeysBuiltFromNumbersAppendPlainDecimal) {
    struct Case {
        std::string key;
        std::string expected;
    };
    // The gun number comes first and the second argument last, so a swap shows: (10, 0) gives
    // "Gun10gunSkin0", while the reverse order would give "Gun0gunSkin10". Numbers are neither
    // padded nor clamped, and -1 keeps its sign.
    const std::vector<Case> cases = {
        {StoredKeys::gunKey(3), "Gun3"},
        {StoredKeys::gunKey(0), "Gun0"},
        {StoredKeys::gunKey(10), "Gun10"},
        {StoredKeys::gunKey(-1), "Gun-1"},
        {StoredKeys::gunSkinKey(3, 1), "Gun3gunSkin1"},
        {StoredKeys::gunSkinKey(10, 0), "Gun10gunSkin0"},
        {StoredKeys::gunSkinKey(0, 12), "Gun0gunSkin12"},
        {StoredKeys::chapterKey(2), "Chapter2"},
        {StoredKeys::chapterKey(1), "Chapter1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.key, c.expected);
    }
}

// The expected texts are literals, not taken from StoredKeys, so an edit to a constant fails here
// instead of passing unnoticed.
TEST(StoredKeysTest, FixedKeysAreTheTextsTheSavedProgressUses) {
    EXPECT_EQ(StoredKeys::Cash, "Cash");
    EXPECT_EQ(StoredKeys::SelectedLevel, "SelectedLevel");
    EXPECT_EQ(StoredKeys::UnlockedWave, "UnlockedWave");
    EXPECT_EQ(StoredKeys::UnlockedLevel_Snow, "UnlockedLevel_Snow");
    EXPECT_EQ(StoredKeys::UnlockedLevel_City, "UnlockedLevel_City");
    EXPECT_EQ(StoredKeys::Sensitivity, "Sensitivity");
    EXPECT_EQ(StoredKeys::Nos, "Nos");
    EXPECT_EQ(StoredKeys::EnableAds, "EnableAds");
    EXPECT_EQ(StoredKeys::Levels, "levels");  // lower case, unlike the rest
}

TEST(StoredKeysTest, TheOpenLevelKeyFollowsTheModeFirstThenTheChapter) {
    struct Case {
        int mode;
        int chapterNo;
        std::string_view expected;
    };
    // Mode 1 wins whatever the chapter. For the other modes tried, chapter 1 gives the Snow key
    // and the rest fall through to the City key, even 0 and -3.
    const std::vector<Case> cases = {
        {1, 0, "UnlockedWave"},       {1, 1, "UnlockedWave"},
        {1, 2, "UnlockedWave"},                                      // chapter ignored
        {2, 1, "UnlockedLevel_Snow"}, {0, 1, "UnlockedLevel_Snow"},  // no mode chosen yet: not the wave mode
        {2, 2, "UnlockedLevel_City"}, {2, 0, "UnlockedLevel_City"},
        {0, 0, "UnlockedLevel_City"}, {-1, -3, "UnlockedLevel_City"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StoredKeys::openLevelKey(c.mode, c.chapterNo), c.expected)
            << "Mode " << c.mode << ", ChapterNo " << c.chapterNo;
    }
    // Checked while compiling: if openLevelKey stops being constexpr, this file no longer builds.
    static_assert(StoredKeys::openLevelKey(1, 1) == "UnlockedWave", "usable in constant expressions");
}

TEST(GameManagerTest, SharedStateStartsAtItsInitialValuesAndTestsCanPutItBack) {
    // Every test that changes the shared state restores it, so the process start values are still here.
    EXPECT_EQ(GameManager::GunNum, 0);
    EXPECT_EQ(GameManager::Headshots, 0);
    EXPECT_EQ(GameManager::TempGun, 0);
    EXPECT_EQ(GameManager::ChapterNo, 0);
    EXPECT_EQ(GameManager::Mode, 0);
    EXPECT_TRUE(GameManager::sound);

    // All six fields leave their start values first, so a reset that forgets one leaves a value
    // such as Headshots 7 for the checks below to catch.
    GameManager::GunNum = 4;
    GameManager::Headshots = 7;
    GameManager::TempGun = 5;
    GameManager::ChapterNo = 2;
    GameManager::Mode = 1;
    GameManager::sound = false;
    // The fields live as long as the process, so this reset also keeps the first block of checks
    // true when the tests are repeated in one run.
    GameManager::resetForTests();
    EXPECT_EQ(GameManager::GunNum, 0);
    EXPECT_EQ(GameManager::Headshots, 0);
    EXPECT_EQ(GameManager::TempGun, 0);
    EXPECT_EQ(GameManager::ChapterNo, 0);
    EXPECT_EQ(GameManager::Mode, 0);
    EXPECT_TRUE(GameManager::sound);
}

TEST(PurseTest, ChangesAreWrittenAtOnceAndSaturateAtTheIntegerLimits) {
    enum class Op { Add, Spend };
    struct Case {
        const char* name;
        std::optional<int> stored;  // absent: a fresh install
        // Counts only while nothing is stored: with a default of 1000, adding 100 gives 1100 on a
        // fresh store but 140 where 40 is stored.
        int defaultCash;
        Op op;
        int amount;
        int expected;
    };
    // Sums that leave the int range stop at its nearer end: Max - 5 plus 10 would pass the top by
    // 5 and gives Max. Spending Min from 0 would be 0 - Min, which is Max + 1, so the amount
    // cannot simply be negated as an int and then added.
    const std::vector<Case> cases = {
        {"score paid into a fresh purse", std::nullopt, 0, Op::Add, 250, 250},
        {"reward grant on a fresh install", std::nullopt, 1000, Op::Add, 100, 1100},
        {"reward grant ignores the default once stored", 40, 1000, Op::Add, 100, 140},
        {"purchase", 500, 0, Op::Spend, 200, 300},
        {"purchase beyond the balance is the caller's check", 100, 0, Op::Spend, 300, -200},
        {"negative amount added", 100, 0, Op::Add, -30, 70},
        {"zero leaves it", 77, 0, Op::Add, 0, 77},
        {"just below the top", Max - 10, 0, Op::Add, 10, Max},
        {"over the top", Max - 5, 0, Op::Add, 10, Max},
        {"full purse adds the largest score", Max, 0, Op::Add, Max, Max},
        {"negative price raises to the top", Max - 1, 0, Op::Spend, -2, Max},
        {"spending the lowest price from zero", 0, 0, Op::Spend, Min, Max},
        {"just above the bottom", Min + 10, 0, Op::Spend, 10, Min},
        {"under the bottom", Min + 5, 0, Op::Spend, 10, Min},
        {"adding the lowest amount to minus one", -1, 0, Op::Add, Min, Min},
        {"empty purse spends the largest price", Min, 0, Op::Spend, Max, Min},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log log(nullptr);
        // Each case gets a store of its own, so no balance carries over and an absent `stored`
        // really means no Cash key.
        PreferenceStore store({}, log);
        if (c.stored) {
            store.setInt("Cash", *c.stored);
        }
        const int result = c.op == Op::Add ? Purse::add(store, c.amount, c.defaultCash)
                                           : Purse::spend(store, c.amount, c.defaultCash);
        EXPECT_EQ(result, c.expected);
        // The fallback -12345 is no case's expected value, so a result that was returned but not
        // stored fails here on a fresh purse too.
        EXPECT_EQ(store.getInt("Cash", -12345), c.expected);
        EXPECT_EQ(Purse::balance(store), c.expected);
    }
}

TEST(PurseTest, BalanceReadsTheCallersDefaultOnlyWhileNoCashIsStored) {
    Log log(nullptr);
    PreferenceStore store({}, log);
    EXPECT_EQ(Purse::balance(store), 0);
    EXPECT_EQ(Purse::balance(store, 1000), 1000);
    EXPECT_FALSE(store.hasKey("Cash"));  // reading writes nothing
    // A stored 0 is a balance, not a missing one: a player who has spent everything does not get
    // the default of 1000 again.
    store.setInt("Cash", 0);
    EXPECT_EQ(Purse::balance(store, 1000), 0);
}

}  // namespace
}  // namespace salvo
