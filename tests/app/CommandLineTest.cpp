/*
 * Runs the `play` and `validate` commands with chosen argument lists and checks the exit code,
 * standard output and standard error of each run. Refused arguments must give exit code 2, a
 * single line on standard error and an empty standard output. Errors found in content are a result
 * rather than a refusal, so they go to standard output with exit code 1. The refusal tests hand
 * `play` a store path in a temporary folder and look for that file at the end, which shows whether
 * a run got as far as making one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AppTestSupport.h"

namespace salvo::testing {
namespace {

using ::testing::HasSubstr;

// Adjacent string literals are joined at compile time, so this works only while SALVO_TEST_DIR
// expands to a literal.
const std::string Fixtures = SALVO_TEST_DIR "/app/fixtures";

// One row of the refusal table. The arguments start with the command name, without the program's
// own name, and the expected text is a fragment of the error line, not the whole of it.
struct BadArguments {
    std::vector<std::string> args;
    std::string mentions;  // what the one line must name
};

// Covers the breadth of refusals: unknown commands and options, options that exclude each other,
// numbers out of range or badly written, and files or folders that are not there. Exact wording is
// left to the next test, so most rows name just the option at fault.
TEST(CommandLineTest, EveryBadArgumentGivesExitTwoWithOneLineAndRunsNothing) {
    TempDir dir;
    const std::string store = dir.file("store.sqlite");
    // This path is never created, so rows using it exercise a file that does not exist inside a
    // folder that does.
    const std::string missing = dir.file("missing.json");
    // The frame limit applies to the product of both time options, not just to --frames. Ten
    // seconds at a step of 1e-9 would be 10,000,000,000 frames, far above 86,400,000, although
    // each value is acceptable by itself. The row that gives only the step is refused too, because
    // the default of 10 seconds is counted in.
    const std::vector<BadArguments> cases = {
        {{}, "name a command"},
        {{"shoot"}, "unknown command 'shoot'"},
        {{"play", "--bogus"}, "--bogus"},
        {{"play", "--seconds", "1", "--frames", "3"}, "excludes"},
        {{"play", "--step", "0"}, "--step"},
        {{"play", "--step", "-0.5"}, "--step"},
        {{"play", "--step", "1.5"}, "--step"},
        {{"play", "--step", "nan"}, "--step"},
        {{"play", "--seconds", "-1"}, "--seconds"},
        {{"play", "--seconds", "1e300"}, "--seconds"},
        {{"play", "--frames", "-1"}, "--frames"},
        {{"play", "--frames", "ten"}, "--frames"},
        {{"play", "--seed", "-1"}, "--seed"},
        {{"play", "Demo", "Extra"}, "Extra"},
        {{"play", "--input", missing}, "input file"},
        {{"play", "--input", dir.path().string()}, "input file"},
        {{"play", "--trace", dir.file("no/such/folder/trace.jsonl")}, "trace file"},
        {{"play", "--content", dir.file("nowhere")}, "content folder"},
        {{"play", "--mode", "3"}, "--mode"},
        {{"play", "--chapter", "0"}, "--chapter"},
        {{"play", "--level", "11"}, "--level"},
        {{"play", "--level", "-1"}, "--level"},
        {{"play", "--store-page", "file:///etc/passwd"}, "--store-page"},
        {{"play", "--store-page", ""}, "--store-page: the address is empty"},
        // Only plain decimal numbers are numbers.
        {{"play", "--frames", "9223372036854775808"}, "--frames"},  // 2^63: past int64
        {{"play", "--frames", "9223372036854775807"}, "--frames"},  // fits, but would never finish
        {{"play", "--frames", "86400001"}, "--frames expects a whole number from 0 to 86400000"},
        {{"play", "--frames", ""}, "--frames"},
        {{"play", "--frames", "0x10"}, "--frames"},
        {{"play", "--frames", "1e3"}, "--frames"},
        {{"play", "--frames", "10 "}, "--frames"},
        {{"play", "--frames", "+10"}, "--frames"},
        {{"play", "--frames", "1_000"}, "--frames"},
        {{"play", "--seconds", "0x10"}, "--seconds"},
        {{"play", "--seconds", "inf"}, "--seconds"},
        {{"play", "--seconds", "nan"}, "--seconds"},
        {{"play", "--seconds", ""}, "--seconds"},
        {{"play", "--seconds", "5s"}, "--seconds"},
        {{"play", "--seconds", "1e400"}, "--seconds"},
        {{"play", "--seconds", "."}, "--seconds"},
        {{"play", "--seconds", "1e"}, "--seconds"},
        {{"play", "--seconds", "1440001"},
         "--seconds 1440001 at --step 0.0166667 is more than"},  // 86,400,060 frames
        {{"play", "--seconds", "10", "--step", "1e-9"}, "more than the 86400000 frames a run may have"},
        {{"play", "--step", "1e-9"}, "--seconds 10 (the default) at --step 1e-09 is more than"},
        {{"play", "--step", "0x1p-6"}, "--step"},
        {{"play", "--step", "1/60"}, "--step"},
        {{"play", "--step", ""}, "--step"},
        {{"play", "--step", "inf"}, "--step"},
        {{"play", "--seed", "0x10"}, "--seed"},
        {{"play", "--seed", "4294967296"}, "--seed expects a whole number from 0 to 4294967295"},
        {{"play", "--seed", ""}, "--seed"},
        {{"play", "--seed", "1.0"}, "--seed"},
        {{"play", "--mode", "0x1"}, "--mode"},
        {{"play", "--mode", ""}, "--mode"},
        {{"play", "--chapter", "1.5"}, "--chapter"},
        {{"play", "--chapter", " 1"}, "--chapter"},
        {{"play", "--level", "+3"}, "--level"},
        {{"play", "--level", "3x"}, "--level"},
        {{"play", "--level", ""}, "--level expects a whole number from 0 to 10"},
        // A remote configuration from anywhere but a file or an http(s) address.
        {{"play", "--remote-config", "ftp://x"}, "--remote-config \"ftp://x\": only http and https"},
        {{"play", "--remote-config", "file:///etc/passwd"}, "--remote-config"},
        {{"play", "--remote-config", ""}, "--remote-config \"\": no source is set"},
        {{"play", "--remote-config", "https://bad host/"}, "--remote-config"},
        // An empty name is no file.
        {{"play", "--input", ""}, "--input expects a file name"},
        {{"play", "--trace", ""}, "--trace expects a file name"},
        {{"validate", missing}, "missing.json"},
        {{"validate", "--content", dir.file("nowhere")}, "content folder"},
        {{"validate", "--bogus"}, "--bogus"},
    };
    // The checks in this loop are EXPECT, not ASSERT, so one failing row does not hide the rows
    // after it.
    for (const BadArguments& c : cases) {
        std::vector<std::string> args = c.args;
        // The first row has no arguments, and front() on an empty vector is undefined, so
        // emptiness is tested first. The store option goes to `play` rows alone; added to the
        // others it could itself cause a refusal and hide the one under test.
        if (!args.empty() && args.front() == "play") {
            args.insert(args.end(), {"--store", store});
        }
        const CommandResult result = runSalvo(args);
        // Prints the row as the table has it, without the added store option, so a failure can be
        // found in the table by its text.
        const std::string shown = ::testing::PrintToString(c.args);
        EXPECT_EQ(result.exitCode, 2) << shown;
        // Counting lines catches a usage text or a second message printed after the refusal, which
        // the fragment check below would let through.
        EXPECT_EQ(linesOf(result.err).size(), 1u) << shown << "\n" << result.err;
        EXPECT_THAT(result.err, HasSubstr(c.mentions)) << shown;
        EXPECT_EQ(result.out, "") << shown;
    }
    // Nothing ran: no store was made.
    EXPECT_FALSE(std::filesystem::exists(store));
}

// Pins the full wording for one value of each kind: a whole number, a duration, a step and an
// address. Each message names the command and the option, says what is accepted and repeats the
// value given, so a change of wording must be made here as well.
TEST(CommandLineTest, TheRefusalsSayWhatWasExpected) {
    TempDir dir;
    const std::string store = dir.file("store.sqlite");
    // Each pair holds the arguments that follow `play` and the line expected, without its line
    // end.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--frames", "9223372036854775808"},
         "salvo play: --frames expects a whole number from 0 to 86400000 in decimal digits, not "
         "\"9223372036854775808\""},
        {{"--seconds", "0x10"},
         "salvo play: --seconds expects a number of seconds, 0 or more, in decimal digits, not \"0x10\""},
        {{"--step", "nan"},
         "salvo play: --step expects a number of seconds more than 0 and at most 1 in decimal digits, not "
         "\"nan\""},
        {{"--remote-config", "ftp://x"},
         "salvo play: --remote-config \"ftp://x\": only http and https addresses are fetched, not ftp (a "
         "JSON "
         "file's path, or an http(s) address)"},
    };
    for (const auto& [args, line] : cases) {
        std::vector<std::string> full = {"play"};
        full.insert(full.end(), args.begin(), args.end());
        full.insert(full.end(), {"--store", store});
        const CommandResult result = runSalvo(full);
        EXPECT_EQ(result.exitCode, 2);
        // Equality over the whole stream also rules out any text before or after the line.
        EXPECT_EQ(result.err, line + "\n");
    }
    EXPECT_FALSE(std::filesystem::exists(store));
}

// The accepting side of the limits that the refusal table tests from outside. The seed 4294967295
// passes here while 4294967296 is refused there, and 1440000 seconds passes while 1440001 is
// refused.
TEST(CommandLineTest, PlainDecimalNumbersUpToTheLimitsAreTaken) {
    TempDir dir;
    const std::string store = dir.file("store.sqlite");
    // Escape on the first frame ends the demo, so the largest count is accepted without being run out.
    const std::string quit = dir.write("quit.json", R"({"events": [{"frame": 1, "key": "Escape"}]})");
    // The first three entries each come to exactly 86,400,000 frames: given directly, as that many
    // one-second steps, and as 1,440,000 seconds times 60. The others are spellings that must
    // still count as plain decimals: leading zeros, a missing digit before or after the point, and
    // an exponent in either case.
    for (const std::vector<std::string>& when :
         std::vector<std::vector<std::string>>{{"--frames", "86400000"},
                                               {"--seconds", "86400000", "--step", "1"},
                                               {"--seconds", "1440000"},  // at the default step
                                               {"--frames", "007"},
                                               {"--seconds", ".5", "--step", "5e-1"},
                                               {"--seconds", "2.", "--step", "1E-2"}}) {
        // The seed and the level stand at their upper ends in every run, so those limits are
        // tested along with each way of giving the length.
        std::vector<std::string> args = {"play",   "--input",    quit,      "--store", store,
                                         "--seed", "4294967295", "--level", "10"};
        args.insert(args.end(), when.begin(), when.end());
        const CommandResult result = runSalvo(args);
        EXPECT_EQ(result.exitCode, 0) << ::testing::PrintToString(when) << result.err;
        // A count of 1 proves that Escape stopped the run. The entry "2." at a step of 1E-2 would
        // otherwise go on for 200 frames.
        EXPECT_THAT(result.out, HasSubstr("| frames 1 |")) << ::testing::PrintToString(when);
    }
}

// Help that was asked for is a success: the usage goes to standard output and standard error stays
// empty, the reverse of a refusal.
TEST(CommandLineTest, HelpPrintsUsageAndSucceeds) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help"}, {"play", "--help"}, {"validate", "--help"}}) {
        const CommandResult result = runSalvo(args);
        EXPECT_EQ(result.exitCode, 0) << args.front();
        EXPECT_THAT(result.out, HasSubstr("Usage: salvo")) << args.front();
        EXPECT_EQ(result.err, "");
    }
    // The loop above accepts any usage text, so this makes sure that the help of `play` lists its
    // own options.
    EXPECT_THAT(runSalvo({"play", "--help"}).out, HasSubstr("--frames"));
}

// Guards the content in the source tree: an edit that breaks a scene or a list fails here. With no
// file named, the whole content folder is checked.
TEST(ValidateCommandTest, TheShippedContentIsClean) {
    const CommandResult result = runSalvo({"validate"});
    EXPECT_EQ(result.exitCode, 0) << result.out;
    const std::vector<std::string> lines = linesOf(result.out);
    // Must be an ASSERT, since the lines below read the first element.
    ASSERT_EQ(lines.size(), 1u) << result.out;
    // build.json, the Demo scene and the Shell template at least.
    EXPECT_THAT(lines[0], ::testing::MatchesRegex("ok: [0-9]+ file\\(s\\)"));
    // Skips the four characters of "ok: "; stoi then stops at the first character that is not a
    // digit, so "ok: 12 file(s)" gives 12.
    EXPECT_GE(std::stoi(lines[0].substr(4)), 3);

    // Naming a file narrows the check to that file, hence a count of 1 whatever else the folder
    // holds.
    const CommandResult demo = runSalvo({"validate", SALVO_CONTENT_DIR "/scenes/Demo.json"});
    EXPECT_EQ(demo.exitCode, 0);
    EXPECT_EQ(demo.out, "ok: 1 file(s)\n");
}

// Each error line gives the file, a JSON pointer to the value and what was expected there. Both
// errors lie in one file, yet the summary says 2 files, because it counts the files checked and
// not those at fault.
TEST(ValidateCommandTest, ABrokenSceneGivesOneLinePerErrorAndExitOne) {
    const CommandResult folder = runSalvo({"validate", "--content", Fixtures + "/content"});
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_EQ(
        folder.out,
        "content/scenes/Broken.json: /objects/0/components/0/fields/health: expected a finite number\n"
        "content/scenes/Broken.json: /objects/1/components/0/fields/target: expected the id of an object in "
        "this file\n"
        "2 error(s) in 2 file(s)\n");

    // A file named on the command line is checked on its own and named as given.
    const std::string broken = Fixtures + "/content/scenes/Broken.json";
    // Demo.json adds no error line but does raise the file count, so the summary again reads 2
    // errors in 2 files.
    const CommandResult named = runSalvo({"validate", broken, SALVO_CONTENT_DIR "/scenes/Demo.json"});
    EXPECT_EQ(named.exitCode, 1);
    const std::vector<std::string> lines = linesOf(named.out);
    // Two error lines and the summary; an ASSERT because the lines are then read by index.
    ASSERT_EQ(lines.size(), 3u) << named.out;
    // The path is printed exactly as it was passed, whereas a folder check starts its names at the
    // content folder's own name.
    EXPECT_EQ(lines[0], broken + ": /objects/0/components/0/fields/health: expected a finite number");
    EXPECT_EQ(lines[2], "2 error(s) in 2 file(s)");
}

// Checking a folder takes in the sprite and audio clip lists too. Pointer indexes count from 0, so
// /sprites/1 is the second entry.
TEST(ValidateCommandTest, TheAssetListsAreCheckedWithTheScenes) {
    const CommandResult result = runSalvo({"validate", "--content", Fixtures + "/assets-bad"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(
        result.out,
        "assets-bad/sprites.json: /sprites/1: expected a name or an object with a \"name\" string\n"
        "assets-bad/audio/clips.json: /clips/0/length: expected the clip's length in seconds (a number > "
        "0)\n"
        "2 error(s) in 4 file(s)\n");
}

}  // namespace
}  // namespace salvo::testing
