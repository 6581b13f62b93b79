// `salvo validate --levels`: small broken levels, one fault each, caught with the line a designer can act
// on; a sound level and a level whose only fault is a long walk pass, and so do guards behind a barricade
// that opens in play; the mesh comes from the cache when it is there.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "game/levelcheck/LevelChecker.h"
#include "tests/engine/ScopedEnv.h"

namespace salvo::testing {
namespace {

// SALVO_TEST_DIR has to be a string literal, since it is joined to the path by standing next to
// it. The folder's last name, levelcheck, is what the reports put in front of each scene's path.
const std::string Fixtures = SALVO_TEST_DIR "/app/fixtures/levelcheck";

// Each check builds its meshes into a cache of its own, as a fresh machine would.
class ValidateLevelsTest : public ::testing::Test {
  protected:
    // This has to happen before the first check. GoogleTest builds a new fixture for each test, so
    // each one starts with an empty cache folder, and the cache test counts on that to see its
    // first mesh built.
    ValidateLevelsTest() { env.set("XDG_CACHE_HOME", dir.path().string()); }

    // The scenes follow the options as plain arguments and limit the check to the ones named.
    // Tests that need other options call runSalvo themselves.
    static CommandResult validate(const std::vector<std::string>& scenes) {
        std::vector<std::string> args{"validate", "--levels", "--content", Fixtures};
        args.insert(args.end(), scenes.begin(), scenes.end());
        return runSalvo(args);
    }

    // Declared before env, so the folder is made first and is destroyed last: it is there for as
    // long as env is.
    TempDir dir;
    ScopedEnv env;
};

// Splits at each newline and drops the newlines. A newline at the very end adds no empty line, an
// empty line in the middle is kept, and empty text gives no lines. For "ab\nc" the first pass
// takes "ab" and moves to 3; the second finds no newline, takes "c" and ends.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        // Without a further newline the count comes out far too large, and substr cuts it at the
        // end of the text.
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

TEST_F(ValidateLevelsTest, EachBrokenLevelIsCaughtWithOneLineNamingFileLevelObjectPlaceAndFault) {
    struct Case {
        std::string scene;
        std::string line;  // a regular expression for the whole line
    };
    // Stands in for distances and walk ends, which come out of the mesh: a sign if negative, and
    // exactly one decimal. The places of the objects themselves come from the fixtures and are
    // spelled out in full.
    const std::string number = R"(-?[0-9]+\.[0-9])";
    const std::vector<Case> cases{
        {"SpawnInWall", R"(levelcheck/scenes/SpawnInWall\.json: level 0: Levels/Level 1/Spawn Point 1 at )"
                        R"(\(0\.0, 0\.0, -10\.0\): not on the navigation mesh: )" +
                            number + " m from the nearest polygon"},
        {"WaypointOnRoof", R"(levelcheck/scenes/WaypointOnRoof\.json: level 0: Levels/Level 1/Route/Roof )"
                           R"(Waypoint at \(-12\.0, 4\.0, 10\.0\): not on the navigation mesh: )" +
                               number + " m from the nearest polygon"},
        {"ExtractionBehindClosedRoom",
         R"(levelcheck/scenes/ExtractionBehindClosedRoom\.json: level 0: Levels/Level 1/Extraction Point at )"
         R"(\(12\.0, 1\.0, 12\.0\): no path from the start pose: the nearest reachable point is at \()" +
             number + ", " + number + ", " + number + R"(\))"},
        {"StartOffMesh", R"(levelcheck/scenes/StartOffMesh\.json: level 0: Start at \(30\.0, 0\.0, 0\.0\): )"
                         R"(the start pose is not on the navigation mesh: )" +
                             number + " m from the nearest polygon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        const CommandResult result = validate({c.scene});
        EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
        const std::vector<std::string> lines = linesOf(result.out);
        // One line for the fault and one for the summary, so a second error raised by the same
        // fault would fail here. The check also guards the indexing below; when it fails, it ends
        // the whole test and the remaining cases do not run.
        ASSERT_EQ(lines.size(), 2u) << result.out;
        EXPECT_TRUE(std::regex_search(lines[0], std::regex(c.line))) << lines[0];
        EXPECT_EQ(lines[1], "1 error(s) in 1 level(s) of 1 scene(s)");
    }
}

// Asks the checker itself instead of the command, because the report lines give only rounded text
// and the test needs the walk's result as numbers.
TEST_F(ValidateLevelsTest, FaultDistancesAndTheStopOfAWalkAreWhereTheGeometryPutsThem) {
    LevelChecker checker(Fixtures);
    // The wall is 1 m thick, cut out with the 0.5 m agent radius around it: the spawn point in its middle is
    // about 1 m from the floor beside it.
    const LevelSceneCheck wall = checker.check("SpawnInWall");
    ASSERT_EQ(wall.errors.size(), 1u);
    std::smatch distance;
    ASSERT_TRUE(std::regex_search(wall.errors[0].message, distance, std::regex(R"(([0-9.]+) m from)")));
    // From the middle it is 0.5 m to the wall's face and another 0.5 m of agent radius to the
    // mesh, 1.0 m in all; anything from 0.7 to 1.3 m passes.
    EXPECT_NEAR(std::stof(distance[1]), 1.0f, 0.3f);
    // The closed room's walls stand 3 to 3.5 m from its middle at (12, 12): the walk stops outside them.
    const LevelSceneCheck room = checker.check("ExtractionBehindClosedRoom");
    ASSERT_EQ(room.checked.size(), 1u);
    ASSERT_EQ(room.checked[0].places.size(), 1u);
    const CheckedPlace& exit = room.checked[0].places[0];
    // The two flags tell the faults apart: the exit stands on walkable floor inside the room, yet
    // no walk from the start gets to it.
    EXPECT_TRUE(exit.onMesh);
    EXPECT_FALSE(exit.reached);
    const Vector3 stop = exit.walkEnd;
    // Being more than 3.5 m off along either axis is enough to be outside the square room. A stop
    // at (8.2, 12) is 3.8 m off in x and passes; one at (9, 12) is only 3 m off and fails.
    EXPECT_TRUE(std::abs(stop.x - 12.f) > 3.5f || std::abs(stop.z - 12.f) > 3.5f) << stop.x << ", " << stop.z;
}

// The pen's guard is held by a barricade the player breaks open; the closed room's guard by walls that
// never open, and the extraction point stands where the barricade does.
TEST_F(ValidateLevelsTest, ABarricadeThatOpensInPlayBarsNoWalkButWallsAndItsFootprintStill) {
    const std::string number = R"(-?[0-9]+\.[0-9])";
    const CommandResult result = validate({"Barricade"});
    EXPECT_EQ(result.exitCode, 1);
    // Both errors belong to level 1. Level 0, which holds the penned guard, adds no line of its
    // own and shows up only in the summary's count of two levels.
    const std::vector<std::string> lines = linesOf(result.out);
    ASSERT_EQ(lines.size(), 3u) << result.out;
    EXPECT_TRUE(std::regex_search(
        lines[0],
        std::regex(R"(^levelcheck/scenes/Barricade\.json: level 1: Levels/Level 2/Shut In Guard at )"
                   R"(\(12\.0, 0\.0, 12\.0\): no path to the start pose)")))
        << lines[0];
    EXPECT_TRUE(std::regex_search(
        lines[1],
        std::regex(R"(^levelcheck/scenes/Barricade\.json: level 1: Levels/Level 2/Extraction Point )"
                   R"(at \(-12\.0, 1\.0, -15\.2\): not on the navigation mesh: )" +
                   number + " m from the nearest polygon")))
        << lines[1];
    EXPECT_EQ(lines[2], "2 error(s) in 2 level(s) of 1 scene(s)");

    // A place that passes leaves nothing in the report, so the penned guard's walk is read from
    // the checker.
    LevelChecker checker(Fixtures);
    const LevelSceneCheck check = checker.check("Barricade");
    ASSERT_EQ(check.checked.size(), 2u);
    ASSERT_EQ(check.checked[0].places.size(), 1u);
    const CheckedPlace& penned = check.checked[0].places[0];
    EXPECT_TRUE(penned.ok());
    // An enemy is walked towards the start pose, so a walk that got out of the pen ends near the
    // origin, not at the barricade.
    EXPECT_LT(Vector3::distance(penned.walkEnd, {0.f, 0.f, 0.f}), 0.5f) << "it walks out to the start";
    // The scene is left with the mesh it loaded with: the barricade stands in it.
    ASSERT_NE(checker.mesh(), nullptr);
    // A small search box around the barricade finds no polygon, so opening it for the walks did
    // not leave a hole in the mesh the checker holds afterwards.
    EXPECT_FALSE(checker.mesh()->nearest({-12.f, 0.f, -15.25f}, {0.5f, 1.f, 0.5f}).has_value());
}

// One spawner gives two separate errors: one for having no spawn points, with the place of the
// object, and one for the template it copies, which has no place to name.
TEST_F(ValidateLevelsTest, CreateModeNeedsASpawnPointAndTemplatesThatWalk) {
    const CommandResult result = validate({"CreateWithoutAgent"});
    EXPECT_EQ(result.exitCode, 1);
    const std::vector<std::string> lines = linesOf(result.out);
    ASSERT_EQ(lines.size(), 3u) << result.out;
    EXPECT_NE(
        lines[0].find("level 0: Levels/Level 1 at (0.0, 0.0, 0.0): the spawner creates its enemies at spawn "
                      "points but has none"),
        std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("level 0: template:Dummy: the spawner of Levels/Level 1 copies it, "
                            "but it carries no navigation agent"),
              std::string::npos)
        << lines[1];
}

// The whole output is compared, so this also fixes the order, the template's error before the
// spawn point's, and the distance of 1.2 m. A change to how the mesh is built can move that figure
// without any fault in the check.
TEST_F(ValidateLevelsTest, TheAgentsOwnSpawnerIsCheckedLikeTheWaveSpawner) {
    const CommandResult result = validate({"AgentSpawner"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(
        linesOf(result.out),
        (std::vector<std::string>{
            "levelcheck/scenes/AgentSpawner.json: level 0: template:Dummy: the spawner of Levels/Level "
            "1/Agent Spawner copies it, but it carries no navigation agent, so its copies cannot walk to "
            "the player",
            "levelcheck/scenes/AgentSpawner.json: level 0: Levels/Level 1/Agent Spawner/Spawn Point 1 at "
            "(0.0, 0.0, -10.0): not on the navigation mesh: 1.2 m from the nearest polygon",
            "2 error(s) in 1 level(s) of 1 scene(s)"}));
}

TEST_F(ValidateLevelsTest, TheSpecialTargetsAHunterMayChaseAreCheckedAndAMissingOneWarns) {
    // Copies of ZombieNPC4 may chase "nurse1" (stood on the house's roof here) or "nurse" (not there).
    const CommandResult result = validate({"Hunt"});
    // The exit code comes from nurse1's error alone. The missing "nurse" is counted apart, as a
    // warning, and the summary names warnings only when there are some.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(
        linesOf(result.out),
        (std::vector<std::string>{
            "levelcheck/scenes/Hunt.json: level 0: nurse1 at (-12.0, 4.0, 10.0): not on the navigation mesh: "
            "5.3 m from the nearest polygon",
            "levelcheck/scenes/Hunt.json: level 0: Levels/Level 1: warning: a hunter of the level may chase "
            "\"nurse\" (by the stored \"levels\"), which the scene does not hold",
            "1 error(s) in 1 level(s) of 1 scene(s), 1 warning(s)",
        }));
}

TEST_F(ValidateLevelsTest, SlotsOfLevelsPlayedElsewhereAreLeftOutAndEachLevelsOwnTargetsAreChecked) {
    // Slots 0 and 2 are empty; levels 1 and 3 each hold a "nurse" and a "nurse1" of their own, and only
    // level 3's "nurse1" stands on the house's roof.
    const CommandResult result = validate({"PlayedElsewhere"});
    // The number in a line is the slot's index, counted from zero, so level 3 is the object named
    // Level 4. The summary counts the two filled slots only, and level 1's targets pass without a
    // line.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(
        linesOf(result.out),
        (std::vector<std::string>{
            "levelcheck/scenes/PlayedElsewhere.json: level 3: Levels/Level 4/nurse1 at (-12.0, 4.0, 10.0): "
            "not on the navigation mesh: 5.3 m from the nearest polygon",
            "1 error(s) in 2 level(s) of 1 scene(s)",
        }));
}

// The fault belongs to the scene and not to a single level, so it is reported once, against the
// level controller and without a level number, in place of one error for each pose or place.
TEST_F(ValidateLevelsTest, ALevelSceneWithoutNavigationGeometryIsOneError) {
    const CommandResult result = validate({"NoGeometry"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(
        linesOf(result.out),
        (std::vector<std::string>{
            "levelcheck/scenes/NoGeometry.json: Level Controller: the scene has no navigation mesh (no "
            "active "
            "object carries a walkable NavigationGeometry): no level's start pose or places can be reached",
            "1 error(s) in 1 level(s) of 1 scene(s)",
        }));
}

// Warnings leave the exit code at 0 and the summary at "ok". The long walk is over 20 m at 4 m/s:
// 25 m, for one, takes 6.25 s, about twice the 3 s limit. The pattern leaves the last digit of the
// length open, and the time at 6 or 7 s.
TEST_F(ValidateLevelsTest, ASoundLevelPassesAndALongWalkOnlyWarns) {
    const CommandResult sound = validate({"Sound"});
    EXPECT_EQ(sound.exitCode, 0) << sound.out;
    EXPECT_EQ(sound.out, "ok: 1 level(s) of 1 scene(s)\n");

    const CommandResult longWalk = validate({"LongWalk"});
    EXPECT_EQ(longWalk.exitCode, 0) << longWalk.out;
    const std::vector<std::string> lines = linesOf(longWalk.out);
    ASSERT_EQ(lines.size(), 2u) << longWalk.out;
    EXPECT_TRUE(std::regex_search(
        lines[0],
        std::regex(R"(LongWalk\.json: level 0: Levels/Level 1/Extraction Point at \(-18\.0, 1\.0, -18\.0\): )"
                   R"(warning: the time limit of 3 s is shorter than the walk from the start pose to this )"
                   R"(mission trigger \(2[0-9] m at 4\.0 m/s: [67] s\))")))
        << lines[0];
    EXPECT_EQ(lines[1], "ok: 1 level(s) of 1 scene(s), 1 warning(s)");
}

// The list is compared in order, so a new kind of place or another order of checking shows up
// here. "->start" marks the places whose walk leads to the start pose: enemies, spawn points and
// the companion. Waypoints, the mission trigger and the hostage are without it.
TEST_F(ValidateLevelsTest, TheSoundLevelChecksEveryKindOfPlaceItHolds) {
    LevelChecker checker(Fixtures);
    const LevelSceneCheck sound = checker.check("Sound");
    ASSERT_EQ(sound.checked.size(), 1u);
    std::vector<std::string> seen;
    for (const CheckedPlace& place : sound.checked[0].places) {
        EXPECT_TRUE(place.ok()) << place.object;
        seen.push_back(place.kind + " " + place.object + (place.walksToStart ? " ->start" : ""));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "enemy Levels/Level 1/Guard ->start",
                        "waypoint Levels/Level 1/Route/Waypoint 1",
                        "waypoint Levels/Level 1/Route/Waypoint 2",
                        "spawn point Levels/Level 1/Wave Spawner/Spawn Point 1 ->start",
                        "spawn point Levels/Level 1/Wave Spawner/Spawn Point 2 ->start",
                        "mission trigger Levels/Level 1/Extraction Point",
                        "hostage Levels/Level 1/Hostage",
                        "companion Companion ->start",
                    }));
}

// The totals add up what the other tests find: one error for each of the four scenes of the first
// test, two each for Barricade, CreateWithoutAgent and AgentSpawner, and one each for Hunt,
// PlayedElsewhere and NoGeometry make 13. The two warnings are those of Hunt and LongWalk. A scene
// added to the fixtures' build list can change these numbers.
TEST_F(ValidateLevelsTest, ByDefaultEveryLevelSceneOfTheBuildIsCheckedAndOthersAreLeftOut) {
    const CommandResult result = runSalvo({"validate", "--levels", "--content", Fixtures});
    EXPECT_EQ(result.exitCode, 1);
    // Menu holds no level controller; the twelve others are levels, nine of them broken.
    EXPECT_NE(result.out.find("13 error(s) in 14 level(s) of 12 scene(s), 2 warning(s)\n"), std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find("Menu"), std::string::npos);
}

// The order matters: the first check finds the test's own cache empty and builds the mesh, which
// the second then loads. The empty error list shows that the loaded mesh gives the same verdict.
TEST_F(ValidateLevelsTest, TheSecondCheckTakesTheMeshFromTheCache) {
    LevelChecker checker(Fixtures);
    EXPECT_EQ(checker.check("Sound").meshSource, NavMeshSource::Built);
    const LevelSceneCheck again = checker.check("Sound");
    EXPECT_EQ(again.meshSource, NavMeshSource::Loaded);
    EXPECT_TRUE(again.errors.empty());
}

// The sound level is named next to the broken one, so the missing Sound picture means that it
// passed and not that it was left unchecked. The test does not make the pictures folder; the
// command has to.
TEST_F(ValidateLevelsTest, APictureIsDrawnOfEachFailingLevelOnly) {
    const std::filesystem::path pictures = dir.path() / "pictures";
    const CommandResult result = runSalvo({"validate", "--levels", "--content", Fixtures, "--picture",
                                           pictures.string(), "Sound", "SpawnInWall"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    const std::filesystem::path drawn = pictures / "SpawnInWall-level0.png";
    EXPECT_NE(result.out.find("picture of level 0 of SpawnInWall: " + drawn.string() + "\n"),
              std::string::npos)
        << result.out;
    ASSERT_TRUE(std::filesystem::is_regular_file(drawn));
    std::ifstream png(drawn, std::ios::binary);
    // Eight bytes are the length of the PNG signature. If the file is shorter, the zeros put here
    // remain and the comparison fails.
    std::string magic(8, '\0');
    png.read(magic.data(), 8);
    EXPECT_EQ(magic, "\x89PNG\r\n\x1a\n");
    EXPECT_FALSE(std::filesystem::exists(pictures / "Sound-level0.png"));
}

// Bad arguments exit with 2, apart from the 1 that stands for faults found in the content, and
// write to the error stream only, so a script reading the report gets nothing from a call that
// checked nothing.
TEST_F(ValidateLevelsTest, BadArgumentsStopWithOneLine) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::vector<Case> cases{
        {{"validate", "--levels", "--content", Fixtures, "Nowhere"},
         "Nowhere is not a scene of the build list"},
        {{"validate", "--picture", dir.file("pictures")}, "--picture needs --levels"},
        {{"validate", "--levels", "--picture", ""}, "--picture: expected a folder"},
    };
    for (const Case& c : cases) {
        const CommandResult result = runSalvo(c.args);
        EXPECT_EQ(result.exitCode, 2) << c.says;
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace salvo::testing
