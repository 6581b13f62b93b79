// `salvo picture`: the scene run headless to a moment and its agents drawn top down, as SVG text that is
// the same on every run, or as PNG; its arguments checked before anything runs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/AppTestSupport.h"

namespace salvo::testing {
namespace {

// Reads in binary, so comparing two results compares the files' exact bytes. A file that cannot be
// opened gives an empty string rather than an error, so a caller has to check the content as well
// as compare it.
std::string slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PictureCommandTest, DrawsTheAgentsAtTheMomentAndTheSvgIsTheSameEveryRun) {
    const TempDir dir;
    // The README's picture: the agents on their own routines, 3 s in.
    std::vector<std::string> args = {"picture", "AgentsDemo", "--at",  "3",
                                     "--store", "",           "--out", dir.file("first.svg")};
    const CommandResult first = runSalvo(args);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // Three seconds at 60 frames a second would be 180 frames, but the summed steps fall a
    // rounding short of 3 there. One more frame is run, and 181 / 60 gives the 3.017 s checked
    // below.
    EXPECT_NE(first.out.find("scene AgentsDemo | scenes loaded 1 | frames 181 |"), std::string::npos)
        << first.out;
    // The three counts sort the agents that have a target: 1 seen, 3 blocked and 0 untested
    // account for the 4 agents.
    EXPECT_NE(first.out.find("picture " + dir.file("first.svg") +
                             " | at 3.017 s | agents 4 | seen 1 | blocked 3 | untested 0\n"),
              std::string::npos)
        << first.out;
    // The output path has to stay the last argument, because only that element is replaced; the
    // two runs then differ in nothing but the file they write.
    args.back() = dir.file("second.svg");
    ASSERT_EQ(runSalvo(args).exitCode, 0);
    const std::string svg = slurp(dir.file("first.svg"));
    // Two unreadable files would both come back empty and compare equal below, so the start of the
    // text is checked too. Searching backwards from position 0 can match only at the very start.
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_EQ(svg, slurp(dir.file("second.svg")));

    // Within a second of spawning: the registry has given each agent the player, but its passes do not
    // look yet. As the scene loaded, nobody had a target.
    const CommandResult early =
        runSalvo({"picture", "AgentsDemo", "--at", "1", "--store", "", "--out", dir.file("early.png")});
    ASSERT_EQ(early.exitCode, 0) << early.err;
    EXPECT_NE(early.out.find("| at 1.000 s | agents 4 | seen 0 | blocked 0 | untested 4\n"),
              std::string::npos)
        << early.out;
    const CommandResult loaded =
        runSalvo({"picture", "AgentsDemo", "--at", "0", "--store", "", "--out", dir.file("loaded.svg")});
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
    // Untested is 0 here and not 4, because an agent without a target falls under none of the
    // three counts.
    EXPECT_NE(loaded.out.find("| at 0.000 s | agents 4 | seen 0 | blocked 0 | untested 0\n"),
              std::string::npos)
        << loaded.out;
    std::ifstream png(dir.file("early.png"), std::ios::binary);
    // A PNG file opens with eight fixed bytes, the second to fourth being the letters PNG. Zeroing
    // the buffer makes a missing or short file fail the check.
    char signature[8] = {};
    png.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

TEST(PictureCommandTest, BadArgumentsAreOneLineAndExitTwo) {
    const TempDir dir;
    struct Case {
        std::vector<std::string> args;
        std::string starts;
    };
    // Shared by the cases whose output path is acceptable, so that one look at the end covers
    // them.
    const std::string out = dir.file("view.svg");
    // The loop puts "picture" in front of these. The expected start of the message shows which
    // check refused: 1e300 is a finite number and gets a message of its own, unlike inf and 3s.
    const std::vector<Case> cases = {
        {{"AgentsDemo", "--at", "3", "--out", dir.file("view.jpg")}, "salvo picture: --out \""},
        {{"AgentsDemo", "--at", "3", "--out", dir.file("view")}, "salvo picture: --out \""},
        {{"AgentsDemo", "--at", "3", "--out", ""}, "salvo picture: --out FILE.svg"},
        {{"AgentsDemo", "--at", "3"}, "salvo picture: --out FILE.svg"},
        {{"AgentsDemo", "--out", out}, "salvo picture: --at SECONDS"},
        {{"AgentsDemo", "--at", "-1", "--out", out}, "salvo picture: --at expects"},
        {{"AgentsDemo", "--at", "inf", "--out", out}, "salvo picture: --at expects"},
        {{"AgentsDemo", "--at", "3s", "--out", out}, "salvo picture: --at expects"},
        {{"AgentsDemo", "--at", "1e300", "--out", out}, "salvo picture: --at 1e300"},
        {{"AgentsDemo", "--at"}, "salvo picture: --at needs a value"},
        {{"--at", "3", "--out", out}, "salvo picture: name the scene"},
        {{"AgentsDemo", "--at", "3", "--seconds", "4", "--out", out}, "salvo picture: --seconds is not"},
        {{"AgentsDemo", "--at", "3", "--seed", "x", "--out", out}, "salvo picture: --seed expects"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"picture"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CommandResult result = runSalvo(args);
        EXPECT_EQ(result.exitCode, 2) << c.starts;
        EXPECT_EQ(result.err.rfind(c.starts, 0), 0u) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_TRUE(result.out.empty()) << result.out;
    }
    EXPECT_FALSE(std::filesystem::exists(out)) << "nothing ran";
}

// Both failures exit with 1, not with the 2 of bad arguments: the command line is well formed, and
// it is the run or the write that fails.
TEST(PictureCommandTest, AMomentTheRunNeverReachesOrAFileItCannotWriteFails) {
    const TempDir dir;
    const CommandResult unknown =
        runSalvo({"picture", "NoSuchScene", "--at", "1", "--store", "", "--out", dir.file("a.svg")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.svg")));
    // The parent folders do not exist and the command is expected not to create them.
    const CommandResult unwritable = runSalvo(
        {"picture", "AgentsDemo", "--at", "0", "--store", "", "--out", dir.file("missing/folder/a.svg")});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.err.find("salvo picture: cannot write"), std::string::npos) << unwritable.err;
}

}  // namespace
}  // namespace salvo::testing
