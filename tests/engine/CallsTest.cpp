/*
 * Exercises the ways the engine runs a named operation on a Probe: after a delay, as a message
 * through the object tree, from a DesignerEvent, and directly by name or by member. Tests read the
 * outcome from two places, the journal, where a Probe's operations leave lines such as "p.Ping",
 * and errors(), which counts the calls that failed. The journal is often cleared after setup so
 * that exact matches see only the calls under test. Googletest builds a new fixture for each test,
 * so error counts don't carry over.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EngineFixture.h"
#include "engine/events/DesignerEvent.h"

namespace salvo::testing {
namespace {

using ::testing::ElementsAre;

class CallsTest : public EngineTest {};

TEST_F(CallsTest, ADelayedCallStandsWithScaledTimeAndFiresOnADeactivatedObject) {
    Probe& probe = probeOn("p");
    engine.step();
    journal.clear();
    // With equal steps, 0.09 must outlast five of them and run out in the sixth, which holds for a
    // step from 0.015 up to just under 0.018. The 50 steps at time scale zero use up none of the
    // delay.
    probe.invoke("Ping", 0.09);
    EXPECT_TRUE(probe.isInvoking("Ping"));
    engine.clock().setTimeScale(0.0);
    engine.run(50);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "p.Ping"), 0);
    engine.clock().setTimeScale(1.0);
    probe.gameObject().setActive(false);
    engine.run(5);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "p.Ping"), 0);
    engine.step();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "p.Ping"), 1);
    EXPECT_FALSE(probe.isInvoking("Ping"));
}

TEST_F(CallsTest, DestroyingTheBehaviourCancelsItsDelayedCalls) {
    Probe& probe = probeOn("p");
    probe.invoke<&Probe::Ping>(0.05);
    world.destroy(probe.object());
    engine.run(10);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "p.Ping"), 0);
    EXPECT_EQ(errors(), 0u);
}

TEST_F(CallsTest, CancelAndUnknownOperations) {
    Probe& probe = probeOn("p");
    probe.invoke("Ping", 0.01);
    probe.cancelInvoke("Ping");
    probe.invoke("Damage", 0.01);  // takes an argument: not for a delayed call
    probe.invoke("Nope", 0.01);
    engine.run(3);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "p.Ping"), 0);
    // One error each for Damage and Nope; cancelling Ping adds none.
    EXPECT_EQ(errors(), 2u);
}

// Calls due in one frame fire by due time, then in the order they were made, whatever order they were
// queued in; a cancelled one is skipped, a call made with a delay that is not a number never fires.
TEST_F(CallsTest, CallsDueInOneFrameFireByDueTimeThenOrderMade) {
    Probe& late = probeOn("late");
    Probe& c = probeOn("c");
    Probe& a = probeOn("a");
    Probe& b = probeOn("b");
    Probe& d = probeOn("d");
    Probe& never = probeOn("never");
    engine.step();
    journal.clear();
    late.invoke("Ping", 0.5);
    c.invoke("Ping", 0.010);
    a.invoke("Ping", 0.005);
    b.invoke("Ping", 0.010);
    d.invoke("Ping", 0.005);
    // A second pending Ping on the same object: it neither replaces nor moves the one due at
    // 0.005.
    a.invoke("Ping", 0.010);
    never.invoke("Ping", std::nan(""));
    d.cancelInvoke("Ping");
    // Reads the journal afresh at each call and keeps its order, dropping other lines that would
    // upset the exact match.
    const auto pings = [&] {
        std::vector<std::string> found;
        std::copy_if(journal.begin(), journal.end(), std::back_inserter(found),
                     [](const std::string& line) { return line.ends_with(".Ping"); });
        return found;
    };
    engine.run(2);
    // By due time: a at 0.005 (d, also 0.005, is cancelled), then the three at 0.010 in the order
    // made: c, b, a.
    EXPECT_THAT(pings(), ElementsAre("a.Ping", "c.Ping", "b.Ping", "a.Ping"));
    EXPECT_TRUE(late.isInvoking("Ping"));
    journal.clear();
    engine.run(60);
    EXPECT_THAT(pings(), ElementsAre("late.Ping"));
    EXPECT_TRUE(never.isInvoking("Ping"));
    // The NaN call stays queued; the fired and the cancelled ones have left the queue.
    EXPECT_EQ(engine.delayedCalls().size(), 1u);
}

TEST_F(CallsTest, MessagesGoUpwardsDownwardsAndToActiveObjectsOnly) {
    Probe& root = probeOn("root");
    Probe& mid = probeOn("mid", root.object());
    Probe& leaf = probeOn("leaf", mid.object());
    Probe& off = probeOn("off", mid.object());
    off.gameObject().setActive(false);
    mid.setEnabled(false);  // disabled behaviours still receive messages
    journal.clear();

    leaf.gameObject().sendMessageUpwards("Damage", Value(2.f));
    EXPECT_THAT(journal, ElementsAre("leaf.Damage", "mid.Damage", "root.Damage"));
    journal.clear();
    root.gameObject().broadcastMessage("Damage", Value(1));  // an int widens to the float it takes
    EXPECT_THAT(journal, ElementsAre("root.Damage", "mid.Damage", "leaf.Damage"));
    // Values add up in `received`: 2 from the upward message and 1 from the broadcast.
    EXPECT_FLOAT_EQ(leaf.received, 3.f);
    EXPECT_FLOAT_EQ(off.received, 0.f);
    journal.clear();
    mid.gameObject().sendMessage("Ping");
    EXPECT_THAT(journal, ElementsAre("mid.Ping"));
    EXPECT_EQ(errors(), 0u);
}

TEST_F(CallsTest, ARequiredReceiverThatIsMissingIsAnError) {
    ObjectRef bare = world.createObject("bare");
    bare->sendMessage("Damage", Value(1.f));
    EXPECT_EQ(errors(), 0u);
    bare->sendMessage("Damage", Value(1.f), SendOptions::RequireReceiver);
    ASSERT_EQ(errors(), 1u);
    EXPECT_TRUE(engine.log().contains(LogLevel::Error, "message Damage to 'bare' has no receiver"));
    Probe& probe = probeOn("p");
    // A receiver exists here, but text doesn't convert to the float Damage takes, so this is an
    // error too.
    probe.gameObject().sendMessage("Damage", Value("lots"), SendOptions::RequireReceiver);
    EXPECT_EQ(errors(), 2u);
    EXPECT_FLOAT_EQ(probe.received, 0.f);
}

TEST_F(CallsTest, AnEventMakesItsCallsInOrderAndGoesOnPastAMissingTarget) {
    Probe& a = probeOn("a");
    Probe& b = probeOn("b");
    const TypeInfo& probeType = *engine.types().find("Probe");
    ObjectRef gone = world.createObject("gone");
    DesignerEvent event;
    // b goes first though a was made first, so the journal shows the order of adding.
    event.add({b.object(), &probeType, probeType.operation("Damage"), Value(4.f)});
    event.add({gone, &probeType, probeType.operation("Ping"), Value()});
    event.add({a.object(), &probeType, probeType.operation("Ping"), Value()});
    world.destroy(gone);
    engine.step();
    journal.clear();
    event.raise(engine);
    EXPECT_THAT(journal, ElementsAre("b.Damage", "a.Ping"));
    EXPECT_FLOAT_EQ(b.received, 4.f);
    EXPECT_EQ(errors(), 1u);
}

TEST_F(CallsTest, CallByNameChecksTheArgument) {
    Probe& probe = probeOn("p");
    EXPECT_TRUE(engine.call(probe, "Damage", Value(1.5f)));
    EXPECT_FALSE(engine.call(probe, "Damage"));
    EXPECT_FALSE(engine.call(probe, "Ping", Value(true)));
    EXPECT_FALSE(engine.call(probe, "Fly"));
    // Still 1.5, so the Damage call without an argument never reached the method.
    EXPECT_FLOAT_EQ(probe.received, 1.5f);
    EXPECT_EQ(errors(), 3u);
}

TEST_F(CallsTest, AGuardedCallByMemberFailsWithTheLineOfACallByNameAndGoesOn) {
    Probe& probe = probeOn("p");
    probe.callGuarded<&Probe::Damage>(1.5f);
    EXPECT_FLOAT_EQ(probe.received, 1.5f);
    EXPECT_EQ(errors(), 0u);

    // True means the operation was found and called, not that it succeeded: the exception is
    // caught and logged as an error.
    ASSERT_TRUE(engine.call(probe, "UseTarget"));  // the target is empty: throws
    probe.callGuarded<&Probe::UseTarget>();
    const auto& lines = engine.log().lines();
    // Must stop the test on failure, since the next line indexes size() - 2, which would wrap
    // around on a shorter log.
    ASSERT_EQ(errors(), 2u);
    EXPECT_EQ(lines[lines.size() - 1].text, lines[lines.size() - 2].text);
    EXPECT_THAT(lines.back().text, ::testing::StartsWith("MissingReference in Probe.call UseTarget on 'p'"));

    journal.clear();
    probe.callGuarded<&Probe::note>("undescribed");  // a member, but no operation of the type
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(errors(), 3u);
}

}  // namespace
}  // namespace salvo::testing
