/*
 * Runs Animator and Animation components in an engine, frame by frame, and checks their states,
 * clip times, log lines and trace events. A fixture test fills in a component while its object is
 * inactive, wakes it, drives it through its own calls and then advances the engine; the expected
 * times follow from a frame of 1/60 s. The fixture's trace observer gathers matching events in one
 * list, so a test can prove both what was traced and what was not. The last test stands apart: it
 * runs no engine and reads scene text straight through SceneLoader.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/AnimationTypes.h"
#include "engine/animation/Animator.h"
#include "engine/content/SceneLoader.h"

namespace salvo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// An enemy's controller: the standing, walking and running loops, a one-off attack, and a hit reaction
// on a second layer.
List<AnimatorStateRecord> enemyStates() {
    // Each row gives name, length in seconds, looping and layer. Order matters: a layer starts in
    // its first listed state, so layer 0 begins in Idle and layer 1 in Still. Moving a row changes
    // what the tests find right after waking.
    return {{"Idle", 1.f, true, 0},     {"Walk", 1.f, true, 0},   {"Run", 0.5f, true, 0},
            {"Attack", 0.5f, false, 0}, {"Still", 0.f, false, 1}, {"Jerk", 0.25f, false, 1}};
}

// Defaults are written as floats whatever the type: 1 makes the bool true, and 1.6 is rounded to 2
// for the int. The bool "idle" differs from the state "Idle" only in its first letter, which lets
// a test show that names are matched by exact case.
List<AnimatorParameterRecord> enemyParameters() {
    return {{"AnimState", AnimatorParameterType::Int, 0.f},
            {"Attack", AnimatorParameterType::Trigger, 0.f},
            {"idle", AnimatorParameterType::Bool, 1.f},
            {"Blend", AnimatorParameterType::Float, 0.25f},
            {"animjurk", AnimatorParameterType::Int, 1.6f}};
}

// Gives each test an engine with the animation system, two builders for components, and the list
// of traced events.
class AnimationTest : public EngineTest {
  protected:
    AnimationTest() {
        registerAnimationTypes(engine.types());
        engine.addSystem(std::make_unique<AnimationSystem>(engine));
        engine.setTraceObserver([this](const TraceEvent& event) {
            // The short prefix is deliberate: it lets through both "animator." and "animation."
            // events and keeps those of other systems out of the exact comparisons below.
            if (event.kind.starts_with("animat")) {
                traced.push_back(event.kind + " " + event.fields.dump());
            }
        });
    }

    // Filled in while the object is inactive, the way a scene file fills it before it goes live.
    Animator& animatorOn(const std::string& name, List<AnimatorTransitionRecord> transitions = {}) {
        ObjectRef object = world.createObject(name);
        // An Animator checks its records as it wakes, so they have to be in place before the
        // object is switched on again. By the time this returns, the animator stands in its first
        // states with its default parameters, and any faults are in the log.
        object->setActive(false);
        Animator& animator = *object->addComponent<Animator>();
        animator.states = enemyStates();
        animator.parameters = enemyParameters();
        animator.transitions = std::move(transitions);
        object->setActive(true);
        return animator;
    }

    Animation& clipPlayerOn(const std::string& name, List<AnimationClipRecord> clips, std::string clip = {},
                            bool playAutomatically = false) {
        ObjectRef object = world.createObject(name);
        object->setActive(false);
        Animation& animation = *object->addComponent<Animation>();
        animation.clips = std::move(clips);
        animation.clip = std::move(clip);
        // This flag is acted on at activation. If it is set and a default clip is named, that clip
        // is already playing when the function returns, before any frame has run.
        animation.playAutomatically = playAutomatically;
        object->setActive(true);
        return animation;
    }

    // Events are kept in the order they were raised, each as its kind, a space and its fields as
    // JSON. The fixture does not empty the list, so a test compares everything since its start.
    std::vector<std::string> traced;
};

// Sets one parameter of each type and checks that the values outlast three frames. Five traced
// lines are expected, one for each set and one for the reset: reading a value and running frames
// add none.
TEST_F(AnimationTest, ParametersStartAtTheirDefaultsAndKeepWhatTheGameSets) {
    Animator& a = animatorOn("Zombie");
    EXPECT_EQ(a.getInteger("AnimState"), 0);
    EXPECT_EQ(a.getInteger("animjurk"), 2);  // an int default is rounded
    EXPECT_TRUE(a.getBool("idle"));
    EXPECT_FLOAT_EQ(a.getFloat("Blend"), 0.25f);
    EXPECT_FALSE(a.isTriggerSet("Attack"));

    a.setInteger("AnimState", 3);
    a.setBool("idle", false);
    a.setFloat("Blend", -1.5f);
    a.setTrigger("Attack");
    engine.run(3);
    EXPECT_EQ(a.getInteger("AnimState"), 3);
    EXPECT_FALSE(a.getBool("idle"));
    EXPECT_FLOAT_EQ(a.getFloat("Blend"), -1.5f);
    EXPECT_TRUE(a.isTriggerSet("Attack"));  // no transition tests it, so nothing uses it up
    a.resetTrigger("Attack");
    EXPECT_FALSE(a.isTriggerSet("Attack"));
    EXPECT_EQ(errors(), 0u);
    EXPECT_THAT(traced,
                ElementsAre(R"(animator.parameter {"object":"Zombie","name":"AnimState","value":3})",
                            R"(animator.parameter {"object":"Zombie","name":"idle","value":false})",
                            R"(animator.parameter {"object":"Zombie","name":"Blend","value":-1.5})",
                            R"(animator.parameter {"object":"Zombie","name":"Attack","value":true})",
                            R"(animator.parameter {"object":"Zombie","name":"Attack","value":false})"));
}

// A call with a wrong name, type, layer or number is refused as a whole: it logs a line, leaves
// the animator as it was and raises no trace event. Reads that fail still return something usable,
// false for a bool and an empty name for a state.
TEST_F(AnimationTest, UnknownNamesAndWrongTypesAreOneErrorLineEachAndChangeNothing) {
    Animator& a = animatorOn("Zombie");
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* line;
    };
    // The lambdas hold the animator by reference and work on the same one in turn. That is why the
    // checks after the loop cover all the cases together: a change let through by one of them
    // would still show there.
    const std::vector<Case> cases = {
        {"unknown int", [&] { a.setInteger("AnimStat", 1); },
         "Animator on 'Zombie': no parameter 'AnimStat'"},
        {"unknown get", [&] { EXPECT_FALSE(a.getBool("Idle")); }, "no parameter 'Idle'"},
        {"bool as int", [&] { a.setInteger("idle", 0); }, "parameter 'idle' is a bool, not an int"},
        {"int as float", [&] { a.setFloat("AnimState", 2.f); },
         "parameter 'AnimState' is an int, not a float"},
        {"bool as trigger", [&] { a.setTrigger("idle"); }, "parameter 'idle' is a bool, not a trigger"},
        {"trigger as bool", [&] { a.setBool("Attack", true); },
         "parameter 'Attack' is a trigger, not a bool"},
        {"not a number", [&] { a.setFloat("Blend", NAN); }, "parameter 'Blend' cannot take nan"},
        {"unknown state", [&] { a.play("Sprint"); }, "no state 'Sprint' on layer 0"},
        {"state of another layer", [&] { a.play("Jerk", 0); }, "no state 'Jerk' on layer 0"},
        {"no such layer", [&] { a.play("Idle", 2); }, "cannot play 'Idle' on layer 2: it has 2 layer(s)"},
        {"negative time", [&] { a.play("Walk", 0, -0.5f); }, "cannot play 'Walk' from normalised time -0.5"},
        {"query of no layer", [&] { EXPECT_EQ(a.currentStateInfo(5).name, ""); }, "no layer 5: it has 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying the log before each case makes the count of one line belong to this case alone.
        engine.log().clear();
        c.act();
        c.act();  // the same fault again: no second line
        // An assertion that ends the test is needed here, because the next line indexes the first
        // entry of the log.
        ASSERT_EQ(engine.log().lines().size(), 1u);
        EXPECT_THAT(engine.log().lines()[0].text, HasSubstr(c.line));
    }
    EXPECT_EQ(a.getInteger("AnimState"), 0);
    EXPECT_TRUE(a.getBool("idle"));
    EXPECT_FLOAT_EQ(a.getFloat("Blend"), 0.25f);
    EXPECT_TRUE(a.currentStateInfo().isName("Idle"));
    EXPECT_TRUE(traced.empty());
}

// Normalised time is the time spent in a state, times the speed, divided by the state's length,
// added to where it started. Run from 0.5 for 15 frames gives 0.5 + 0.25 s / 0.5 s = 1. Attack
// over 90 frames would give 3 but is held at 1, while the looping Walk is free to pass 1.
TEST_F(AnimationTest, NormalisedTimeAfterSomeFramesLoopsOrStopsAtOne) {
    struct Case {
        const char* state;
        int layer;
        float from;
        float speed;
        int frames;
        float expected;
    };
    const std::vector<Case> cases = {
        {"Walk", 0, 0.f, 1.f, 30, 0.5f},    // 1 s loop, half a second
        {"Walk", 0, 0.f, 1.f, 90, 1.5f},    // a looping state keeps counting its loops
        {"Run", 0, 0.5f, 1.f, 15, 1.f},     // 0.5 s loop, started half-way
        {"Attack", 0, 0.f, 1.f, 15, 0.5f},  // one-off of 0.5 s
        {"Attack", 0, 0.f, 1.f, 90, 1.f},   // ... stops at 1
        {"Attack", 0, 0.f, 2.f, 15, 1.f},   // twice as fast
        {"Attack", 0, 0.f, 0.f, 15, 0.f},   // speed 0 stands
        {"Jerk", -1, 0.f, 1.f, 6, 0.4f},    // found on its own layer
        {"Still", 1, 0.f, 1.f, 1, 1.f},     // length 0: finished at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " from " << c.from << " for " << c.frames);
        Animator& a = animatorOn("Zombie");
        a.speed = c.speed;
        a.play(c.state, c.layer, c.from);
        engine.run(c.frames);
        // Layer -1 asks play() to look for the state on whichever layer has it; the query needs a
        // real number. The one case that uses -1 plays Jerk, which is on layer 1.
        const AnimatorStateInfo info = a.currentStateInfo(c.layer < 0 ? 1 : c.layer);
        EXPECT_TRUE(info.isName(c.state));
        // Up to 90 steps of 1/60 s are added up in floating point, so the comparison leaves room
        // for rounding.
        EXPECT_NEAR(info.normalizedTime, c.expected, 1e-4);
        // Each case gets an animator of its own, so speed, time and state do not carry over into
        // the next one.
        world.destroy(a.object());
        engine.step();
    }
    EXPECT_EQ(errors(), 0u);
}

// One play() on layer 1 must leave layer 0 alone. Three frames are 0.05 s, which is 0.05 of the 1
// s Idle but 0.2 of the 0.25 s Jerk. Entering a layer's first state is not traced, so the single
// play is the whole trace.
TEST_F(AnimationTest, LayersRunSideBySideAndTimeStandsAtTimeScaleZero) {
    Animator& a = animatorOn("Zombie");
    EXPECT_EQ(a.layerCount(), 2);
    EXPECT_TRUE(a.currentStateInfo(1).isName("Still"));  // each layer starts at its first state
    a.play("Jerk", 1);
    engine.run(3);
    EXPECT_TRUE(a.currentStateInfo(0).isName("Idle"));
    EXPECT_NEAR(a.currentStateInfo(0).normalizedTime, 0.05f, 1e-5);
    EXPECT_NEAR(a.currentStateInfo(1).normalizedTime, 0.2f, 1e-5);
    engine.clock().setTimeScale(0.0);
    engine.run(10);
    EXPECT_NEAR(a.currentStateInfo(1).normalizedTime, 0.2f, 1e-5);
    EXPECT_THAT(
        traced,
        ElementsAre(R"(animator.play {"object":"Zombie","name":"Jerk","layer":1,"normalizedTime":0.0})"));
}

// The columns are from, to, parameter, condition, threshold and exit time; "*" stands for any
// state. The second row tests no parameter and waits for its exit time of 1, the end of the
// attack.
TEST_F(AnimationTest, TransitionsFollowParametersAndATriggerIsUsedUpByTheTransitionThatTakesIt) {
    Animator& a = animatorOn("Zombie", {{"*", "Attack", "Attack", AnimatorCondition::If, 0.f, 0.f},
                                        {"Attack", "Idle", "", AnimatorCondition::None, 0.f, 1.f},
                                        {"Idle", "Run", "AnimState", AnimatorCondition::Equals, 2.f, 0.f},
                                        {"Run", "Idle", "idle", AnimatorCondition::If, 0.f, 0.f}});
    // The bool "idle" is true from the start, so Run to Idle holds as soon as Run is entered. The
    // animator is still in Run after this step, which shows that a layer takes at most one
    // transition a step.
    a.setInteger("AnimState", 2);
    engine.step();
    EXPECT_TRUE(a.currentStateInfo().isName("Run"));
    EXPECT_NEAR(a.currentStateInfo().normalizedTime, (1 / 60.f) / 0.5f, 1e-5);  // counts from its first step

    a.setTrigger("Attack");
    a.resetTrigger("Attack");  // reset before any step: no attack
    engine.step();
    EXPECT_TRUE(a.currentStateInfo().isName("Idle"));  // "idle" is true: Run -> Idle

    // With AnimState back at 0, Idle to Run no longer holds, so only the trigger can move the
    // animator now, and later it can rest in Idle once the attack is over.
    a.setBool("idle", false);
    a.setInteger("AnimState", 0);
    a.setTrigger("Attack");
    engine.step();
    EXPECT_TRUE(a.currentStateInfo().isName("Attack"));
    EXPECT_FALSE(a.isTriggerSet("Attack"));
    // The step that entered the attack already counted as its first frame, so 29 more make 30
    // frames, or 0.5 s. The exit time is met only at the next step, so the finished attack is
    // shown for one whole frame.
    engine.run(29);  // 0.5 s in: played through, still shown for this frame
    EXPECT_TRUE(a.currentStateInfo().isName("Attack"));
    EXPECT_FLOAT_EQ(a.currentStateInfo().normalizedTime, 1.f);
    engine.step();
    EXPECT_TRUE(a.currentStateInfo().isName("Idle"));

    a.setTrigger("Attack");
    engine.step();
    a.setTrigger("Attack");  // in the attack already: the any-state transition does not re-enter it
    engine.step();
    EXPECT_TRUE(a.isTriggerSet("Attack"));
    // The five are Idle to Run, Run to Idle, Idle to Attack, Attack to Idle and Idle to Attack
    // again. The second trigger during the attack adds none and stays set, since no transition
    // took it.
    EXPECT_EQ(std::count_if(traced.begin(), traced.end(),
                            [](const std::string& t) { return t.starts_with("animator.transition"); }),
              5);
    EXPECT_EQ(errors(), 0u);
}

// Each faulty record costs one line and is dropped, and the good ones beside it still work.
// Indices in the messages count from 0. Parameters are checked first, then states, then
// transitions, and the first of two records with the same name wins: "Zoom" is still a float when
// transition 1 is checked.
TEST_F(AnimationTest, FaultyDesignerDataIsReportedWhenTheAnimatorWakesAndLeftOut) {
    ObjectRef object = world.createObject("Camera");
    object->setActive(false);
    Animator& a = *object->addComponent<Animator>();
    a.states = {{"Idle", 1.f, true, 0},
                {"Idle", 1.f, false, 0},
                {"", 1.f, false, 0},
                {"Shake", -1.f, false, 0},
                {"Far", 1.f, false, 40}};
    a.parameters = {{"Zoom", AnimatorParameterType::Float, 0.f}, {"Zoom", AnimatorParameterType::Int, 0.f}};
    a.transitions = {{"Idle", "Gone", "Zoom", AnimatorCondition::Greater, 1.f, 0.f},
                     {"Idle", "Idle", "Zoom", AnimatorCondition::If, 0.f, 0.f},
                     {"*", "Idle", "Pan", AnimatorCondition::Less, 0.f, 0.f},
                     {"*", "Idle", "", AnimatorCondition::None, 0.f, 0.f}};
    // The lines are collected right after this call, with no frame in between, so the whole check
    // has to happen during activation.
    object->setActive(true);
    std::vector<std::string> lines;
    for (const LogLine& line : engine.log().lines()) {
        lines.push_back(line.text);
    }
    EXPECT_THAT(lines,
                ElementsAre(HasSubstr("parameter 1 'Zoom' is declared twice"),
                            HasSubstr("state 1 'Idle' is declared twice on layer 0"),
                            HasSubstr("state 2 '' has no name"), HasSubstr("state 3 'Shake' has a negative"),
                            HasSubstr("state 4 'Far' is on layer 40 (layers are 0 to 31)"),
                            HasSubstr("transition 0 (Idle -> Gone) leads to no state"),
                            HasSubstr("transition 1 (Idle -> Idle) cannot test the float parameter 'Zoom'"),
                            HasSubstr("transition 2 (* -> Idle) tests a parameter the animator does not"),
                            HasSubstr("transition 3 (* -> Idle) tests nothing and has no exit time")));
    // Running on proves that the dropped transitions neither move the animator out of Idle nor
    // bring further log lines.
    engine.run(2);
    EXPECT_TRUE(a.currentStateInfo().isName("Idle"));
    EXPECT_EQ(engine.log().lines().size(), lines.size());
}

// Switching an object off and on normally puts parameters back to their defaults and layers back
// to their first state, here 0 and Idle. With keepStateOnDisable both survive, here 2 and Walk.
TEST_F(AnimationTest, DeactivationResetsTheAnimatorUnlessItKeepsItsState) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        Animator& a = animatorOn(keep ? "Keeper" : "Resetter");
        a.keepStateOnDisable = keep;
        a.setInteger("AnimState", 2);
        a.play("Walk", 0, 0.5f);
        a.gameObject().setActive(false);
        a.gameObject().setActive(true);
        engine.step();
        EXPECT_EQ(a.getInteger("AnimState"), keep ? 2 : 0);
        EXPECT_EQ(a.currentStateInfo().name, keep ? "Walk" : "Idle");
    }
}

// A copy takes over the records but not the running values. Over 30 frames its Idle reaches 0.5 of
// its 1 s. The original, with no transitions to lead it away, is still in Attack after 40 frames,
// though that state lasts only 30.
TEST_F(AnimationTest, ACopyStartsFromTheDesignerDataNotFromTheOriginalsState) {
    Animator& a = animatorOn("Zombie");
    a.setInteger("AnimState", 3);
    a.play("Attack");
    engine.run(10);
    ObjectRef copy = world.instantiate(a.object());
    Animator& b = *copy->getComponent<Animator>();
    EXPECT_EQ(b.getInteger("AnimState"), 0);
    EXPECT_TRUE(b.currentStateInfo().isName("Idle"));
    engine.run(30);
    EXPECT_NEAR(b.currentStateInfo().normalizedTime, 0.5f, 1e-5);
    EXPECT_TRUE(a.currentStateInfo().isName("Attack"));
}

// A clip that runs out ends by itself and leaves no current clip. Only a stop() that really stops
// something is traced: neither the natural end of "stab" nor stopping it while "idle" plays leaves
// a line.
TEST_F(AnimationTest, AClipPlaysForItsLengthThenStopsUnlessItLoops) {
    Animation& knife = clipPlayerOn("Knife", {{"stab", 0.5f, false}, {"idle", 1.f, true}});
    EXPECT_FALSE(knife.isPlaying());
    EXPECT_TRUE(knife.play("stab"));
    engine.run(29);
    EXPECT_TRUE(knife.isPlaying());
    EXPECT_TRUE(knife.isPlaying("stab"));
    EXPECT_FALSE(knife.isPlaying("idle"));
    engine.step();  // the 30th frame: 0.5 s
    EXPECT_FALSE(knife.isPlaying());
    EXPECT_EQ(knife.currentClip(), "");

    EXPECT_TRUE(knife.play("idle"));
    engine.run(150);
    EXPECT_TRUE(knife.isPlaying("idle"));
    knife.stop("stab");  // not the one playing: nothing happens
    EXPECT_TRUE(knife.isPlaying());
    knife.stop();
    EXPECT_FALSE(knife.isPlaying());
    EXPECT_THAT(traced, ElementsAre(R"(animation.play {"object":"Knife","clip":"stab"})",
                                    R"(animation.play {"object":"Knife","clip":"idle"})",
                                    R"(animation.stop {"object":"Knife","clip":"idle"})"));
}

// Playing the current clip again does not rewind it: 20 and 10 frames add up to the 30 that "stab"
// lasts. Playing another one starts it from 0 at once, and "switch" then ends at its own 15th
// frame, 0.25 s in.
TEST_F(AnimationTest, AnotherClipReplacesThePlayingOneWhileTheSameClipGoesOn) {
    Animation& knife = clipPlayerOn("Knife", {{"stab", 0.5f, false}, {"switch", 0.25f, false}});
    knife.play("stab");
    engine.run(20);
    knife.play("stab");
    engine.run(10);
    EXPECT_FALSE(knife.isPlaying());  // 30 frames in all
    knife.play("stab");
    engine.run(20);
    knife.play("switch");
    EXPECT_FLOAT_EQ(knife.time(), 0.f);
    engine.run(14);
    EXPECT_TRUE(knife.isPlaying("switch"));
    engine.step();
    EXPECT_FALSE(knife.isPlaying());
}

TEST_F(AnimationTest, TheDefaultClipPlaysOnActivationAndUnknownClipsAreReportedOnce) {
    Animation& thrower = clipPlayerOn("Thrower", {{"throwAnim", 1.25f, false}}, "throwAnim", true);
    EXPECT_TRUE(thrower.isPlaying("throwAnim"));
    EXPECT_FLOAT_EQ(thrower.clipLength("throwAnim"), 1.25f);
    thrower.gameObject().setActive(false);
    EXPECT_FALSE(thrower.isPlaying());
    EXPECT_FALSE(thrower.play("throwAnim"));  // an inactive player plays nothing
    // Waking the player again starts its default clip again, so the refused calls below are made
    // on a live player.
    thrower.gameObject().setActive(true);

    EXPECT_FALSE(thrower.play("throw"));
    EXPECT_FALSE(thrower.play("throw"));
    EXPECT_FLOAT_EQ(thrower.clipLength("throw"), 0.f);
    // Two failed plays of "throw" count as one error, but asking for its length is a different
    // fault and gets a line of its own.
    EXPECT_EQ(errors(), 3u);  // the inactive play, playing an unknown clip, and its length
    EXPECT_TRUE(engine.log().contains(LogLevel::Error, "Animation on 'Thrower': cannot play 'throw'"));

    Animation& plain = clipPlayerOn("Plain", {{"a", 1.f, false}});
    EXPECT_FALSE(plain.play());  // no default clip
    EXPECT_TRUE(
        engine.log().contains(LogLevel::Error, "Animation on 'Plain': cannot play without a clip name"));
}

// Scene files name parameter types and conditions as words; anything else is a load error.
TEST(AnimatorSceneData, ParameterTypesAndConditionsReadFromSceneFiles) {
    TypeRegistry types;
    registerAnimationTypes(types);
    // The process id in the folder name keeps test runs going on at the same time out of each
    // other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("salvo-animation-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // Writes one scene that is the same except for the two words given, so a difference between
    // two loads can only come from them. The stream is a temporary that closes at the end of its
    // statement, and the file is therefore complete before the loader opens it.
    const auto load = [&](const std::string& parameter, const std::string& condition) {
        const std::filesystem::path file = dir / "scene.json";
        std::ofstream(file)
            << R"({"objects": [{"name": "Hostage", "components": [{"type": "Animator", "fields": {
            "states": [{"name": "Walk", "loop": true}, {"name": "Stand", "length": 2}],
            "parameters": [{"name": "idle", "type": ")"
            << parameter << R"(", "default": 1}],
            "transitions": [{"from": "Walk", "to": "Stand", "parameter": "idle", "condition": ")"
            << condition << R"("}]}}]}]})";
        return SceneLoader(dir, types).loadFile(file);
    };
    const SceneLoadResult good = load("bool", "if");
    ASSERT_TRUE(good.prototype) << good.errors.front().text();
    // The cast to a reference throws if the component is of another type. The result points into
    // the prototype and is good only as long as the load result lives.
    const auto& animator = dynamic_cast<const Animator&>(*good.prototype->objects.at(0).components.at(0));
    EXPECT_EQ(animator.parameters.at(0).type, AnimatorParameterType::Bool);
    EXPECT_EQ(animator.transitions.at(0).condition, AnimatorCondition::If);
    EXPECT_FLOAT_EQ(animator.states.at(1).length, 2.f);

    // Both words are wrong at once to show that loading goes on past the first fault and reports
    // each with its place, yet yields no prototype.
    const SceneLoadResult bad = load("boolean", "when");
    EXPECT_FALSE(bad.prototype);
    std::vector<std::string> found;
    found.reserve(bad.errors.size());
    for (const ContentError& e : bad.errors) {
        found.push_back(e.pointer + ": " + e.message);
    }
    EXPECT_THAT(found,
                ElementsAre(HasSubstr("fields/parameters/0/type: expected one of \"int\", \"bool\", "
                                      "\"float\" or \"trigger\""),
                            HasSubstr("fields/transitions/0/condition: expected one of \"none\", \"if\"")));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace salvo::testing
