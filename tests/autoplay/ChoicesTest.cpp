// The autoplay player's choices that could go wrong without a sound: which enemy to fight, where to go
// with nobody in view, what to buy in the armory, and which levels a run may ask for.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autoplay/ArmoryChoice.h"
#include "autoplay/LevelPlan.h"
#include "autoplay/ObjectiveChoice.h"
#include "autoplay/TargetChoice.h"

namespace salvo::testing {
namespace {

TEST(TargetChoiceTest, TheNearestThreatIsFoughtAndKeptUntilAnotherIsMuchNearer) {
    const std::vector<SeenEnemy> seen = {{1, {0.f, 0.f, 20.f}, 20.f, 0.f},
                                         {2, {5.f, 0.f, 10.f}, 10.f, 30.f},
                                         {3, {0.f, 0.f, 12.f}, 12.f, 2.f}};
    EXPECT_EQ(chooseTarget(seen, std::nullopt), 1u);
    // Under the sights already, 3 stays chosen: 2 is nearer, but not by enough to be worth the turn.
    EXPECT_EQ(chooseTarget(seen, std::uint64_t{3}), 2u);
    // One that comes up close is: the switch is made.
    std::vector<SeenEnemy> closer = seen;
    closer.push_back({5, {1.f, 0.f, 3.f}, 3.f, 20.f});
    EXPECT_EQ(chooseTarget(closer, std::uint64_t{3}), 3u);
    // The one fought before has fallen (or gone from view): the nearest of the rest.
    EXPECT_EQ(chooseTarget(std::vector<SeenEnemy>(seen.begin(), seen.begin() + 1), std::uint64_t{9}), 0u);
    EXPECT_FALSE(chooseTarget({}, std::nullopt));
}

TEST(TargetChoiceTest, AGroupIsCountedAroundOneEnemy) {
    const std::vector<SeenEnemy> seen = {
        {1, {0.f, 0.f, 10.f}}, {2, {2.f, 0.f, 10.f}}, {3, {0.f, 0.f, 13.f}}, {4, {20.f, 0.f, 10.f}}};
    EXPECT_EQ(groupAround(seen, 0, 4.f), 3);
    EXPECT_EQ(groupAround(seen, 3, 4.f), 1);
}

TEST(ObjectiveChoiceTest, FriendsComeBeforeZonesAndWithinAKindTheNearest) {
    const Vector3 here{0.f, 0.f, 0.f};
    std::vector<Objective> objectives = {
        {ObjectiveKind::Zone, 1, {2.f, 0.f, 0.f}},    {ObjectiveKind::Friend, 2, {30.f, 0.f, 0.f}},
        {ObjectiveKind::Friend, 3, {10.f, 0.f, 0.f}}, {ObjectiveKind::Search, 0, {1.f, 0.f, 0.f}},
        {ObjectiveKind::Zone, 4, {1.f, 0.f, 0.f}},
    };
    EXPECT_EQ(chooseObjective(objectives, here), 2u);
    // Both friends met: the nearer zone; then the other; the search only when nothing else is open.
    objectives[1].open = objectives[2].open = false;
    EXPECT_EQ(chooseObjective(objectives, here), 4u);
    objectives[4].open = false;
    EXPECT_EQ(chooseObjective(objectives, here), 0u);
    objectives[0].open = false;
    EXPECT_EQ(chooseObjective(objectives, here), 3u);
    objectives[3].open = false;
    EXPECT_FALSE(chooseObjective(objectives, here));
}

TEST(ArmoryChoiceTest, TheBestAffordableGunBetterThanAnyOwnedIsBoughtAndTaken) {
    // Worth as the damage and magazine bars make it; guns 1 and 3 owned from the start.
    const std::vector<GunOnShow> guns = {
        {1, 0.05f, true, 0},      {2, 0.20f, false, 500},   {3, 0.33f, true, 0},    {4, 0.30f, false, 1500},
        {5, 0.135f, false, 2500}, {6, 0.095f, false, 4000}, {7, 0.70f, false, 6000}};
    struct Case {
        int cash;
        std::optional<int> buy;
        int take;
    };
    // Nothing cheaper beats the rifle owned: the cash is kept until the machine gun is in reach.
    for (const Case c : {Case{0, std::nullopt, 3}, Case{500, std::nullopt, 3}, Case{1500, std::nullopt, 3},
                         Case{5999, std::nullopt, 3}, Case{6000, 7, 7}}) {
        const ArmoryPlan plan = planArmory(guns, c.cash);
        EXPECT_EQ(plan.buy, c.buy) << "cash " << c.cash;
        EXPECT_EQ(plan.take, c.take) << "cash " << c.cash;
    }
    // With only the pistol owned, the best of what the cash reaches.
    std::vector<GunOnShow> poor = guns;
    poor[2].owned = false;
    poor[2].price = 3000;
    EXPECT_EQ(planArmory(poor, 1500).buy, 4);
    EXPECT_EQ(planArmory(poor, 499).buy, std::nullopt);
    EXPECT_EQ(planArmory(poor, 499).take, 1);
    // Once the machine gun is owned, nothing else is bought, whatever the cash.
    std::vector<GunOnShow> later = guns;
    later[6].owned = true;
    EXPECT_EQ(planArmory(later, 100000).buy, std::nullopt);
    EXPECT_EQ(planArmory(later, 100000).take, 7);
}

TEST(LevelPlanTest, LevelListsAreReadOrRefusedWhole) {
    std::string problem;
    EXPECT_EQ(parseLevelList("0,3,5-7", problem), (std::vector{0, 3, 5, 6, 7}));
    EXPECT_EQ(parseLevelList("9", problem), (std::vector{9}));
    EXPECT_EQ(parseLevelList("2-2,1,1", problem), (std::vector{2, 1, 1}));
    for (const char* bad : {"", ",", "1,", "10", "-1", "3-1", "1-", "a", "1.5", " 1", "0x1", "1--2"}) {
        problem.clear();
        EXPECT_FALSE(parseLevelList(bad, problem)) << bad;
        EXPECT_NE(problem.find("--levels"), std::string::npos) << bad;
    }
}

TEST(LevelPlanTest, TheUnlockRulesDecideWhatARunMayAskFor) {
    const std::vector<LevelChoice> campaign = wholeCampaign();
    ASSERT_EQ(campaign.size(), 30u);
    EXPECT_EQ(campaign[10], (LevelChoice{2, 1, 0}));
    EXPECT_EQ(campaign[29], (LevelChoice{2, 2, 9}));
    // A fresh store plays the campaign in order.
    EXPECT_FALSE(lockedLevel(campaign, {}));
    // Level 3 of a fresh store is locked; after 0, 1 and 2 it is open.
    EXPECT_EQ(lockedLevel({{1, 1, 3}}, {}), "wave level 3 is locked: wave is open to level 0");
    EXPECT_FALSE(lockedLevel({{1, 1, 0}, {1, 1, 1}, {1, 1, 2}, {1, 1, 3}}, {}));
    // Playing an open level again opens nothing new.
    EXPECT_TRUE(lockedLevel({{1, 1, 0}, {1, 1, 0}, {1, 1, 2}}, {}));
    // The city waits for the snow chapter's last level to open.
    EXPECT_TRUE(lockedLevel({{2, 2, 0}}, {0, 8, 0}));
    EXPECT_FALSE(lockedLevel({{2, 2, 0}}, {0, 9, 0}));
    EXPECT_FALSE(lockedLevel({{2, 1, 8}, {2, 2, 0}}, {0, 8, 0}));
}

}  // namespace
}  // namespace salvo::testing
