// The autoplay report on a tiny world stepped by hand: what a level's journey keeps (positions every
// quarter second, each frame's hurt, where an enemy died and nothing after), the page's table and
// headings, and the report's failures (a folder that cannot be made, a picture that cannot be written).

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "autoplay/report/AutoplayReport.h"
#include "autoplay/report/LevelJourney.h"
#include "engine/physics/BoxCollider.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/GameSetup.h"
#include "kits/player/PlayerHealth.h"
#include "kits/tacticalai/EnemyHealth.h"

namespace salvo::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

EngineSettings quiet() {
    EngineSettings settings;
    settings.echoLog = false;
    return settings;
}

constexpr float PlayerStep = 0.05f;  // metres a frame: 3 m/s at 60 frames a second
constexpr float ZombieStep = 0.02f;
constexpr int ZombieDiesAt = 60;  // frame

class AutoplayReportTest : public ::testing::Test {
  protected:
    AutoplayReportTest() : engine(quiet()), world(engine.world()) {
        setUpEngine(engine);
        folder = fs::temp_directory_path() /
                 ("salvo-autoplay-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                  std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~AutoplayReportTest() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    ObjectRef box(const std::string& name, Vector3 position, Vector3 size) {
        ObjectRef object = world.createObject(name);
        object->transform().setPosition(position);
        object->addComponent<BoxCollider>()->setSize(size);
        return object;
    }

    // Two seconds: the player walks along +x and is hurt at frames 30 (8 points) and 45 (2 and 3 points
    // in one frame), then healed; a zombie walks along -z until it is killed at frame 60, and its body
    // still slides on until it is removed half a second later.
    LevelJourney run() {
        box("Floor", {0.f, -0.1f, 0.f}, {20.f, 0.2f, 20.f});
        box("Wall", {3.f, 1.f, -3.f}, {1.f, 2.f, 6.f});
        ObjectRef player = world.createObject("Player");
        PlayerHealth& health = *player->addComponent<PlayerHealth>();
        ObjectRef zombie = world.createObject("Zombie");
        zombie->transform().setPosition({6.f, 0.f, 4.f});
        zombie->addComponent<EnemyHealth>()->bodyLifetime = 0.5f;
        LevelJourney journey;
        journey.sample(engine);
        for (int frame = 1; frame <= 120; ++frame) {
            engine.step();
            player->transform().setPosition({PlayerStep * static_cast<float>(frame), 0.f, 0.f});
            if (zombie) {
                zombie->transform().setPosition({6.f, 0.f, 4.f - ZombieStep * static_cast<float>(frame)});
            }
            if (frame == 30) {
                health.Damage(8.f);
            } else if (frame == 45) {
                health.Damage(2.f);
                health.Damage(3.f);
            } else if (frame == 50) {
                health.hitPoints += 20.f;
            } else if (frame == ZombieDiesAt) {
                zombie->getComponent<EnemyHealth>()->Damage(500.f);
            }
            journey.sample(engine);
        }
        return journey;
    }

    static LevelRow row(int level, std::string outcome, int cash) {
        return {1, 1, level, std::move(outcome), 41.34, 4, 4, 9, 7, 1, 500, cash};
    }

    Engine engine;
    World& world;
    fs::path folder;
};

TEST_F(AutoplayReportTest, AJourneyKeepsPositionsEveryQuarterSecondAndEachHurtAndDeathWhereItHappened) {
    const LevelJourney journey = run();

    // The path starts where the player stood at the first sample, a point every quarter second (0.75 m
    // at 3 m/s), not one a frame.
    const std::vector<Vector3>& path = journey.playerPath();
    ASSERT_GE(path.size(), 8u);
    EXPECT_LE(path.size(), 9u);
    EXPECT_FLOAT_EQ(path.front().x, 0.f);
    for (std::size_t i = 1; i < path.size(); ++i) {
        EXPECT_NEAR(path[i].x - path[i - 1].x, 0.75f, PlayerStep + 0.001f) << i;
    }

    // Each frame's loss is one hurt where the player stood then; being healed is none.
    ASSERT_EQ(journey.hurts().size(), 2u);
    EXPECT_FLOAT_EQ(journey.hurts()[0].amount, 8.f);
    EXPECT_NEAR(journey.hurts()[0].position.x, 30 * PlayerStep, 1e-4f);
    EXPECT_FLOAT_EQ(journey.hurts()[1].amount, 5.f);
    EXPECT_NEAR(journey.hurts()[1].position.x, 45 * PlayerStep, 1e-4f);
    EXPECT_NEAR(journey.hurts()[1].seconds, 45.0 / 60.0, 1e-6);

    // The zombie died where it stood at frame 60; its body's slide afterwards, and its removal, add nothing.
    ASSERT_EQ(journey.enemies().size(), 1u);
    const EnemyJourney& zombie = journey.enemies().front();
    EXPECT_EQ(zombie.name, "Zombie");
    ASSERT_TRUE(zombie.diedAt.has_value());
    EXPECT_NEAR(zombie.diedAt->z, 4.f - ZombieStep * ZombieDiesAt, 1e-4f);
    EXPECT_NEAR(zombie.diedAtSeconds, 1.0, 1e-6);
    ASSERT_FALSE(zombie.path.empty());
    EXPECT_FLOAT_EQ(zombie.path.back().z, zombie.diedAt->z);
    EXPECT_FLOAT_EQ(zombie.path.front().z, 4.f);

    ASSERT_EQ(journey.scenery().size(), 2u);
    EXPECT_FALSE(journey.scenery()[0].wall);
    EXPECT_TRUE(journey.scenery()[1].wall);
}

TEST_F(AutoplayReportTest, ThePageHasEveryColumnASummaryRowAndAHeadingAndPictureForEachLevel) {
    const std::vector<LevelJourney> journeys = {run(), LevelJourney()};
    const std::vector<LevelRow> rows = {row(0, "completed", 500), row(1, "time over", 650)};
    std::string problem;
    ASSERT_TRUE(writeAutoplayReport(folder, rows, journeys, problem)) << problem;

    const std::string page = readFile(folder / "index.md");
    EXPECT_EQ(page.rfind("# Autoplay report\n", 0), 0u) << page;
    EXPECT_THAT(
        page,
        HasSubstr("| Mode | Chapter | Level | Outcome | Simulated (s) | Kills | Enemies | Shots fired | "
                  "Shots hit | Head shots | Score | Cash |\n"));
    EXPECT_THAT(page, HasSubstr("\n| 1 | 1 | 0 | completed | 41.3 | 4 | 4 | 9 | 7 | 1 | 500 | 500 |\n"));
    EXPECT_THAT(page, HasSubstr("\n| 1 | 1 | 1 | time over | 41.3 | 4 | 4 | 9 | 7 | 1 | 500 | 650 |\n"));
    // Sums, but the purse as the last level left it.
    EXPECT_THAT(page,
                HasSubstr("\n| **all** | | | **1 of 2 completed** | **82.7** | **8** | **8** | **18** | "
                          "**14** | **2** | **1000** | **650** |\n"));
    EXPECT_THAT(page, HasSubstr("\n## Mode 1, chapter 1, level 0: completed\n\n"
                                "![Mode 1, chapter 1, level 0 from above](1-1-level0.svg)\n"));
    EXPECT_THAT(page, HasSubstr("\n## Mode 1, chapter 1, level 1: time over\n\n"
                                "No picture: nothing of this level was recorded.\n"));
    EXPECT_EQ(readFile(folder / "1-1-level0.svg").rfind("<?xml", 0), 0u);
    EXPECT_FALSE(fs::exists(folder / "1-1-level1.svg"));
    EXPECT_FALSE(fs::exists(folder / "index.md.part"));
}

TEST_F(AutoplayReportTest, AFolderThatCannotBeMadeOrAPictureThatCannotBeWrittenIsOneLineAndNoPage) {
    const std::vector<LevelJourney> journeys = {run()};
    const std::vector<LevelRow> rows = {row(0, "completed", 500)};
    std::string problem;

    std::ofstream(folder / "blocker") << "a file where the folder would go";
    EXPECT_FALSE(writeAutoplayReport(folder / "blocker" / "report", rows, journeys, problem));
    EXPECT_THAT(problem,
                HasSubstr("cannot make the report folder " + (folder / "blocker" / "report").string()));
    EXPECT_THAT(problem, HasSubstr("nothing written"));

    // A folder stands where the picture goes.
    const fs::path report = folder / "report";
    fs::create_directories(report / "1-1-level0.svg");
    problem.clear();
    EXPECT_FALSE(writeAutoplayReport(report, rows, journeys, problem));
    EXPECT_THAT(problem, HasSubstr("cannot write " + (report / "1-1-level0.svg").string()));
    EXPECT_THAT(problem, HasSubstr("index.md not written"));
    EXPECT_THAT(problem, Not(HasSubstr("\n")));
    EXPECT_FALSE(fs::exists(report / "index.md"));
    EXPECT_TRUE(fs::is_directory(report / "1-1-level0.svg")) << "what stood in the way is left alone";

    // A player whose position is not a number is left out, and the rest of the report is written.
    world.find("Player")->transform().setPosition({std::nanf(""), 0.f, 0.f});
    LevelJourney lost;
    lost.sample(engine);
    EXPECT_TRUE(lost.playerPath().empty());
    problem.clear();
    EXPECT_TRUE(writeAutoplayReport(folder / "lost", rows, std::span(&lost, 1), problem)) << problem;
    EXPECT_THAT(readFile(folder / "lost" / "index.md"), HasSubstr("No picture"));

    problem.clear();
    EXPECT_FALSE(writeAutoplayReport(folder / "other", rows, {}, problem));
    EXPECT_THAT(problem, HasSubstr("1 level(s) but 0 journey(s)"));
    EXPECT_FALSE(fs::exists(folder / "other"));
}

}  // namespace
}  // namespace salvo::testing
