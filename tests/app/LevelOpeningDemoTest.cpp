#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AppTestSupport.h"

namespace salvo::testing {
namespace {

using Json = nlohmann::ordered_json;

// The first frame at which a trace event matches, or -1.
template <class Match>
std::int64_t firstFrame(const std::vector<Json>& trace, Match&& match) {
    for (const Json& event : trace) {
        if (match(event)) {
            return event["frame"].get<std::int64_t>();
        }
    }
    return -1;
}

bool is(const Json& event, const char* kind) {
    return event.value("kind", "") == kind;
}

// The level-opening demo run headless, read back from its trace the way a designer checks a level's script.
TEST(LevelOpeningDemoTest, TheOpeningPlaysOutInItsTrace) {
    TempDir dir;
    const std::string tracePath = dir.file("trace.jsonl");
    const CommandResult result = runSalvo({"play", "LevelOpening", "--seconds", "14", "--store",
                                           dir.file("store.sqlite"), "--trace", tracePath});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.out, ::testing::HasSubstr("scene OpeningEnd | scenes loaded 2"));
    EXPECT_THAT(result.out, ::testing::HasSubstr("errors 0"));
    std::vector<Json> trace;
    for (const std::string& line : linesOf(readFile(tracePath))) {
        trace.push_back(Json::parse(line));
    }
    auto raised = [&](const char* name) {
        return firstFrame(trace, [&](const Json& e) { return is(e, "event.raised") && e["event"] == name; });
    };

    // The cue player becomes the shared one on its first frame and outlives the scene.
    EXPECT_EQ(firstFrame(trace, [](const Json& e) { return is(e, "object.keptAlive"); }), 1);
    // The player walks into the mission trigger: the pick cue and the trigger's event on the same frame.
    const std::int64_t entered = raised("OnEnterTrigger");
    ASSERT_GT(entered, 0);
    EXPECT_EQ(firstFrame(trace, [](const Json& e) { return is(e, "sound.play") && e["clip"] == "Pick"; }),
              entered);
    // The cutscene's three events, the later two each behind a fade-in and before the fade-out.
    const std::int64_t first = raised("OnCall");
    const std::int64_t second = raised("OnCall_2");
    const std::int64_t third = raised("OnCall_3");
    ASSERT_TRUE(first > 0 && second > first && third > second);
    std::vector<std::int64_t> fadesIn;
    std::vector<std::int64_t> fadesOut;
    for (const Json& e : trace) {
        if (is(e, "fader.in")) {
            fadesIn.push_back(e["frame"]);
        } else if (is(e, "fader.out")) {
            fadesOut.push_back(e["frame"]);
        }
    }
    ASSERT_EQ(fadesIn.size(), 2u);
    ASSERT_EQ(fadesOut.size(), 2u);
    EXPECT_TRUE(fadesIn[0] < second && second < fadesOut[0]);
    EXPECT_TRUE(fadesIn[1] < third && third < fadesOut[1]);
    // The hostage follows: it sets off towards the player and stops near it again.
    EXPECT_GT(
        firstFrame(trace, [](const Json& e) { return is(e, "animator.parameter") && e["value"] == false; }),
        0);
    EXPECT_GT(
        firstFrame(trace, [](const Json& e) { return is(e, "animator.parameter") && e["value"] == true; }),
        0);
    // The dialog types both texts (a text that is not the last one goes as its last character is due);
    // the cash rolls in to the stored balance (none yet: 0).
    for (const char* text : {"Free the hostage", "Then reach the gate."}) {
        EXPECT_GT(
            firstFrame(trace, [&](const Json& e) { return is(e, "widget.text") && e["value"] == text; }), 0)
            << text;
    }
    std::string cash;
    for (const Json& e : trace) {
        if (is(e, "widget.text") && e["object"] == "Cash") {
            cash = e["value"];
        }
    }
    EXPECT_EQ(cash, "0");
    // The scene changes behind the loading panel.
    const std::int64_t panel = firstFrame(
        trace, [](const Json& e) { return is(e, "object.activated") && e["object"] == "Loading Panel"; });
    const std::int64_t arrived =
        firstFrame(trace, [](const Json& e) { return is(e, "scene.loaded") && e["scene"] == "OpeningEnd"; });
    EXPECT_TRUE(panel > 0 && arrived > panel);
}

}  // namespace
}  // namespace salvo::testing
