/*
 * Plays short JSON timelines through a real Engine and checks on which frame their input is felt.
 * The fixture puts one InputWatcher in the world; its update writes a Seen row per frame into a
 * vector the fixture owns, and calls from the timeline land in Mark. A test calls play, which
 * parses the text, adds the InputTimelineSystem and runs the engine, and then reads back the rows,
 * the marks and the traced frames. Whatever must hold from the first frame, such as the time
 * scale, has to be set before play.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/InputTimeline.h"
#include "app/InputTimelineSystem.h"
#include "engine/core/VirtualInput.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/scene/World.h"

namespace salvo::testing {
namespace {

// What one behaviour saw of the inputs on each frame.
struct Seen {
    std::int64_t frame = 0;
    bool keyPressed = false;
    bool keyHeld = false;
    bool keyReleased = false;
    bool buttonPressed = false;
    bool buttonHeld = false;
    bool buttonReleased = false;
    float axis = 0.f;
    std::size_t marks = 0;  // calls made before this frame's update
};

// Both pointers must be set before the first frame, since update and Mark use them unchecked.
class InputWatcher : public Behaviour {
  public:
    std::vector<Seen>* seen = nullptr;
    std::vector<std::pair<std::int64_t, int>>* marks = nullptr;
    bool started = false;
    bool startedBeforeFirstMark = false;

    void start() override { started = true; }
    void update() override {
        const VirtualInput& controls = *engine().system<VirtualInput>();
        // A call made earlier in the same frame is already in marks->size(), which is how a test
        // tells calls before the update from calls after it.
        seen->push_back({engine().clock().frameCount(), engine().keys().pressedThisFrame(Key::A),
                         engine().keys().held(Key::A), engine().keys().releasedThisFrame(Key::A),
                         controls.pressedThisFrame("Fire"), controls.held("Fire"),
                         controls.releasedThisFrame("Fire"), controls.axis("Horizontal"), marks->size()});
    }
    void Mark(int value) {
        // Judged at the first mark alone, so a later call cannot hide that an early one came
        // before start().
        if (marks->empty()) {
            startedBeforeFirstMark = started;
        }
        marks->emplace_back(engine().clock().frameCount(), value);
    }

    // A timeline names its operation by text, and parsing refuses a name that the component type
    // does not list.
    static void describe(TypeBuilder<InputWatcher>& type) { type.operation<&InputWatcher::Mark>("Mark"); }
};

class InputTimelineSystemTest : public ::testing::Test {
  protected:
    // settings() is static because it runs before the fixture's members are built. The body runs
    // after them, so it can hand out the addresses of seen and marks.
    InputTimelineSystemTest() : engine(settings()) {
        engine.types().add<InputWatcher>("InputWatcher");
        engine.addSystem(std::make_unique<VirtualInput>());
        ObjectRef object = engine.world().createObject("Watcher");
        Ref<InputWatcher> watcher = object->addComponent<InputWatcher>();
        watcher->seen = &seen;
        watcher->marks = &marks;
        this->watcher = watcher;
        // Keeps one frame number per input event put into effect, in that order. A tap adds a
        // single entry, with none for its release on the next frame.
        engine.setTraceObserver([this](const TraceEvent& event) {
            if (event.kind == "input") {
                traced.push_back(event.frame);
            }
        });
    }
    static EngineSettings settings() {
        EngineSettings s;
        s.echoLog = false;
        s.step = 0.1;
        return s;
    }
    // Plays the timeline the way `salvo play` does.
    void play(const std::string& text, int frames) {
        TimelineLoadResult loaded = InputTimeline::parse(text, "test.json", engine.types());
        // A failed ASSERT returns from play, not from the test that called it.
        ASSERT_TRUE(loaded.timeline) << loaded.errors.front().text();
        engine.addSystem(std::make_unique<InputTimelineSystem>(engine, std::move(*loaded.timeline)));
        engine.run(frames);
    }
    // Frames count from 1 and rows from 0, so frame 3 is seen[2]. at() throws for a frame that was
    // not run.
    const Seen& on(std::int64_t frame) const { return seen.at(static_cast<std::size_t>(frame - 1)); }

    Engine engine;
    std::vector<Seen> seen;
    std::vector<std::pair<std::int64_t, int>> marks;
    std::vector<std::int64_t> traced;
    Ref<InputWatcher> watcher;
};

TEST_F(InputTimelineSystemTest, ATapIsDownOnItsFrameAndUpOnTheNext) {
    play(R"({"events": [{"frame": 3, "key": "A"}, {"frame": 3, "button": "Fire"}]})", 5);
    for (std::int64_t frame : {1, 2}) {
        EXPECT_FALSE(on(frame).keyPressed || on(frame).keyHeld || on(frame).buttonPressed) << frame;
    }
    EXPECT_TRUE(on(3).keyPressed && on(3).keyHeld);
    EXPECT_TRUE(on(3).buttonPressed && on(3).buttonHeld);
    // The release needs no event of its own: the tap of frame 3 lets go one frame later.
    EXPECT_TRUE(on(4).keyReleased && !on(4).keyHeld && !on(4).keyPressed);
    EXPECT_TRUE(on(4).buttonReleased && !on(4).buttonHeld);
    EXPECT_FALSE(on(5).keyReleased || on(5).buttonReleased);
    EXPECT_EQ(traced, (std::vector<std::int64_t>{3, 3}));
}

TEST_F(InputTimelineSystemTest, AHoldLastsUntilItsRelease) {
    // Fire is down on frames 2 to 4 and A on frames 2 to 5, so frame 5 shows that releasing the
    // button leaves the key held.
    play(
        R"({"events": [{"frame": 2, "button": "Fire", "action": "hold"}, {"frame": 2, "key": "A", "action": "hold"},
                        {"frame": 5, "button": "Fire", "action": "release"},
                        {"frame": 6, "key": "A", "action": "release"}]})",
        7);
    EXPECT_TRUE(on(2).buttonPressed && on(2).keyPressed);
    for (std::int64_t frame : {3, 4}) {
        EXPECT_TRUE(on(frame).buttonHeld && !on(frame).buttonPressed) << frame;
    }
    EXPECT_TRUE(on(5).buttonReleased && !on(5).buttonHeld);
    EXPECT_TRUE(on(5).keyHeld);
    EXPECT_TRUE(on(6).keyReleased && !on(6).keyHeld);
}

TEST_F(InputTimelineSystemTest, TimedEventsHappenOnTheFirstFrameThatReachesTheirTime) {
    // Frames are 0.1 s: frame 3 ends at 0.3 (up to rounding), frame 4 at 0.4.
    play(R"({"events": [{"time": 0.35, "key": "A"}, {"time": 0.0, "axis": "Horizontal", "value": 0.5},
                        {"time": 0.25, "call": {"object": "Watcher", "component": "InputWatcher",
                                                "operation": "Mark", "argument": 7}}]})",
         6);
    // 0.35 lies between the ends of frames 3 and 4, so it falls to frame 4; likewise 0.25 falls to
    // frame 3. Neither sits on a multiple of 0.1, so rounding cannot move them.
    EXPECT_FALSE(on(3).keyPressed);
    EXPECT_TRUE(on(4).keyPressed);
    EXPECT_EQ(on(1).axis, 0.5f);
    EXPECT_EQ(on(6).axis, 0.5f);  // an axis keeps its value
    // The call is made in its frame before the behaviours' updates.
    EXPECT_EQ(on(3).marks, 1u);
    EXPECT_EQ(marks, (std::vector<std::pair<std::int64_t, int>>{{3, 7}}));
    EXPECT_EQ(traced, (std::vector<std::int64_t>{1, 3, 4}));
}

// Events due on one frame take effect in file order, whether they name a frame or a time and wherever they
// stand in the file; a later frame's event listed first waits for its frame.
TEST_F(InputTimelineSystemTest, EventsDueTogetherTakeEffectInFileOrder) {
    // Left open on purpose: each use adds an argument and the closing braces. The arguments number
    // the events by their place in the file.
    const std::string mark =
        R"("call": {"object": "Watcher", "component": "InputWatcher", "operation": "Mark",)";
    play(R"({"events": [{"frame": 5, )" + mark + R"( "argument": 1}},
                        {"time": 0.15, )" +
             mark + R"( "argument": 2}},
                        {"frame": 2, )" +
             mark + R"( "argument": 3}},
                        {"frame": 1, )" +
             mark + R"( "argument": 4}},
                        {"time": 0.05, )" +
             mark + R"( "argument": 5}}]})",
         6);
    // Frame 1 ends at 0.1 s, frame 2 at 0.2 s.
    EXPECT_EQ(marks, (std::vector<std::pair<std::int64_t, int>>{{1, 4}, {1, 5}, {2, 2}, {2, 3}, {5, 1}}));
}

// A scripted click lands where a click on a control does: on the first frame too, what it reaches has had
// its first-frame hook, and the frame's updates see what the call did.
TEST_F(InputTimelineSystemTest, ACallOnTheFirstFrameLandsAfterTheFirstFrameHooks) {
    play(R"({"events": [{"frame": 1, "call": {"object": "Watcher", "component": "InputWatcher",
                                               "operation": "Mark", "argument": 5}}]})",
         1);
    EXPECT_EQ(marks, (std::vector<std::pair<std::int64_t, int>>{{1, 5}}));
    EXPECT_TRUE(watcher->startedBeforeFirstMark);
    EXPECT_EQ(on(1).marks, 1u);
}

TEST_F(InputTimelineSystemTest, TimeWaitsWhileTheClockStands) {
    // Scaled time stays short of 0.05 however many frames run, while frame numbers still advance,
    // so the event for frame 2 takes effect.
    engine.clock().setTimeScale(0.0);
    play(R"({"events": [{"time": 0.05, "key": "A"}, {"frame": 2, "button": "Fire"}]})", 4);
    EXPECT_TRUE(on(2).buttonPressed);
    for (const Seen& s : seen) {
        EXPECT_FALSE(s.keyPressed) << s.frame;
    }
    EXPECT_EQ(traced, (std::vector<std::int64_t>{2}));
}

TEST_F(InputTimelineSystemTest, ACallToAMissingObjectIsOneErrorLine) {
    play(
        R"({"events": [{"frame": 1, "call": {"object": "Nobody", "component": "InputWatcher", "operation": "Mark",
                                              "argument": 1}}]})",
        2);
    // Parsing accepted the unknown object name; the object is looked up when the call falls due.
    EXPECT_TRUE(marks.empty());
    // Two frames ran and one line was logged, so the failed call is not tried again on frame 2.
    EXPECT_EQ(engine.log().count(LogLevel::Error), 1u);
    EXPECT_TRUE(engine.log().contains(LogLevel::Error, "no active object 'Nobody'"));
}

}  // namespace
}  // namespace salvo::testing
