/*
 * Runs the mission scripts in a test engine, steps it frame by frame and compares the events,
 * sounds, fades and poses that come out with the expected ones. Designer events are wired to an
 * EventLog component, whose calls go into its own entries and, through the engine's trace, into
 * one list with the fader's events, so that their mutual order can be checked. Sounds are read
 * back from the recording audio backend. The fixtures build an object switched off, fill in its
 * components and then activate it. A test then moves bodies, calls operations by name or changes
 * the time scale, and steps on; waits are counted in frames, 60 to the second.
 */
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/events/DesignerEvent.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavigationGeometry.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/GameSetup.h"
#include "game/level/SoundCall.h"
#include "game/mission/AutoDeactivate.h"
#include "game/mission/CustomTrigger.h"
#include "game/mission/HelicopterCutscene.h"
#include "game/mission/Hostage.h"
#include "game/mission/MissionTrigger.h"
#include "game/mission/Rotate.h"
#include "kits/fader/ScreenFader.h"
#include "kits/player/PlayerHealth.h"
#include "tests/game/GameTestSupport.h"

namespace salvo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The far end of the designer's events: writes each call to the trace, with how covered the screen was.
class EventLog : public Behaviour {
  public:
    // One call as it was at the moment it came. The frame number lets a test measure a delay
    // exactly, and the alpha has to be kept here because the screen is clear again by the time a
    // test looks.
    struct Entry {
        std::string name;
        std::int64_t frame = 0;
        float faderAlpha = 0.f;
    };
    std::vector<Entry> entries;

    void Note(const std::string& name) {
        const float alpha = engine().system<ScreenFader>()->alpha();
        entries.push_back({name, engine().clock().frameCount(), alpha});
        // The prefix is what the fixture's trace observer filters on; without it the call would
        // still be in entries but missing from the order shared with the fader's events.
        engine().trace("designer." + name);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        out.reserve(entries.size());
        for (const Entry& e : entries) {
            out.push_back(e.name);
        }
        return out;
    }
    // The string is the name that wire() looks up, so the two must stay the same.
    static void describe(TypeBuilder<EventLog>& type) { type.operation<&EventLog::Note>("Note"); }
};

// Base of the fixtures here: owns the engine, the event log and the recorded sounds, and has the
// helpers that build objects and let time pass.
class MissionTest : public ::testing::Test {
  protected:
    MissionTest() : engine(quietSettings("sound")) {  // the fixture declares the cue clips
        setUpEngine(engine);
        // Registered before any wire() call, which looks the type up and uses the result without a
        // null check.
        engine.types().add<EventLog>("EventLog");
        // A plain pointer to a component of the Events object, valid as long as that object
        // exists; no test destroys it.
        events = world.createObject("Events")->addComponent<EventLog>().get();
        heard = recordedAudio(engine);
        fader = engine.system<ScreenFader>();
        // Keeps just the fader's and the log's kinds, in the order they were traced, so that a
        // test can match the whole list without the engine's other events.
        engine.setTraceObserver([this](const TraceEvent& e) {
            if (e.kind.starts_with("fader.") || e.kind.starts_with("designer.")) {
                trace.push_back(e.kind);
            }
        });
    }
    void TearDown() override { printLogIfFailed(engine); }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine.step();
        }
    }
    // Rounds instead of cutting off, so that a product a hair under a whole number does not lose a
    // frame: 4.9 s gives 294 frames.
    void seconds(double s) { frames(static_cast<int>(std::lround(s * 60.0))); }
    // Binds the name as the argument of Note, so one log can serve every event and still tell
    // which of them was raised. Call it while the object is being built, before the event can
    // fire.
    void wire(DesignerEvent& event, const std::string& name) {
        const TypeInfo* type = engine.types().find<EventLog>();
        event.add(EventCall{events->object(), type, type->operation("Note"), Value(name)});
    }
    // A new object, inactive so components are filled in before they go live.
    GameObject& place(const std::string& name, Vector3 position = Vector3::zero()) {
        ObjectRef object = world.createObject(name);
        object->setActive(false);
        object->transform().setPosition(position);
        return *object;
    }
    template <class T>
    T& add(GameObject& object) {
        return *object.addComponent<T>();
    }
    // The scene's shared cue player, started.
    void cuePlayer() {
        GameObject& cues = place("Cues");
        add<AudioSource>(cues).playOnAwake = false;
        add<SoundCall>(cues).PickSound = AudioClipRef("LevelPick");
        cues.setActive(true);
        frames(1);
        // A failed ASSERT leaves only this helper, not the test that called it; it also needs the
        // helper to return void.
        ASSERT_TRUE(SoundCall::instance);
    }
    // A 2 m trigger box at the origin with the behaviour T on it.
    template <class T>
    T& zone() {
        GameObject& object = place("Zone");
        BoxCollider& box = add<BoxCollider>(object);
        box.setSize({2.f, 2.f, 2.f});
        box.setTrigger(true);
        T& trigger = add<T>(object);
        // Wired before activation, so an entry in the very first frame would be logged too.
        wire(trigger.OnEnterTrigger, "entered");
        object.setActive(true);
        return trigger;
    }
    // A kinematic body with that tag, moved into the zone and out again `times` times.
    void walkThrough(const std::string& tag, int times = 1) {
        // Starts at x = 6, well clear of the zone, which reaches to x = 1. The walker is not
        // destroyed afterwards: in a test with several cases the earlier ones stay parked out
        // there and must not touch the next zone.
        GameObject& walker = place("Walker", {6.f, 0.f, 0.f});
        walker.setTag(tag);
        add<BoxCollider>(walker).setSize({0.5f, 0.5f, 0.5f});
        add<Rigidbody>(walker).isKinematic = true;
        walker.setActive(true);
        // Frames spent outside first, and after each move, let physics see every position; moving
        // in and out without a step between would leave no entry to notice.
        frames(2);
        for (int i = 0; i < times; ++i) {
            walker.transform().setPosition(Vector3::zero());
            frames(2);
            walker.transform().setPosition({6.f, 0.f, 0.f});
            frames(2);
        }
    }
    // Reads the recording as it stands, without stepping or clearing, so the clips add up until a
    // test calls heard->clear().
    std::vector<std::string> heardClips() const {
        std::vector<std::string> clips;
        for (const AudioPlayback& p : heard->played()) {
            clips.push_back(p.clip);
        }
        return clips;
    }
    std::size_t errors() { return engine.log().count(LogLevel::Error); }

    Engine engine;
    // Bound to the engine's world, so engine has to be declared above it: members are initialized
    // in order of declaration.
    World& world = engine.world();
    EventLog* events = nullptr;
    HeadlessAudioBackend* heard = nullptr;
    ScreenFader* fader = nullptr;
    std::vector<std::string> trace;
};

// --- Triggers -----------------------------------------------------------------------------------------

struct MissionTriggerCase {
    const char* tag;
    bool jeep;
    // Expected counts for a single pass through the zone. The jeep row, {"Player", true, 1, 0},
    // still raises the event but plays nothing.
    int events;
    int cues;
};

TEST_F(MissionTest, MissionTriggerAnswersOnlyTheExactPlayerTagAndTheJeepIsSilent) {
    const MissionTriggerCase cases[] = {
        {"Player", false, 1, 1}, {"player", false, 0, 0}, {"PLAYER", false, 0, 0},
        {"Enemy", false, 0, 0},  {"Player", true, 1, 0},
    };
    cuePlayer();
    for (const MissionTriggerCase& c : cases) {
        SCOPED_TRACE(fmt::format("tag '{}', jeep {}", c.tag, c.jeep));
        MissionTrigger& trigger = zone<MissionTrigger>();
        // Set after zone() has already activated the object, so the case relies on the flag being
        // read later than activation.
        trigger.jeep = c.jeep;
        walkThrough(c.tag);
        EXPECT_EQ(static_cast<int>(events->entries.size()), c.events);
        EXPECT_EQ(static_cast<int>(heard->played().size()), c.cues);
        for (const AudioPlayback& p : heard->played()) {
            EXPECT_EQ(p.clip, "LevelPick");
            EXPECT_EQ(p.object, "Cues");
        }
        // The old zone must be gone before the next walker comes, or both would answer. The logs
        // are cleared after the frame, so that each case counts from zero.
        world.destroy(trigger.object());
        frames(1);
        events->entries.clear();
        heard->clear();
    }
    EXPECT_EQ(errors(), 0u);
}

// Three passes give three events and three cues: the trigger is not used up by its first visitor,
// and leaving the zone adds nothing.
TEST_F(MissionTest, MissionTriggerStaysArmed) {
    cuePlayer();
    zone<MissionTrigger>();
    walkThrough("Player", 3);
    EXPECT_THAT(events->names(), ElementsAre("entered", "entered", "entered"));
    EXPECT_THAT(heardClips(), ElementsAre("LevelPick", "LevelPick", "LevelPick"));
}

TEST_F(MissionTest, CustomTriggerAnswersItsOwnTagExactlyAndPlaysNoCue) {
    const struct {
        const char* tag;
        int events;
    } cases[] = {{"Jeep", 1}, {"jeep", 0}, {"Player", 0}, {"Untagged", 0}};
    // A working cue player is present, so the silence checked below comes from the trigger and not
    // from there being nothing to play with.
    cuePlayer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        CustomTrigger& trigger = zone<CustomTrigger>();
        trigger.TagToTrigger = "Jeep";
        walkThrough(c.tag, 2);
        // Two passes per case: "Jeep" must give 2 events and the other tags 0, which also shows
        // that this trigger stays armed.
        EXPECT_EQ(static_cast<int>(events->entries.size()), 2 * c.events);
        EXPECT_THAT(heard->played(), IsEmpty());
        world.destroy(trigger.object());
        frames(1);
        events->entries.clear();
    }
}

// --- Cutscene ---------------------------------------------------------------------------------------

class CutsceneTest : public MissionTest {
  protected:
    // The base fixture is complete by now, so its helpers can be used. All three events are wired
    // before activation, and one frame lets the cutscene start before a test calls it.
    CutsceneTest() {
        GameObject& object = place("Helicopter");
        cutscene = &add<HelicopterCutscene>(object);
        wire(cutscene->OnCall, "OnCall");
        wire(cutscene->OnCall_2, "OnCall_2");
        wire(cutscene->OnCall_3, "OnCall_3");
        object.setActive(true);
        frames(1);
    }
    // Goes through the engine by operation name, as a caller holding just a string would, rather
    // than calling the C++ method.
    bool call(const char* operation) { return engine.call(*cutscene, operation); }

    HelicopterCutscene* cutscene = nullptr;
};

TEST_F(CutsceneTest, EventsComeInOrderWithTheLaterTwoBehindAFullFade) {
    ASSERT_TRUE(call("CallFunc"));
    EXPECT_THAT(events->names(), ElementsAre("OnCall")) << "raised at once";
    ASSERT_TRUE(call("FadeInOut"));
    seconds(4.0);
    ASSERT_TRUE(call("StartMatch"));
    // 420 frames: OnCall_3 comes 302 frames after the call, which leaves 118 for the screen to
    // clear before the last checks.
    seconds(7.0);
    EXPECT_THAT(trace,
                ElementsAre("designer.OnCall", "fader.in", "fader.routine", "designer.OnCall_2", "fader.out",
                            "fader.in", "fader.routine", "designer.OnCall_3", "fader.out"));
    ASSERT_EQ(events->entries.size(), 3u);
    // These are the alphas recorded when OnCall_2 and OnCall_3 were raised, not the present one.
    // OnCall is left out, as it comes before any fade.
    EXPECT_FLOAT_EQ(events->entries[1].faderAlpha, 1.f);
    EXPECT_FLOAT_EQ(events->entries[2].faderAlpha, 1.f);
    EXPECT_FLOAT_EQ(fader->alpha(), 0.f);
    EXPECT_FALSE(fader->busy());
    EXPECT_EQ(errors(), 0u);
}

// Called between frames F and F+1 at 60 frames a second. A scaled wait ends on the first frame whose clock
// has reached it, and 180 steps of 1/60 s add up to a hair under 3 s: the delayed StartGame fires on F+181,
// the fade-in takes time from F+182 and ends on F+241 with the routine started, and its 1 s wait ends on
// F+302. About 5 s in all.
TEST_F(CutsceneTest, StartMatchEndsTheCutsceneFiveSecondsLater) {
    const std::int64_t called = engine.clock().frameCount();
    ASSERT_TRUE(call("StartMatch"));
    // 294 frames, 8 short of the expected 302; the further 30 below bring the count to 324, past
    // it.
    seconds(4.9);
    EXPECT_THAT(events->names(), IsEmpty());
    seconds(0.5);
    ASSERT_THAT(events->names(), ElementsAre("OnCall_3"));
    EXPECT_EQ(events->entries[0].frame - called, 302);
}

// A second call while the first is still waiting is neither merged with it nor dropped. 12 s is
// 720 frames, enough even for two runs of 302 frames end to end.
TEST_F(CutsceneTest, StartMatchTwiceEndsTheCutsceneTwice) {
    ASSERT_TRUE(call("StartMatch"));
    ASSERT_TRUE(call("StartMatch"));
    seconds(12.0);
    EXPECT_THAT(events->names(), ElementsAre("OnCall_3", "OnCall_3"));
}

TEST_F(CutsceneTest, ScaledWaitsStandAtTimeScaleZeroWhileTheFaderKeepsItsOwnTime) {
    engine.clock().setTimeScale(0.0);
    ASSERT_TRUE(call("StartMatch"));
    seconds(10.0);
    EXPECT_THAT(events->names(), IsEmpty());
    EXPECT_FALSE(fader->busy()) << "the delay before the fades stands";

    engine.clock().setTimeScale(1.0);
    // 210 frames: the delay uses up about 181, so some 29 of the fade-in's 60 have passed when the
    // clock is stopped again.
    seconds(3.5);  // StartGame has run; the fade-in is half way
    engine.clock().setTimeScale(0.0);
    seconds(10.0);
    EXPECT_FLOAT_EQ(fader->alpha(), 1.f) << "the fade-in runs on the fader's real time";
    EXPECT_THAT(events->names(), IsEmpty()) << "the covered wait stands";

    engine.clock().setTimeScale(1.0);
    // 66 frames, just over the 61 that the covered 1 s wait needs. None of it can have run down
    // during the stop, or OnCall_3 would have shown up in the check above.
    seconds(1.1);
    EXPECT_THAT(events->names(), ElementsAre("OnCall_3"));
}

// Names are resolved from strings at run time, so renaming an operation or field breaks its
// callers without a compile error. The spelling counts, down to the lower case of "startmission".
TEST_F(CutsceneTest, OperationsAreReachableByTheirNames) {
    for (const char* name :
         {"CallFunc", "FadeInOut", "StartMatch", "StartGame", "MoveCamera", "startmission"}) {
        EXPECT_NE(cutscene->typeInfo().operation(name), nullptr) << name;
    }
    for (const char* name : {"OnCall", "OnCall_2", "OnCall_3"}) {
        EXPECT_NE(cutscene->typeInfo().field(name), nullptr) << name;
    }
}

// --- Hostage ----------------------------------------------------------------------------------------

class HostageTest : public MissionTest {
  protected:
    HostageTest() {
        GameObject& floor = place("Floor", {0.f, -0.5f, 0.f});
        NavigationGeometry& geometry = add<NavigationGeometry>(floor);
        // Centred at y = -0.5 and 1 high, so its top lies at y = 0, where the figures stand; it
        // spans -15 to 15 in x and z, which holds every position used below.
        geometry.size = {30.f, 1.f, 30.f};
        geometry.walkable = true;
        floor.setActive(true);
        // Must follow the floor's activation, so that the navigation data is built with the floor
        // in the scene.
        engine.system<NavigationSystem>()->rebuild();

        // The player kit's player component marks the player; the tag alone does not.
        GameObject& decoy = place("Decoy", {8.f, 0.f, 0.f});
        decoy.setTag("Player");
        decoy.setActive(true);
        GameObject& p = place("Soldier", {-8.f, 0.f, 0.f});
        add<PlayerHealth>(p);
        p.setActive(true);
        player = &p;

        GameObject& h = place("Hostage", {-8.f, 0.f, 2.f});
        anim = &add<Animator>(h);
        // Starts out false, so a true value in a test shows that the hostage has written it.
        anim->parameters.push_back({"idle", AnimatorParameterType::Bool, 0.f});
        agent = &add<NavMeshAgent>(h);
        add<Hostage>(h);
        h.setActive(true);
        hostage = &h;
    }

    GameObject* player = nullptr;
    GameObject* hostage = nullptr;
    Animator* anim = nullptr;
    NavMeshAgent* agent = nullptr;
};

TEST_F(HostageTest, FollowsOnlyWhenThePlayerIsMoreThanFourUnitsAway) {
    const struct {
        float distance;
        // The limit is strict: at exactly 4 the hostage stands, at 4.01 it follows. The exact case
        // comes first, before the hostage has walked, so that its position carries no rounding
        // from a walk that could tip the comparison.
        bool idle;
    } cases[] = {{4.f, true}, {4.01f, false}, {2.f, true}, {9.f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        // Settle first: the player beside the hostage, which stands.
        player->transform().setPosition(hostage->transform().position() + Vector3{1.f, 0.f, 0.f});
        frames(3);
        ASSERT_TRUE(anim->getBool("idle"));
        // Taken anew for each case, since a following hostage has moved. The decoy is far more
        // than 4 units away, so a hostage that followed the tag would already have failed the idle
        // check above.
        const Vector3 at = hostage->transform().position();
        const Vector3 target = at + Vector3{c.distance, 0.f, 0.f};
        player->transform().setPosition(target);
        frames(1);
        EXPECT_EQ(anim->getBool("idle"), c.idle);
        // A standing hostage has its own position as destination, which cancels the previous walk;
        // a following one has the player's.
        const Vector3 goal = c.idle ? at : target;
        EXPECT_NEAR(agent->destination().x, goal.x, 0.05f);
        EXPECT_NEAR(agent->destination().z, goal.z, 0.05f);
    }
    EXPECT_EQ(errors(), 0u);
}

TEST_F(HostageTest, WalksUpToThePlayerAndStops) {
    // 12 units from the hostage's start, so it has to cover about 8 in the 8 s. The limit of 4.2
    // below allows a little slack around the stopping distance of 4.
    player->transform().setPosition({4.f, 0.f, 2.f});
    seconds(8.0);
    const float gap = Vector3::distance(hostage->transform().position(), player->transform().position());
    EXPECT_LE(gap, 4.2f);
    EXPECT_TRUE(anim->getBool("idle"));
}

// --- AutoDeactivate and Rotate ------------------------------------------------------------------------

TEST_F(MissionTest, AutoDeactivateSwitchesItsObjectOffTwoSecondsAfterEachEnable) {
    GameObject& hint = place("Hint");
    add<AutoDeactivate>(hint);
    // The second round passes only if enabling starts a fresh wait: the object must again be on
    // after 119 frames and off after 121, around the 120 that make 2 s.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        hint.setActive(true);
        frames(119);
        EXPECT_TRUE(hint.activeSelf());
        frames(2);
        EXPECT_FALSE(hint.activeSelf());
        frames(30);
    }
}

TEST_F(MissionTest, AutoDeactivateWaitsInScaledTime) {
    engine.clock().setTimeScale(0.0);
    GameObject& hint = place("Hint");
    add<AutoDeactivate>(hint);
    hint.setActive(true);
    // 300 frames, well over the 2 s wait, yet none of them count at scale zero; the wait then
    // needs its full length, for which the 126 frames below suffice.
    seconds(5.0);
    EXPECT_TRUE(hint.activeSelf());
    engine.clock().setTimeScale(1.0);
    seconds(2.1);
    EXPECT_FALSE(hint.activeSelf());
}

TEST_F(MissionTest, RotateTurnsAboutTheVerticalAtAHundredDegreesPerScaledSecond) {
    const struct {
        double timeScale;
        // Start yaw 30 plus 100 times the scale: 130 at full speed, 80 at half, 30 when stopped.
        float yawAfterOneSecond;
    } cases[] = {{1.0, 130.f}, {0.5, 80.f}, {0.0, 30.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeScale);
        engine.clock().setTimeScale(c.timeScale);
        GameObject& fan = place("Fan");
        // The 10 degree tilt tells the axes apart: a turn about the object's own leaning axis
        // would change x and z, while one about the world's vertical leaves them at 10 and 0.
        fan.transform().setEulerAngles({10.f, 30.f, 0.f});
        add<Rotate>(fan);
        fan.setActive(true);
        seconds(1.0);
        const Vector3 euler = fan.transform().eulerAngles();
        EXPECT_NEAR(euler.x, 10.f, 0.01f);
        EXPECT_NEAR(euler.y, c.yawAfterOneSecond, 0.01f);
        EXPECT_NEAR(euler.z, 0.f, 0.01f);
        world.destroy(fan.ref());
        frames(1);
    }
}

}  // namespace
}  // namespace salvo::testing
