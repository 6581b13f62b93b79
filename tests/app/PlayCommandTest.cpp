/*
 * Runs `salvo play` headless and checks its exit code, its summary line, its error output and the
 * JSON-lines trace it writes. A test usually writes an input timeline into its own temporary
 * folder, runs the command through the fixture, then picks events out of the trace by kind and
 * compares their frames. The preference store outlives a run, so a second run in the same test
 * sees what the first left unless the store is removed. Exit code 2 stands for input refused
 * before the run, 1 for a run that failed or, under --strict, logged an error.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include <fmt/format.h>

#include "AppTestSupport.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"

namespace salvo::testing {
namespace {

using ::testing::HasSubstr;
using Json = nlohmann::ordered_json;

// The macro has to be a string literal, since it is joined to the path by literal concatenation.
const std::string Fixtures = SALVO_TEST_DIR "/app/fixtures";

// The first events of a trace that match, in order.
std::vector<Json> ofKind(const std::vector<Json>& trace, const std::string& kind) {
    // Collects all the matches, not just the leading ones. An event without a kind reads as an
    // empty string and is passed over. The result is empty when nothing matches, so a caller that
    // takes front() relies on at least one such event.
    std::vector<Json> found;
    for (const Json& event : trace) {
        if (event.value("kind", "") == kind) {
            found.push_back(event);
        }
    }
    return found;
}

// The frame of the first log line containing the text, or -1.
std::int64_t frameOfLog(const std::vector<Json>& trace, const std::string& text) {
    // Matches part of the text, so a caller can leave out what surrounds it. The list may already
    // be narrowed to log events; filtering it again changes nothing.
    for (const Json& event : ofKind(trace, "log")) {
        if (event.value("text", "").find(text) != std::string::npos) {
            return event["frame"].get<std::int64_t>();
        }
    }
    // No frame of a run is negative, so a missing line fails a comparison with an expected frame.
    return -1;
}

// The frame on which the engine's clock first reaches a scaled time, at the default step.
std::int64_t frameReaching(double time) {
    // Steps a real clock instead of multiplying by 60, so that rounding builds up as it does in
    // the engine. For 0.51 s the product is 30.6 and the answer is frame 31; 0.75 s falls on
    // exactly 45 steps, where rounding alone decides between 45 and 46.
    Clock clock;
    while (clock.time() < time) {
        clock.advance(Clock::DefaultStep);
    }
    return clock.frameCount();
}

// GoogleTest builds a new fixture for each test, so tests share neither a store nor a trace. The
// folder is declared first because members are initialised in that order and both paths are made
// from it.
class PlayCommandTest : public ::testing::Test {
  protected:
    TempDir dir;
    std::string store = dir.file("store.sqlite");
    std::string trace = dir.file("trace.jsonl");

    // Adds the subcommand in front and the fixture's store at the end. A test that needs another
    // store has to call runSalvo itself, or --store would be given twice. Without a scene name the
    // command plays Demo.
    CommandResult play(std::vector<std::string> args) {
        args.insert(args.begin(), "play");
        args.insert(args.end(), {"--store", store});
        return runSalvo(args);
    }
    // Removes the store with SQLite's side files, so the next run starts from an empty one.
    void forgetStore() const {
        // Removing a file that does not exist is no error, so it does not matter which side files
        // SQLite left.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            std::filesystem::remove(store + suffix);
        }
    }
};

TEST_F(PlayCommandTest, TheDemoShowsEveryKindOfEffectInItsTrace) {
    const CommandResult result = play({"--frames", "120", "--seed", "3", "--trace", trace});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // 120 frames at the default 1/60 s step make the 2.000 s.
    EXPECT_EQ(result.out, "scene Demo | scenes loaded 1 | frames 120 | simulated 2.000 s | errors 0\n");

    const std::vector<Json> events = readTrace(trace);
    ASSERT_FALSE(events.empty());
    std::int64_t lastFrame = 0;
    double lastTime = 0.0;
    std::set<std::string> kinds;
    for (const Json& event : events) {
        ASSERT_TRUE(event.is_object());
        ASSERT_TRUE(event["frame"].is_number_integer()) << event;
        ASSERT_TRUE(event["time"].is_number()) << event;
        ASSERT_TRUE(event["kind"].is_string()) << event;
        // Written as the run went: frames and scaled time never go back.
        EXPECT_GE(event["frame"].get<std::int64_t>(), lastFrame) << event;
        EXPECT_GE(event["time"].get<double>(), lastTime) << event;
        lastFrame = event["frame"].get<std::int64_t>();
        lastTime = event["time"].get<double>();
        kinds.insert(event["kind"].get<std::string>());
    }
    // Only presence is checked here; the order and the content of chosen events follow below.
    for (const char* kind : {"scene.loaded", "store", "log", "object.activated", "object.deactivated",
                             "object.copied", "call.delayed", "event.raised"}) {
        EXPECT_TRUE(kinds.contains(kind)) << kind;
    }
    EXPECT_EQ(ofKind(events, "scene.loaded").front()["scene"], "Demo");
    // The store was empty before this run, so the counter is written as 1.
    const Json stored = ofKind(events, "store").front();
    EXPECT_EQ(stored["key"], "demo.runs");
    EXPECT_EQ(stored["value"], 1);
    EXPECT_EQ(ofKind(events, "object.copied").front()["object"], "Shell(Clone)");
    EXPECT_EQ(ofKind(events, "call.delayed").front()["operation"], "Fire");
    const Json raised = ofKind(events, "event.raised").front();
    EXPECT_EQ(raised["calls"][0]["target"], "Scoreboard");
    EXPECT_EQ(raised["calls"][0]["operation"], "AddScore");
    // The designer's event made its call with the fixed argument, on the frame the target went down.
    const std::int64_t down = raised["frame"].get<std::int64_t>();
    EXPECT_EQ(frameOfLog(events, "Scoreboard: +100 points"), down);
    EXPECT_EQ(ofKind(events, "object.deactivated").front()["object"], "Target");
    EXPECT_EQ(ofKind(events, "object.deactivated").front()["frame"], down);
    // "Damage" reached the struck hit zone and the target above it, on the same frame.
    const std::int64_t hit = frameOfLog(events, "Hit zone 'bullseye': hit 1");
    EXPECT_GT(hit, 0);
    // The message also fixes the sum: 60 damage leaves 40 of the target's 100 health.
    EXPECT_EQ(frameOfLog(events, "Target: took 60, health 40"), hit);
    // The drill's routine waited half a second of scaled time before raising the target.
    EXPECT_GE(ofKind(events, "object.activated").front()["time"].get<double>(), 0.5);

    // The run counter lives in the store: the next run reads it and counts on.
    ASSERT_EQ(play({"--frames", "2", "--trace", trace}).exitCode, 0);
    // The front event holds the second run's count, which also shows that the trace file is
    // written anew and not appended to.
    EXPECT_EQ(ofKind(readTrace(trace), "store").front()["value"], 2);
}

TEST_F(PlayCommandTest, TheSameSeedAndInputsGiveAByteIdenticalTrace) {
    // Mixes events placed by frame and by time, and a button, a call and an axis, so that
    // repeatability is checked for these forms together.
    const std::string input = dir.write("input.json", R"({"events": [
        {"frame": 10, "button": "Fire"},
        {"time": 0.6, "call": {"object": "Scoreboard", "component": "DemoScoreboard", "operation": "OpenLeaderboard"}},
        {"frame": 20, "axis": "Horizontal", "value": 0.25}
    ]})");
    const std::string second = dir.file("second.jsonl");
    ASSERT_EQ(play({"--frames", "150", "--seed", "11", "--input", input, "--trace", trace}).exitCode, 0);
    // Without this the second run would find the counter at 1 and trace 2 as its new value, and
    // the files would differ for a reason unrelated to the seed.
    forgetStore();
    ASSERT_EQ(play({"--frames", "150", "--seed", "11", "--input", input, "--trace", second}).exitCode, 0);
    const std::string first = readFile(trace);
    // Keeps the comparison from passing on two empty or nearly empty traces.
    EXPECT_GT(linesOf(first).size(), 20u);
    EXPECT_EQ(first, readFile(second));
}

TEST_F(PlayCommandTest, TimelineEventsHappenOnTheirFrame) {
    // The events are deliberately not in the order they fall due: the second, on frame 12, comes
    // before the first, which is due at 0.51 s, on frame 31. The one at 0.7 s calls an object that
    // does not exist.
    const std::string input = dir.write("input.json", R"({"events": [
        {"time": 0.51, "call": {"object": "Scoreboard", "component": "DemoScoreboard", "operation": "AddScore",
                                "argument": 5}},
        {"frame": 12, "button": "Fire"},
        {"time": 0.7, "call": {"object": "Nobody", "component": "DemoScoreboard", "operation": "OpenLeaderboard"}},
        {"time": 0.75, "call": {"object": "Scoreboard", "component": "DemoScoreboard", "operation": "OpenLeaderboard"}},
        {"frame": 60, "key": "Escape"}
    ]})");
    const CommandResult result = play({"--frames", "100", "--input", input, "--trace", trace});
    // A failed call is counted in the summary but does not fail the run; only --strict, at the end
    // of this test, turns it into exit code 1.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Escape on frame 60 makes the demo quit: the run ends after that frame.
    EXPECT_EQ(result.out, "scene Demo | scenes loaded 1 | frames 60 | simulated 1.000 s | errors 1\n");
    EXPECT_THAT(result.err,
                HasSubstr("[error] input timeline: event 2: DemoScoreboard.OpenLeaderboard: no active "
                          "object 'Nobody'"));

    const std::vector<Json> events = readTrace(trace);
    const std::vector<Json> inputs = ofKind(events, "input");
    // The call to the missing object is traced as an input too, which makes five and not four.
    ASSERT_EQ(inputs.size(), 5u);
    // In the order they happened, each on its frame.
    EXPECT_EQ(inputs[0]["event"], 1);
    EXPECT_EQ(inputs[0]["frame"], 12);
    EXPECT_EQ(inputs[1]["event"], 0);
    EXPECT_EQ(inputs[1]["frame"], frameReaching(0.51));
    EXPECT_EQ(inputs[1]["call"]["argument"], 5);
    EXPECT_EQ(inputs[3]["frame"], frameReaching(0.75));
    EXPECT_EQ(inputs[4]["key"], "Escape");
    EXPECT_EQ(inputs[4]["frame"], 60);
    // ... and what they did, on the same frames.
    EXPECT_EQ(frameOfLog(events, "extra shell"), 12);
    EXPECT_EQ(ofKind(events, "object.copied").front()["frame"], 12);
    EXPECT_EQ(frameOfLog(events, "Scoreboard: +5 points, score 5"), frameReaching(0.51));
    ASSERT_EQ(ofKind(events, "url.opened").size(), 1u);
    EXPECT_EQ(ofKind(events, "url.opened").front()["frame"], frameReaching(0.75));
    EXPECT_EQ(ofKind(events, "url.opened").front()["url"], "https://example.com/salvo/leaderboard");
    ASSERT_EQ(ofKind(events, "quit").size(), 1u);
    EXPECT_EQ(ofKind(events, "quit").front()["frame"], 60);
    // Nothing may be traced after the frame that quit, although 100 frames were asked for.
    EXPECT_EQ(events.back()["frame"], 60);

    // The error line fails a strict run.
    EXPECT_EQ(play({"--frames", "100", "--input", input, "--strict"}).exitCode, 1);
}

// The error on frame 1 is long out of the log's kept lines by the end; the summary, --strict and the trace
// still account for it and for every line after it.
TEST_F(PlayCommandTest, AnEarlyErrorCountsAfterMoreLinesThanTheLogKeeps) {
    // Derived from the log's own limit, so the test still overflows it if that limit changes.
    const std::size_t scores = 2 * Log::DefaultKept;
    std::string events = R"({"frame": 1, "call": {"object": "Nobody", "component": "DemoScoreboard", )"
                         R"("operation": "AddScore", "argument": 1}})";
    // These calls each log a line on frame 2, one frame after the error, and so push it out of the
    // kept lines.
    for (std::size_t i = 0; i < scores; ++i) {
        events += R"(, {"frame": 2, "call": {"object": "Scoreboard", "component": "DemoScoreboard", )"
                  R"("operation": "AddScore", "argument": 1}})";
    }
    const std::string input = dir.write("input.json", R"({"events": [)" + events + "]}");

    const CommandResult result = play({"--frames", "3", "--input", input, "--trace", trace});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "scene Demo | scenes loaded 1 | frames 3 | simulated 0.050 s | errors 1\n");

    const std::vector<Json> logged = ofKind(readTrace(trace), "log");
    // Counts only the lines of these calls, since the demo logs others. Finding the full number
    // shows that the trace does not read from the log's kept lines at the end.
    const auto scored = std::count_if(logged.begin(), logged.end(), [](const Json& event) {
        return event["text"].get<std::string>().starts_with("Scoreboard: +1 points");
    });
    EXPECT_EQ(static_cast<std::size_t>(scored), scores);
    // Each call adds 1, so the running score equals the number of calls once the last has been
    // made, still on frame 2.
    EXPECT_EQ(frameOfLog(logged, fmt::format("score {}", scores)), 2);
    EXPECT_EQ(frameOfLog(logged, "no active object 'Nobody'"), 1);

    EXPECT_EQ(play({"--frames", "3", "--input", input, "--strict"}).exitCode, 1);
}

TEST_F(PlayCommandTest, ABadTimelineIsRefusedWithItsPointersBeforeAnythingRuns) {
    // One fault in each event: an unknown key name, a negative time, and a call without the
    // argument its operation takes. They are reported together, in file order, and not just the
    // first.
    const std::string input = dir.write("input.json", R"({"events": [
        {"frame": 5, "key": "Esc"},
        {"time": -2, "button": "Fire"},
        {"frame": 3, "call": {"object": "Scoreboard", "component": "DemoScoreboard", "operation": "AddScore"}}
    ]})");
    const CommandResult result = play({"--input", input, "--trace", trace});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    const std::vector<std::string> lines = linesOf(result.err);
    ASSERT_EQ(lines.size(), 3u) << result.err;
    // Only the start is compared, because the list of valid key names follows.
    EXPECT_THAT(lines[0],
                ::testing::StartsWith(input + ": /events/0/key: expected a key name (Escape, Delete, "));
    EXPECT_EQ(lines[1], input + ": /events/1/time: expected a time in scaled seconds, 0 or more");
    EXPECT_EQ(lines[2], input + ": /events/2/call/argument: expected an argument: AddScore takes int");
    // Neither file exists, so the timeline is checked before the store or the trace is opened.
    EXPECT_FALSE(std::filesystem::exists(store));
    EXPECT_FALSE(std::filesystem::exists(trace));
}

TEST_F(PlayCommandTest, ATimelineWithANumberOutOfRangeIsOneLineAndExitTwo) {
    // The built program: an exception out of the loader would abort it (exit 134).
    const std::string input = dir.write("input.json", R"({"events": [{"frame": 1e400, "key": "A"}]})");
    const CommandResult result = runProgram({"play", "--input", input, "--store", store}, dir);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, input + ": (root): expected valid JSON; number overflow parsing '1e400'\n");
    EXPECT_FALSE(std::filesystem::exists(store));
}

TEST_F(PlayCommandTest, AFloodOfTimelineFaultsIsTwentyLinesAndACount) {
    std::string text = R"({"events": [)";
    // The separator goes before every element but the first, as JSON allows no trailing comma.
    for (int i = 0; i < 3000; ++i) {
        text += std::string(i == 0 ? "" : ", ") + R"({"frame": 1, "button": "Fier"})";
    }
    const std::string input = dir.write("input.json", text + "]}");
    const CommandResult result = play({"--input", input});
    EXPECT_EQ(result.exitCode, 2);
    const std::vector<std::string> lines = linesOf(result.err);
    // Twenty faults are printed and one line counts the rest: 3000 - 20 = 2980. The last one
    // printed is therefore event 19.
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0],
              input +
                  ": /events/0/button: expected a button name (Aim, Crouch, Fire, Fire1, Jump, Lean Left, "
                  "Lean Right, Melee, Next Weapon, Prone, Reload, Sprint, ThrowGrenade, Toggle Camera, Use)");
    EXPECT_EQ(lines[19],
              input +
                  ": /events/19/button: expected a button name (Aim, Crouch, Fire, Fire1, Jump, Lean Left, "
                  "Lean Right, Melee, Next Weapon, Prone, Reload, Sprint, ThrowGrenade, Toggle Camera, Use)");
    EXPECT_EQ(lines[20], "... and 2980 more error(s)");
    EXPECT_FALSE(std::filesystem::exists(store));
}

TEST_F(PlayCommandTest, AnEmptyStoreNameKeepsTheStoreInMemory) {
    // Where the user's own store would be: it must stay untouched.
    const std::filesystem::path data = dir.path() / "data";
    std::filesystem::create_directories(data);
    const char* previous = std::getenv("XDG_DATA_HOME");
    // Copied into a string because a later setenv may invalidate the pointer that getenv returned.
    const std::optional<std::string> saved =
        previous != nullptr ? std::optional<std::string>(previous) : std::nullopt;
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    std::vector<Json> counts;
    for (int run = 0; run < 2; ++run) {
        // Calls runSalvo directly, since play() would add the fixture's store.
        const CommandResult result = runSalvo({"play", "--frames", "2", "--store", "", "--trace", trace});
        // A failed check here does not leave the test, so the environment is still restored after
        // the loop.
        EXPECT_EQ(result.exitCode, 0) << result.err;
        counts.push_back(ofKind(readTrace(trace), "store").front()["value"]);
    }
    if (saved) {
        setenv("XDG_DATA_HOME", saved->c_str(), 1);
    } else {
        // An unset variable and one set to an empty value are different states, so the variable is
        // removed when there was none before.
        unsetenv("XDG_DATA_HOME");
    }
    // Each run starts from an empty store and leaves nothing behind.
    EXPECT_EQ(counts, (std::vector<Json>{1, 1}));
    EXPECT_TRUE(std::filesystem::is_empty(data));
    EXPECT_FALSE(std::filesystem::exists(store));
}

TEST_F(PlayCommandTest, ASceneThatDoesNotLoadFailsTheRun) {
    // The fixture's content folder replaces the shipped one for this run. The exit code is 1 and
    // not 2, as the arguments are fine and it is the scene that fails, and no summary line is
    // printed.
    const CommandResult broken = play({"Broken", "--content", Fixtures + "/content"});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_EQ(broken.out, "");
    EXPECT_THAT(broken.err,
                HasSubstr("[error] content/scenes/Broken.json: /objects/0/components/0/fields/health: "
                          "expected a finite number"));

    const CommandResult unknown = play({"Nowhere"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_THAT(unknown.err, HasSubstr("scene 'Nowhere' is not in the build list"));
}

TEST_F(PlayCommandTest, SecondsOfRealTimeBecomeFramesRoundedUp) {
    struct Case {
        std::vector<std::string> args;
        std::string summary;
    };
    // Frames are the seconds divided by the step, rounded up: 0.3 / 0.25 is 1.2, so 2 frames run
    // and 0.500 s is simulated, more than was asked for. With no length given the run is 10 s, or
    // 600 frames. Zero seconds is a valid run of no frames.
    const std::vector<Case> cases = {
        {{}, "frames 600 | simulated 10.000 s"},
        {{"--seconds", "1"}, "frames 60 | simulated 1.000 s"},
        {{"--seconds", "0.5", "--step", "0.1"}, "frames 5 | simulated 0.500 s"},
        {{"--seconds", "0.3", "--step", "0.25"}, "frames 2 | simulated 0.500 s"},
        {{"--seconds", "0"}, "frames 0 | simulated 0.000 s"},
        {{"--frames", "7", "--step", "1"}, "frames 7 | simulated 7.000 s"},
    };
    for (const Case& c : cases) {
        const CommandResult result = play(c.args);
        EXPECT_EQ(result.exitCode, 0) << ::testing::PrintToString(c.args) << result.err;
        // The bars on both sides make the fields match whole, so a longer number cannot pass for a
        // shorter one.
        EXPECT_THAT(result.out, HasSubstr("| " + c.summary + " |")) << ::testing::PrintToString(c.args);
    }
}

}  // namespace
}  // namespace salvo::testing
