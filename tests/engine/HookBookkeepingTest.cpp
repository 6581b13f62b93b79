// The frame loop keeps lists of the behaviours each per-frame hook must reach and the routines that are
// due. These tests change those lists in the middle of a frame and check that every behaviour and routine
// gets exactly the calls it would get if the loop walked everything in order.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EngineFixture.h"

namespace salvo::testing {

class HookBookkeepingTest;

namespace {

using ::testing::ElementsAreArray;

// A probe that does one thing to the others in its next update.
class Actor : public Probe {
  public:
    std::function<void()> once;
    void update() override {
        Probe::update();
        if (once) {
            std::exchange(once, {})();
        }
    }
    static void describe(TypeBuilder<Actor>&) {}
};

// Three started probes in creation order: "early", then "actor", then "late" under "lateParent".
struct Scene {
    Probe* early = nullptr;
    Actor* actor = nullptr;
    ObjectRef lateParent;
    ObjectRef lateObject;
    Probe* late = nullptr;
};

struct MidFrameCase {
    std::string name;
    std::function<void(Scene&)> prepare;  // after the scene has started, before the measured frames
    std::function<void(Scene&, HookBookkeepingTest*)> act;
    Journal firstFrame;
    Journal secondFrame;
};

}  // namespace

class HookBookkeepingTest : public EngineTest {
  public:
    HookBookkeepingTest() { engine.types().add<Actor, Probe>("Actor"); }

    Scene makeScene() {
        Scene scene;
        scene.early = &probeOn("early");
        ObjectRef actorObject = world.createObject("actor");
        actorObject->setActive(false);
        scene.actor = actorObject->addComponent<Actor>().get();
        scene.actor->journal = &journal;
        scene.actor->label = "actor";
        actorObject->setActive(true);
        scene.lateParent = world.createObject("lateParent");
        scene.late = &probeOn("late", scene.lateParent);
        scene.lateObject = scene.late->gameObject().ref();
        engine.step();
        return scene;
    }
    Probe& freshProbe() { return probeOn("fresh"); }
};

namespace {

const Journal SteadyFrame = {"early.update",     "actor.update",     "late.update",
                             "early.lateUpdate", "actor.lateUpdate", "late.lateUpdate"};
const Journal WithoutLate = {"early.update", "actor.update", "early.lateUpdate", "actor.lateUpdate"};

const MidFrameCase MidFrameCases[] = {
    {"DisableALaterOne",
     {},
     [](Scene& s, auto*) { s.late->setEnabled(false); },
     {"early.update", "actor.update", "late.onDisable", "early.lateUpdate", "actor.lateUpdate"},
     WithoutLate},
    {"EnableAnEarlierOneAgain",
     [](Scene& s) { s.early->setEnabled(false); },
     [](Scene& s, auto*) { s.early->setEnabled(true); },
     {"actor.update", "early.onEnable", "late.update", "early.lateUpdate", "actor.lateUpdate",
      "late.lateUpdate"},
     SteadyFrame},
    {"EnableALaterOneAgain",
     [](Scene& s) { s.late->setEnabled(false); },
     [](Scene& s, auto*) { s.late->setEnabled(true); },
     {"early.update", "actor.update", "late.onEnable", "late.update", "early.lateUpdate", "actor.lateUpdate",
      "late.lateUpdate"},
     SteadyFrame},
    {"DisableAndEnableALaterOneAtOnce",
     {},
     [](Scene& s, auto*) {
         s.late->setEnabled(false);
         s.late->setEnabled(true);
     },
     {"early.update", "actor.update", "late.onDisable", "late.onEnable", "late.update", "early.lateUpdate",
      "actor.lateUpdate", "late.lateUpdate"},
     SteadyFrame},
    {"DeactivateALaterOnesParent",
     {},
     [](Scene& s, auto*) { s.lateParent->setActive(false); },
     {"early.update", "actor.update", "late.onDisable", "early.lateUpdate", "actor.lateUpdate"},
     WithoutLate},
    {"ActivateALaterOnesParent",
     [](Scene& s) { s.lateParent->setActive(false); },
     [](Scene& s, auto*) { s.lateParent->setActive(true); },
     {"early.update", "actor.update", "late.onEnable", "late.update", "early.lateUpdate", "actor.lateUpdate",
      "late.lateUpdate"},
     SteadyFrame},
    {"CreateOne",
     {},
     [](Scene&, HookBookkeepingTest* test) { test->freshProbe(); },
     {"early.update", "actor.update", "fresh.awake", "fresh.onEnable", "late.update", "early.lateUpdate",
      "actor.lateUpdate", "late.lateUpdate"},
     {"fresh.start", "early.update", "actor.update", "late.update", "fresh.update", "early.lateUpdate",
      "actor.lateUpdate", "late.lateUpdate", "fresh.lateUpdate"}},
    {"DestroyALaterOne",
     {},
     [](Scene& s, HookBookkeepingTest*) { s.lateObject->world().destroy(s.lateObject); },
     {"early.update", "actor.update", "late.update", "early.lateUpdate", "actor.lateUpdate",
      "late.lateUpdate", "late.onDisable", "late.onDestroy"},
     WithoutLate},
    // A scene cleared from a hook destroys behaviours at once: one already reached in the pass, the one
    // being called, one still to come, and one that came back during the pass.
    {"ClearTheScene",
     {},
     [](Scene& s, HookBookkeepingTest*) { s.lateObject->world().clearScene(); },
     {"early.update", "actor.update", "early.onDisable", "early.onDestroy", "actor.onDisable",
      "actor.onDestroy", "late.onDisable", "late.onDestroy"},
     {}},
    {"EnableAnEarlierOneAgainThenClearTheScene",
     [](Scene& s) { s.early->setEnabled(false); },
     [](Scene& s, HookBookkeepingTest*) {
         s.early->setEnabled(true);
         s.lateObject->world().clearScene();
     },
     {"actor.update", "early.onEnable", "early.onDisable", "early.onDestroy", "actor.onDisable",
      "actor.onDestroy", "late.onDisable", "late.onDestroy"},
     {}},
};

}  // namespace

TEST_F(HookBookkeepingTest, ChangesInTheMiddleOfAFrameGiveExactlyTheHooksAWalkInOrderWould) {
    for (const MidFrameCase& c : MidFrameCases) {
        SCOPED_TRACE(c.name);
        // Each case on a world of its own objects; what an earlier case left is destroyed first.
        for (const ObjectRef& root : world.roots()) {
            world.destroy(root);
        }
        engine.step();
        Scene scene = makeScene();
        if (c.prepare) {
            c.prepare(scene);
            engine.step();
        }
        scene.actor->once = [&] { c.act(scene, this); };
        journal.clear();
        engine.step();
        EXPECT_THAT(journal, ElementsAreArray(c.firstFrame));
        journal.clear();
        engine.step();
        EXPECT_THAT(journal, ElementsAreArray(c.secondFrame));
    }
}

namespace {

class Timed : public Probe {
  public:
    RoutineHandle longOne;
    Routine TwoFramesThenHalfASecond() {
        co_await NextFrame{};
        co_await NextFrame{};
        co_await WaitSeconds{0.5};
        note("frames then seconds");
    }
    Routine OneSecond() {
        co_await WaitSeconds{1.0};
        note("one second");
    }
    Routine EveryFrame() {
        for (;;) {
            co_await NextFrame{};
            note("frame");
        }
    }
    Routine StopsTheLongOneNextFrame() {
        co_await NextFrame{};
        note("stops the long one");
        stopRoutine(longOne);
    }
    Routine WaitsForTheLongOne() {
        co_await longOne;
        note("its child was stopped");
    }
    Routine Long() { co_await WaitSeconds{100.0}; }
    Routine Tagged(std::string tag) {
        for (;;) {
            co_await NextFrame{};
            note(tag);
        }
    }
    Routine TwoFrames() {
        co_await NextFrame{};
        co_await NextFrame{};
    }
    Routine ParentOfTwoFrames() {
        co_await startRoutine(TwoFrames(), "child");
        for (;;) {
            note("parent");
            co_await NextFrame{};
        }
    }
    static void describe(TypeBuilder<Timed>&) {}
};

}  // namespace

TEST_F(HookBookkeepingTest, RoutinesDueTogetherResumeInStartOrderWhateverQueueTheyWaitIn) {
    engine.types().add<Timed, Probe>("Timed");
    ObjectRef object = world.createObject("t");
    Timed& timed = *object->addComponent<Timed>();
    timed.journal = &journal;
    timed.label = "t";
    // Both are due at 1 s: the first waited frames then seconds and joined the time queue after the second.
    timed.startRoutine(timed.TwoFramesThenHalfASecond(), "a");
    timed.startRoutine(timed.OneSecond(), "b");
    timed.startRoutine(timed.EveryFrame(), "c");
    engine.step(0.25);
    engine.step(0.25);
    engine.step(0.25);
    journal.clear();
    engine.step(0.25);  // scaled time 1.0
    EXPECT_THAT(journal, ElementsAreArray({"t.update", "t.frames then seconds", "t.one second", "t.frame",
                                           "t.lateUpdate"}));
}

TEST_F(HookBookkeepingTest, AParentWhoseChildIsStoppedEarlierInThePassGoesOnInThatPass) {
    engine.types().add<Timed, Probe>("Timed");
    ObjectRef object = world.createObject("t");
    Timed& timed = *object->addComponent<Timed>();
    timed.journal = &journal;
    timed.label = "t";
    timed.startRoutine(timed.StopsTheLongOneNextFrame(), "stopper");
    timed.longOne = timed.startRoutine(timed.Long(), "long");
    timed.startRoutine(timed.WaitsForTheLongOne(), "parent");
    engine.step();
    EXPECT_THAT(journal, ElementsAreArray({"t.start", "t.update", "t.stops the long one",
                                           "t.its child was stopped", "t.lateUpdate"}));
}

// Next-frame waits are filed in the pass, by a parent that goes on when its child ends in the pass, and by
// a routine started in update before the pass: on the next frames they all resume in start order.
TEST_F(HookBookkeepingTest, NextFrameWaitsFiledInAndBeforeThePassResumeInStartOrder) {
    engine.types().add<Timed, Probe>("Timed");
    ObjectRef object = world.createObject("t");
    Timed& timed = *object->addComponent<Timed>();
    timed.journal = &journal;
    timed.label = "t";
    Actor& actor = *world.createObject("a")->addComponent<Actor>();
    timed.startRoutine(timed.Tagged("first"), "first");
    timed.startRoutine(timed.ParentOfTwoFrames(), "parent");
    timed.startRoutine(timed.Tagged("last"), "last");
    engine.step();
    journal.clear();
    engine.step();  // the child ends in the pass, its parent goes on and waits for the next frame
    EXPECT_THAT(journal, ElementsAreArray({"t.update", "t.first", "t.parent", "t.last", "t.lateUpdate"}));
    actor.once = [&] { timed.startRoutine(timed.Tagged("from update"), "update"); };
    journal.clear();
    engine.step();
    EXPECT_THAT(journal, ElementsAreArray({"t.update", "t.first", "t.parent", "t.last", "t.lateUpdate"}));
    journal.clear();
    engine.step();
    EXPECT_THAT(journal, ElementsAreArray(
                             {"t.update", "t.first", "t.parent", "t.last", "t.from update", "t.lateUpdate"}));
}

}  // namespace salvo::testing
