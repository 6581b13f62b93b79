/*
 * Checks how InputTimeline turns JSON text into events, or into error lines that give the file, a
 * JSON pointer and what was expected. Most tests hand text to the fixture's parse, which uses the
 * game's registered types and the fixed file name in.json; one goes through load with a file on
 * disc. The tests expect a timeline or errors, not a partial timeline beside its errors. Many
 * compare the wording in full, so a change to a message, to the control names or to
 * DemoScoreboard's operations has to be followed here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/InputTimeline.h"
#include "engine/content/ContentFile.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/GameSetup.h"

namespace salvo::testing {
namespace {

class InputTimelineTest : public ::testing::Test {
  protected:
    // Calls are checked against these types while parsing, so without them the valid calls to
    // DemoScoreboard below would be refused.
    InputTimelineTest() { registerAllTypes(types); }
    TimelineLoadResult parse(const std::string& text) { return InputTimeline::parse(text, "in.json", types); }

    TypeRegistry types;
};

TEST_F(InputTimelineTest, ReadsEveryKindOfEvent) {
    const TimelineLoadResult result = parse(R"({"events": [
        {"frame": 10, "key": "escape"},
        {"time": 2.5, "button": "Fire", "action": "hold"},
        {"frame": 30, "axis": "Horizontal", "value": -1},
        {"time": 0, "call": {"object": "Scoreboard", "component": "DemoScoreboard", "operation": "AddScore",
                             "argument": 3}},
        {"frame": 1, "key": "Num7", "action": "release"}
    ]})");
    // The message is built on failure, when errors could be empty too, and front() on an empty
    // vector is undefined.
    ASSERT_TRUE(result.timeline) << (result.errors.empty() ? "" : result.errors.front().text());
    const std::vector<TimelineEvent>& events = result.timeline->events();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].kind, TimelineEvent::Kind::Key);
    // The text says "escape" in lower case and still finds the key. Button names are stricter:
    // "fire" is refused further down.
    EXPECT_EQ(events[0].key, Key::Escape);
    EXPECT_EQ(events[0].action, InputAction::Press);  // the default: a tap
    EXPECT_EQ(events[0].frame, 10);
    EXPECT_FALSE(events[0].time);
    EXPECT_EQ(events[1].kind, TimelineEvent::Kind::Button);
    EXPECT_EQ(events[1].name, "Fire");
    EXPECT_EQ(events[1].action, InputAction::Hold);
    EXPECT_EQ(events[1].time, 2.5);
    EXPECT_EQ(events[2].kind, TimelineEvent::Kind::Axis);
    // -1 is the lower end of the range and is itself accepted; 1.5 is refused in the fault cases
    // below.
    EXPECT_EQ(events[2].value, -1.f);
    EXPECT_EQ(events[3].kind, TimelineEvent::Kind::Call);
    EXPECT_EQ(events[3].call.operation, "AddScore");
    EXPECT_EQ(events[3].call.argument.asInt(), 3);
    // The index is the event's place in the file's list, counted from 0. This one is due at time
    // 0, before its neighbours, and still keeps 3.
    EXPECT_EQ(events[3].index, 3u);
    EXPECT_EQ(events[4].action, InputAction::Release);
    // The description carries that index as "event" and leaves out the frame, so it points back to
    // the entry in the file.
    EXPECT_EQ(events[4].describe(), (Json{{"event", 4}, {"key", "Num7"}, {"action", "release"}}));
}

TEST_F(InputTimelineTest, EachFaultIsOneLineWithItsPointer) {
    // Each text holds a single fault, because the loop below demands exactly one error and
    // compares its whole line.
    struct Case {
        std::string text;
        std::string error;  // the whole line
    };
    // Stops right after the "operation" key, so a case supplies the operation's name, any further
    // keys and the closing braces.
    const std::string call = R"("object": "Scoreboard", "component": "DemoScoreboard", "operation": )";
    // A missing key is reported at the object that lacks it, a wrong or surplus one at its own
    // pointer: no "value" gives /events/0, a bad one /events/0/value. Ranges depend on the axis:
    // 1.5 is too much for Vertical, while Mouse X goes up to 1000. The argument 3000000000 is a
    // whole number but exceeds the int limit of 2147483647. With the unknown component "Nope" the
    // operation "Go" adds no second line, and the object name "S" draws no error.
    const std::vector<Case> cases = {
        {"[1, 2]", "in.json: (root): expected an object: {\"events\": [...]}"},
        {"{}", "in.json: (root): expected the key \"events\""},
        {R"({"events": {}})", "in.json: /events: expected a list of events"},
        {R"({"events": [], "speed": 2})", "in.json: /speed: expected only the key events"},
        {R"({"events": [7]})",
         "in.json: /events/0: expected an event: {\"frame\" or \"time\", and \"key\", \"button\", \"axis\" "
         "or \"call\"}"},
        {R"({"events": [{"key": "A"}]})",
         "in.json: /events/0: expected \"frame\" (a frame number) or \"time\" (scaled seconds)"},
        {R"({"events": [{"frame": 0, "key": "A"}]})",
         "in.json: /events/0/frame: expected a frame number: a whole number, 1 or more"},
        {R"({"events": [{"frame": -3, "key": "A"}]})",
         "in.json: /events/0/frame: expected a frame number: a whole number, 1 or more"},
        {R"({"events": [{"frame": 2.5, "key": "A"}]})",
         "in.json: /events/0/frame: expected a frame number: a whole number, 1 or more"},
        {R"({"events": [{"time": -0.1, "key": "A"}]})",
         "in.json: /events/0/time: expected a time in scaled seconds, 0 or more"},
        {R"({"events": [{"time": "soon", "key": "A"}]})",
         "in.json: /events/0/time: expected a time in scaled seconds, 0 or more"},
        {R"({"events": [{"frame": 1, "time": 1, "key": "A"}]})",
         "in.json: /events/0/time: expected either \"frame\" or \"time\", not both"},
        {R"({"events": [{"frame": 1}]})",
         "in.json: /events/0: expected one of \"key\", \"button\", \"axis\" or \"call\""},
        {R"({"events": [{"frame": 1, "key": "A", "axis": "Vertical", "value": 0}]})",
         "in.json: /events/0/axis: expected only one of key, button, axis and call in an event"},
        {R"({"events": [{"frame": 1, "key": "A", "when": 3}]})",
         "in.json: /events/0/when: expected only the keys frame, time, key, button, axis, call, action and "
         "value"},
        {R"({"events": [{"frame": 1, "key": "A", "action": "tap"}]})",
         "in.json: /events/0/action: expected press, hold or release"},
        {R"({"events": [{"frame": 1, "button": ""}]})",
         "in.json: /events/0/button: expected a button name (Aim, Crouch, Fire, Fire1, Jump, Lean Left, Lean "
         "Right, Melee, Next Weapon, Prone, Reload, Sprint, ThrowGrenade, Toggle Camera, Use)"},
        {R"({"events": [{"frame": 1, "axis": "Vertical"}]})",
         "in.json: /events/0: expected \"value\": the axis value, from -1 to 1"},
        {R"({"events": [{"frame": 1, "axis": "Vertical", "value": 1.5}]})",
         "in.json: /events/0/value: expected a number from -1 to 1"},
        {R"({"events": [{"frame": 1, "axis": "Mouse X", "value": 1000.5}]})",
         "in.json: /events/0/value: expected a number from -1000 to 1000"},
        {R"({"events": [{"frame": 1, "axis": "Vertical", "value": 0, "action": "hold"}]})",
         "in.json: /events/0/action: expected no action: only keys and buttons take one"},
        {R"({"events": [{"frame": 1, "key": "A", "value": 1}]})",
         "in.json: /events/0/value: expected no value: only axes take one"},
        {R"({"events": [{"frame": 1, "call": "StartGame"}]})",
         "in.json: /events/0/call: expected a call: {\"object\", \"component\", \"operation\", optional "
         "\"argument\"}"},
        {R"({"events": [{"frame": 1, "call": {"object": "Scoreboard", "component": "DemoScoreboard"}}]})",
         "in.json: /events/0/call: expected the key \"operation\""},
        {R"({"events": [{"frame": 1, "call": {"object": "S", "component": "Nope", "operation": "Go"}}]})",
         "in.json: /events/0/call/component: expected the name of a registered component type"},
        {R"({"events": [{"frame": 1, "call": {)" + call + R"("Go"}}]})",
         "in.json: /events/0/call/operation: expected an operation of DemoScoreboard (AddScore, "
         "OpenLeaderboard)"},
        {R"({"events": [{"frame": 1, "call": {)" + call + R"("AddScore", "argument": 1.5}}]})",
         "in.json: /events/0/call/argument: expected int for AddScore, not 1.5"},
        {R"({"events": [{"frame": 1, "call": {)" + call + R"("AddScore", "argument": 3000000000}}]})",
         "in.json: /events/0/call/argument: expected a whole number from -2147483648 to 2147483647"},
        {R"({"events": [{"frame": 1, "call": {)" + call + R"("OpenLeaderboard", "argument": 1}}]})",
         "in.json: /events/0/call/argument: expected no argument: OpenLeaderboard takes none"},
        {R"({"events": [{"frame": 1, "call": {)" + call + R"("AddScore", "argument": 1, "delay": 2}}]})",
         "in.json: /events/0/call/delay: expected only the keys object, component, operation and argument"},
    };
    for (const Case& c : cases) {
        const TimelineLoadResult result = parse(c.text);
        EXPECT_FALSE(result.timeline) << c.text;
        // Has to be an ASSERT, since the next line calls front(). It also ends the test, so the
        // cases after a failing one are not tried.
        ASSERT_EQ(result.errors.size(), 1u) << c.text;
        EXPECT_EQ(result.errors.front().text(), c.error) << c.text;
    }
}

TEST_F(InputTimelineTest, EveryFaultOfTheFileIsListed) {
    // The middle event is valid and adds no error, but it still counts in the pointers, so the
    // third event is /events/2. One faulty event is enough to withhold the whole timeline.
    const TimelineLoadResult result = parse(R"({"events": [
        {"frame": 1, "key": "Nope"}, {"frame": 2, "key": "A"}, {"time": -1, "button": "Fire"}
    ]})");
    EXPECT_FALSE(result.timeline);
    ASSERT_EQ(result.errors.size(), 2u);
    EXPECT_EQ(result.errors[0].pointer, "/events/0/key");
    EXPECT_EQ(result.errors[1].pointer, "/events/2/time");
}

TEST_F(InputTimelineTest, TextThatIsNotJsonSaysWhere) {
    const TimelineLoadResult result = parse("{\"events\": [\n");
    ASSERT_EQ(result.errors.size(), 1u);
    // The scene files' wording: the same reader.
    EXPECT_THAT(
        result.errors.front().text(),
        ::testing::StartsWith("in.json: (root): expected valid JSON; at byte 14: parse error at line 2"));
}

// Any error of the JSON library is a fault of the file, never an exception out of the loader.
TEST_F(InputTimelineTest, ANumberOutOfRangeIsOneErrorAnywhereInTheFile) {
    const std::string call =
        R"("object": "Scoreboard", "component": "DemoScoreboard", "operation": "AddScore")";
    // 1e400 is beyond the largest double, about 1.8e308, so parsing stops there, before events are
    // looked at. That is why the pointer is (root) wherever the number stands, and why the key
    // "unknown" draws no error of its own. The last text is a bare number with no object around
    // it.
    for (const std::string& text : std::vector<std::string>{
             R"({"events": [{"frame": 1e400, "key": "A"}]})",
             R"({"events": [{"time": -1e400, "key": "A"}]})",
             R"({"events": [{"frame": 1, "axis": "Vertical", "value": 1e400}]})",
             R"({"events": [{"frame": 1, "call": {)" + call + R"(, "argument": 1e400}}]})",
             R"({"events": [], "unknown": [1e400]})",
             "1e400",
         }) {
        // Declared outside the macro so that the checks after it can still use the result.
        TimelineLoadResult result;
        EXPECT_NO_THROW(result = parse(text)) << text;
        EXPECT_FALSE(result.timeline) << text;
        ASSERT_EQ(result.errors.size(), 1u) << text;
        // The optional minus sign covers the one negative number in the list, the time of -1e400.
        EXPECT_THAT(
            result.errors.front().text(),
            ::testing::MatchesRegex("in.json: \\(root\\): expected valid JSON; number overflow parsing "
                                    "'-?1e400'"))
            << text;
    }
}

TEST_F(InputTimelineTest, ButtonsAndAxesAreTheGamesDeclaredControls) {
    const TimelineLoadResult known = parse(R"({"events": [
        {"frame": 1, "button": "Fire"}, {"frame": 1, "button": "Aim", "action": "hold"},
        {"frame": 2, "button": "ThrowGrenade"}, {"frame": 2, "button": "Fire1"},
        {"frame": 3, "axis": "Horizontal", "value": 1}, {"frame": 3, "axis": "Vertical", "value": -1},
        {"frame": 3, "axis": "Mouse Scroll Wheel", "value": 0.5}, {"frame": 4, "axis": "Mouse X", "value": 7.5}
    ]})");
    ASSERT_TRUE(known.timeline) << (known.errors.empty() ? "" : known.errors.front().text());
    // Mouse X takes 7.5 here, far outside the -1 to 1 that Vertical is held to.
    EXPECT_EQ(known.timeline->events().size(), 8u);

    // Buttons and axes are looked up separately, so "Horizontal" fails as a button and "Fire" as
    // an axis. The number 7 gets the same line as an unknown name.
    const TimelineLoadResult unknown = parse(R"({"events": [
        {"frame": 1, "button": "Fier"}, {"frame": 1, "button": "fire"}, {"frame": 1, "button": "Horizontal"},
        {"frame": 2, "axis": "Horiz", "value": 0}, {"frame": 2, "axis": "Fire", "value": 0},
        {"frame": 3, "button": 7}
    ]})");
    EXPECT_FALSE(unknown.timeline);
    // The names come in alphabetical order, so a new control has to be put in its sorted place
    // here and in the fault cases above.
    const std::string buttons =
        ": expected a button name (Aim, Crouch, Fire, Fire1, Jump, Lean Left, Lean Right, Melee, Next "
        "Weapon, Prone, Reload, Sprint, ThrowGrenade, Toggle Camera, Use)";
    const std::string axes =
        ": expected an axis name (Horizontal, Mouse Scroll Wheel, Mouse X, Mouse Y, Vertical)";
    const std::vector<std::string> lines = unknown.errorLines();
    EXPECT_THAT(lines,
                ::testing::ElementsAre("in.json: /events/0/button" + buttons,  // misspelt
                                       "in.json: /events/1/button" + buttons,  // the case counts
                                       "in.json: /events/2/button" + buttons,  // an axis
                                       "in.json: /events/3/axis" + axes, "in.json: /events/4/axis" + axes,
                                       "in.json: /events/5/button" + buttons));
}

TEST_F(InputTimelineTest, AKeyGivenTwiceIsRefusedAsInSceneFiles) {
    // Keeping one of two values would leave it unclear what the file asks for. The closing
    // "events" is an empty list: taken in place of the first, it would leave nothing to play.
    const TimelineLoadResult result = parse(R"({"events": [
        {"frame": 1, "key": "A", "key": "B"},
        {"frame": 2, "frame": 3, "button": "Fire"},
        {"frame": 4, "call": {"object": "Scoreboard", "component": "DemoScoreboard", "operation": "AddScore",
                              "argument": 1, "argument": 2}}
    ], "events": []})");
    EXPECT_FALSE(result.timeline);
    const std::vector<std::string> lines = result.errorLines();
    // The pointer names the repeated key, at whatever depth it stands. The errors follow the text,
    // so the one for the outer "events" comes last, after those inside the first list.
    EXPECT_THAT(
        lines, ::testing::ElementsAre("in.json: /events/0/key: expected each key once in an object",
                                      "in.json: /events/1/frame: expected each key once in an object",
                                      "in.json: /events/2/call/argument: expected each key once in an object",
                                      "in.json: /events: expected each key once in an object"));
}

TEST_F(InputTimelineTest, OnlyTheFirstTwentyFaultsAreListedAndTheRestCounted) {
    std::string text = R"({"events": [)";
    for (int i = 0; i < 300; ++i) {
        // The frame 0 and the unknown key are separate faults, so 300 events make 600. The empty
        // first separator keeps the list valid JSON.
        text += std::string(i == 0 ? "" : ", ") + R"({"frame": 0, "key": "Nope"})";  // two faults each
    }
    text += "]}";
    const TimelineLoadResult result = parse(text);
    EXPECT_FALSE(result.timeline);
    ASSERT_EQ(result.errors.size(), MaxListedTimelineErrors);
    // Pins the limit because the numbers below rest on it: 600 faults less 20 listed leaves 580.
    EXPECT_EQ(MaxListedTimelineErrors, 20u);
    EXPECT_EQ(result.unlistedErrors, 580u);
    // Two faults per event fill the 20 places with events 0 to 9, and the frame is reported before
    // the key, so the last one listed is the key of event 9.
    EXPECT_EQ(result.errors.back().pointer, "/events/9/key");
    const std::vector<std::string> lines = result.errorLines();
    // Twenty errors plus the closing line that counts the rest.
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines.front(), "in.json: /events/0/frame: expected a frame number: a whole number, 1 or more");
    EXPECT_EQ(lines.back(), "... and 580 more error(s)");

    // Exactly twenty faults: all listed, no count line.
    const TimelineLoadResult twenty = parse(R"({"events": [)" + [] {
        std::string events;
        for (int i = 0; i < 20; ++i) {
            events += std::string(i == 0 ? "" : ", ") + R"({"frame": 0, "key": "A"})";
        }
        return events;
    }() + "]}");
    EXPECT_EQ(twenty.errors.size(), 20u);
    EXPECT_EQ(twenty.unlistedErrors, 0u);
    EXPECT_EQ(twenty.errorLines().size(), 20u);
}

TEST_F(InputTimelineTest, AFileOverTheSceneFilesCapIsRefusedUnread) {
    // The process id in the name keeps test processes running at the same time from writing to the
    // same file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("salvo-timeline-cap-" + std::to_string(getpid()) + ".json");
    {
        // The inner block closes the stream, so all bytes are written out before load looks at the
        // file.
        std::ofstream out(file, std::ios::binary);
        // The padding is spaces, which JSON allows, so size is the one thing wrong with this file.
        // The text around them is 12 + 2 = 14 bytes, the 14 added in the expected message.
        out << R"({"events": [)" << std::string(MaxContentFileBytes, ' ') << "]}";
    }
    const TimelineLoadResult result = InputTimeline::load(file, types);
    // Removed before the checks, because a failing ASSERT returns at once and would leave the
    // large file behind.
    std::filesystem::remove(file);
    EXPECT_FALSE(result.timeline);
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_EQ(result.errors.front().text(), file.string() +
                                                ": (root): expected a file of at most 16 MiB; this one has " +
                                                std::to_string(MaxContentFileBytes + 14) + " bytes");
    // Text already in memory is held to the same cap.
    EXPECT_EQ(parse(std::string(MaxContentFileBytes + 1, ' ')).errors.front().text(),
              "in.json: (root): expected a file of at most 16 MiB");
}

}  // namespace
}  // namespace salvo::testing
