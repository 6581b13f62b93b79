#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/app/AppTestSupport.h"

namespace salvo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct ShippedRun {
    const char* name;
    std::vector<std::string> play;  // after "play", before the store and the recording
    std::string matched;
};

class ReplayOfShippedScenes : public ::testing::TestWithParam<ShippedRun> {};

// A shipped scene recorded and replayed on the same content and program matches frame for frame, also with
// a timeline's calls and the menus' choices in play.
TEST_P(ReplayOfShippedScenes, MatchesEveryFrame) {
    TempDir dir;
    const ShippedRun& run = GetParam();
    std::vector<std::string> args = {"play"};
    args.insert(args.end(), run.play.begin(), run.play.end());
    const std::string timeline = dir.write("timeline.json", R"({"events": [
        {"frame": 1, "call": {"object": "Start Button", "component": "Button", "operation": "Click"}},
        {"frame": 20, "key": "Escape"}]})");
    if (std::string(run.name) == "GamePlay_1") {
        args.insert(args.end(), {"--input", timeline});
    }
    args.insert(args.end(), {"--store", dir.file("store.sqlite"), "--record", dir.file("run.replay")});
    const CommandResult recorded = runProgram(args, dir);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;

    const CommandResult replayed = runProgram({"replay", dir.file("run.replay")}, dir);
    EXPECT_EQ(replayed.exitCode, 0) << replayed.out << replayed.err;
    EXPECT_THAT(replayed.out, HasSubstr("replay: every frame matched (" + run.matched + " frames)"));
    EXPECT_THAT(replayed.out, Not(HasSubstr("has changed")));
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, ReplayOfShippedScenes,
    ::testing::Values(
        ShippedRun{"Demo", {"Demo", "--frames", "90"}, "91"},
        ShippedRun{"PlatformDemo", {"PlatformDemo", "--frames", "60"}, "61"},
        ShippedRun{"LevelOpening", {"LevelOpening", "--frames", "60"}, "61"},
        ShippedRun{"MainMenu", {"MainMenu", "--frames", "60"}, "61"},
        ShippedRun{"LevelSelection", {"LevelSelection", "--frames", "60"}, "61"},
        ShippedRun{"GamePlay_1", {"GamePlay_1", "--mode", "1", "--level", "7", "--frames", "60"}, "61"}),
    [](const auto& info) { return std::string(info.param.name); });

// One designer value changed in the content after the recording: the replay says the content changed and
// names the first frame that differs, and the field, with both values.
TEST(ReplayTest, AChangedDesignerValueIsNamedAtTheFirstFrameItDiffers) {
    TempDir dir;
    const std::filesystem::path content = dir.path() / "content";
    std::filesystem::copy(SALVO_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
    const CommandResult recorded = runProgram({"play", "Demo", "--frames", "30", "--store", "", "--content",
                                               content.string(), "--record", dir.file("demo.replay")},
                                              dir);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;

    const std::filesystem::path scene = content / "scenes" / "Demo.json";
    std::ifstream in(scene);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = text.find("\"health\": 100,");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 14, "\"health\": 90,");
    std::ofstream(scene, std::ios::trunc) << text;

    const CommandResult replayed =
        runProgram({"replay", dir.file("demo.replay"), "--content", content.string()}, dir);
    EXPECT_EQ(replayed.exitCode, 1);
    EXPECT_THAT(replayed.out, HasSubstr("replay: the content has changed since the recording\n"));
    EXPECT_THAT(replayed.out, HasSubstr("replay: frame 0 differs (0 frame(s) matched before it)\n"
                                        "  Target|DemoTarget#0|health: recorded 100.0, replayed 90.0\n"));
}

TEST(ReplayTest, AFileThatIsNotARecordingIsRefused) {
    TempDir dir;
    const CommandResult replayed = runProgram({"replay", dir.write("not.replay", "{\"events\": []}\n")}, dir);
    EXPECT_EQ(replayed.exitCode, 2);
    EXPECT_THAT(replayed.err, HasSubstr("salvo replay: "));
    EXPECT_THAT(replayed.err, HasSubstr("line 1: not a replay of format 1"));
}

// A snapshot at a moment of the run holds that moment: its frame and time, every object by its path, the
// store's keys.
TEST(SnapshotTest, HoldsTheRunAsItStoodAtItsTime) {
    TempDir dir;
    const CommandResult ran =
        runProgram({"play", "Demo", "--frames", "60", "--store", "", "--snapshot",
                    "0:" + dir.file("start.json"), "--snapshot", "0.5:" + dir.file("half.json")},
                   dir);
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    std::ifstream start(dir.file("start.json"));
    const nlohmann::json first = nlohmann::json::parse(start);
    EXPECT_EQ(first["frame"], 0);
    std::ifstream half(dir.file("half.json"));
    const nlohmann::json second = nlohmann::json::parse(half);
    // The first frame that reached half a second (30 steps of 1/60 s fall a rounding short of it).
    EXPECT_GE(second["time"].get<double>(), 0.5);
    EXPECT_LT(second["time"].get<double>() - 1.0 / 60.0, 0.5);
    std::vector<std::string> paths;
    for (const auto& object : second["objects"]) {
        paths.push_back(object["path"]);
    }
    EXPECT_THAT(paths, ::testing::Contains("Target"));
    EXPECT_EQ(second["store"]["demo.runs"], 1);

    const CommandResult bad = runProgram({"play", "Demo", "--snapshot", "soon:x.json"}, dir);
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_THAT(bad.err, HasSubstr("--snapshot expects SECONDS:FILE"));
}

}  // namespace
}  // namespace salvo::testing
