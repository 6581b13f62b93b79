/*
 * Plays level 0 of a scene through the whole program from a scripted input timeline, then reads
 * the run's trace to see which objects came on at the frame of the second click.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/AppTestSupport.h"

namespace salvo::testing {
namespace {

using ::testing::HasSubstr;

// On a first play the tutorial covers the on-screen controls; its button puts them back, with no error.
TEST(TutorialTest, GotItHidesTheTutorialAndBringsBackTheControls) {
    TempDir dir;
    const std::string timeline = dir.write("timeline.json", R"({"events": [
        {"frame": 660, "call": {"object": "Start Button", "component": "Button", "operation": "Click"}},
        {"frame": 700, "call": {"object": "Got It", "component": "Button", "operation": "Click"}}]})");
    const CommandResult result =
        runProgram({"play", "GamePlay_1", "--mode", "1", "--level", "0", "--frames", "720", "--store", "",
                    "--input", timeline, "--trace", dir.file("run.trace"), "--strict"},
                   dir);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.out, HasSubstr("| errors 0\n")) << result.err;
    std::vector<std::string> shown;
    // Only activations at frame 700, the frame of the Got It click, are collected; what came on
    // after the start click at 660 is left out. The exact match fails if anything besides the
    // controls is activated, or if they are activated twice.
    for (const auto& event : traceOfKind(dir.file("run.trace"), "object.activated")) {
        if (event["frame"] == 700) {
            shown.push_back(event["object"].get<std::string>());
        }
    }
    EXPECT_EQ(shown, std::vector<std::string>{"Controls"});
}

}  // namespace
}  // namespace salvo::testing
