/*
 * Checks that a snapshot of a running engine describes its state completely enough to compare two
 * runs. build fills an engine with a fixed small world that has a routine and a delayed call
 * pending. One test reads the snapshot's entries by name. The other steps two engines built alike
 * side by side, compares their hashes each frame, then changes one of them and looks for the
 * difference in the flattened form.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/state/WorldSnapshot.h"
#include "tests/engine/EngineFixture.h"

namespace salvo::testing {
namespace {

using ::testing::ElementsAre;

// Waits half a second, then five frames, then ends; draws a random number at each step.
class Walker : public Behaviour {
  public:
    // Walk never reads this, so a test can change it without altering how the routine runs.
    float speed = 2.f;
    Routine Walk() {
        co_await WaitSeconds{0.5};
        for (int i = 0; i < 5; ++i) {
            engine().random().range(0, 10);
            co_await NextFrame{};
        }
    }
    // Does nothing when called; it is there to be scheduled and to appear by name among the
    // delayed calls.
    void Arrive() {}
    static void describe(TypeBuilder<Walker>& type) {
        type.field("speed", &Walker::speed)
            .operation<&Walker::Walk>("Walk")
            .operation<&Walker::Arrive>("Arrive");
    }
};

// Two guards of one name under a post, one pointing at the other, and a walker with a routine and a delayed
// call pending.
class WorldSnapshotTest : public ::testing::Test {
  protected:
    // Takes the engine as an argument so that two engines can be filled by the same steps in the
    // same order, which the hash comparison depends on.
    static void build(Engine& engine) {
        engine.types().add<Probe>("Probe");
        engine.types().add<Walker>("Walker");
        World& world = engine.world();
        ObjectRef post = world.createObject("Post");
        ObjectRef first = world.createObject("Guard", post);
        ObjectRef second = world.createObject("Guard", post);
        second->transform().setLocalPosition({1.f, 0.f, 2.f});
        first->addComponent<Probe>()->target = second;
        Ref<Walker> walker = world.createObject("Walker")->addComponent<Walker>();
        walker->startRoutine<&Walker::Walk>();
        walker->invoke<&Walker::Arrive>(3.0);
    }
};

TEST_F(WorldSnapshotTest, NamesEveryObjectFieldRoutineAndCallAsADesignerReadsThem) {
    Engine engine(testSettings());
    build(engine);
    engine.step();
    const Json snapshot = worldSnapshot(engine);

    std::vector<std::string> paths;
    for (const Json& object : snapshot["objects"]) {
        paths.push_back(object["path"]);
    }
    // Parents come before their children, and siblings in the order they were created. The second
    // sibling of the same name gets #2, so that paths stay distinct.
    EXPECT_THAT(paths, ElementsAre("Post", "Post/Guard", "Post/Guard#2", "Walker"));
    const Json& second = snapshot["objects"][2];
    EXPECT_EQ(second["localPosition"], Json::array({1.0, 0.0, 2.0}));
    const Json& probe = snapshot["objects"][1]["components"][0];
    EXPECT_EQ(probe["type"], "Probe");
    EXPECT_EQ(probe["enabled"], true);
    EXPECT_EQ(probe["fields"]["target"], "Post/Guard") << "a reference is the path of what it reaches";

    // The size is asserted first, because indexing an empty list on the next lines would make no
    // sense.
    ASSERT_EQ(snapshot["routines"].size(), 1u);
    EXPECT_EQ(snapshot["routines"][0]["object"], "Walker");
    EXPECT_EQ(snapshot["routines"][0]["routine"], "Walk");
    EXPECT_EQ(snapshot["routines"][0]["waits"], "seconds");
    ASSERT_EQ(snapshot["delayedCalls"].size(), 1u);
    EXPECT_EQ(snapshot["delayedCalls"][0]["operation"], "Arrive");
    // The call was scheduled before the first step with a delay of 3, so it is due at time 3. One
    // step has run, which gives frame 1.
    EXPECT_DOUBLE_EQ(snapshot["delayedCalls"][0]["due"].get<double>(), 3.0);
    EXPECT_EQ(snapshot["frame"], 1);
}

// The same run gives the same hash frame after frame; one changed value, or one more random number drawn,
// gives another, and the flat form says where.
TEST_F(WorldSnapshotTest, TheHashFollowsTheStateAndTheFlatFormNamesWhatDiffers) {
    Engine a(testSettings());
    Engine b(testSettings());
    build(a);
    build(b);
    for (int frame = 0; frame < 40; ++frame) {
        a.step();
        b.step();
        // Compared after each step and not only at the end, so the message names the first frame
        // at which the runs part.
        ASSERT_EQ(stateHash(flatten(worldSnapshot(a))), stateHash(flatten(worldSnapshot(b)))) << frame;
    }
    b.world().find("Walker")->getComponent<Walker>()->speed = 3.f;
    const FlatState left = flatten(worldSnapshot(a));
    const FlatState right = flatten(worldSnapshot(b));
    EXPECT_NE(stateHash(left), stateHash(right));
    std::vector<std::string> differing;
    // Entries are matched by position. That works because both worlds hold the same objects and
    // only a value differs, so both lists have the same length and order.
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (left[i] != right[i]) {
            differing.push_back(left[i].first);
        }
    }
    // The key is made of the object's path, the component with its index, and the field.
    EXPECT_THAT(differing, ElementsAre("Walker|Walker#0|speed"));

    // The number drawn is thrown away; the draw alone moves the generator's state, and the
    // snapshot has to show that.
    b.random().range(0, 10);
    EXPECT_NE(worldSnapshot(a)["random"], worldSnapshot(b)["random"]);
}

}  // namespace
}  // namespace salvo::testing
