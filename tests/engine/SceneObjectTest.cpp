/*
 * Checks the object model: handles that empty when their object dies, timed destruction, errors
 * inside hooks, copying, lookups, activity and parenting. Each test builds a small hierarchy in
 * world and acts on it; destruction and per-frame hooks show only after engine.step or engine.run.
 * Probe components write their hook calls to a shared journal, which is cleared before the action
 * being measured so that earlier calls don't count.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"

namespace salvo::testing {
namespace {

using ::testing::ElementsAre;

// Holds references for the copy tests: one into its own subtree, one outside, one to a component.
class Holder : public Behaviour {
  public:
    ObjectRef inside;
    ObjectRef outside;
    Ref<Probe> probe;
    List<ObjectRef> many;
    // The default differs from the 9 set in the copy test, so a clone that was merely
    // default-built would be caught.
    int count = 3;
    static void describe(TypeBuilder<Holder>& type) {
        type.field("inside", &Holder::inside)
            .field("outside", &Holder::outside)
            .field("probe", &Holder::probe)
            .field("many", &Holder::many)
            .field("count", &Holder::count);
    }
};

class SceneObjectTest : public EngineTest {
  protected:
    // gtest builds a new fixture for each test, so the type is registered again before every test
    // body.
    SceneObjectTest() { engine.types().add<Holder>("Holder"); }
};

TEST_F(SceneObjectTest, AHandleReadsEmptyOnceItsObjectIsDestroyed) {
    ObjectRef object = world.createObject("gone");
    Ref<Probe> probe = object->addComponent<Probe>();
    world.destroy(object);
    EXPECT_TRUE(object);  // destruction waits for the end of the frame
    engine.step();
    // The component's handle empties together with its object's, and using an empty handle throws
    // instead of reading a dead object.
    EXPECT_FALSE(object);
    EXPECT_FALSE(probe);
    EXPECT_THROW(object->name(), MissingReference);
    // A new object may reuse the slot; the old handle still reads empty.
    ObjectRef next = world.createObject("next");
    EXPECT_FALSE(object);
    EXPECT_TRUE(next);
}

TEST_F(SceneObjectTest, DelayedDestructionWaitsForScaledTime) {
    ObjectRef object = world.createObject("later");
    world.destroy(object, 0.5);
    // The delay counts scaled seconds: 29 frames fall short of 0.5, 100 frames at time scale 0 add
    // nothing, and two more at scale 1 reach it. That fits a step of 1/60 s, with 29/60 = 0.483
    // and 31/60 = 0.517.
    engine.run(29);
    EXPECT_TRUE(object);
    engine.clock().setTimeScale(0.0);
    engine.run(100);
    EXPECT_TRUE(object);
    engine.clock().setTimeScale(1.0);
    engine.run(2);
    EXPECT_FALSE(object);
}

TEST_F(SceneObjectTest, AMissingReferenceIsOneErrorLineAndTheNextHookStillRuns) {
    Probe& broken = probeOn("broken");
    Probe& after = probeOn("after");
    (void)after;
    broken.label = "broken";
    engine.step();
    journal.clear();
    // The call returns true although the method fails on its unset target: the exception is turned
    // into one log line and does not reach the caller.
    ASSERT_TRUE(engine.call(broken, "UseTarget"));
    ASSERT_EQ(errors(), 1u);
    EXPECT_TRUE(
        engine.log().contains(LogLevel::Error, "MissingReference in Probe.call UseTarget on 'broken'"));

    // Inside a per-frame hook: logged with the hook's name, and the next behaviour still updates.
    class Faulty : public Probe {
      public:
        // target is left unset, so every update of this type throws MissingReference.
        void update() override { (void)target->name(); }
        static void describe(TypeBuilder<Faulty>&) {}
    };
    engine.types().add<Faulty, Probe>("Faulty");
    ObjectRef faulty = world.createObject("faulty");
    faulty->addComponent<Faulty>();
    probeOn("last");
    engine.step();
    engine.step();
    // Two failed updates, one for each step, add to the one error from UseTarget. The two
    // last.update entries show that the throw did not end the frame for the other behaviours.
    EXPECT_EQ(errors(), 2u + 1u);
    EXPECT_TRUE(engine.log().contains(LogLevel::Error, "MissingReference in Faulty.update on 'faulty'"));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "last.update"), 2);
}

TEST_F(SceneObjectTest, AListIndexOutOfRangeIsAnErrorLineNotACrash) {
    List<int> values{1, 2};
    EXPECT_EQ(values[1], 2);
    EXPECT_THROW(values[2], IndexOutOfRange);
    // A negative index is refused too; it does not count back from the end.
    EXPECT_THROW(values[-1], IndexOutOfRange);
    ObjectRef object = world.createObject("parent");
    EXPECT_THROW(object->child(0), IndexOutOfRange);
}

TEST_F(SceneObjectTest, ACopyTakesTheSubtreeAndRemapsInnerReferencesOnly) {
    ObjectRef outside = world.createObject("outside");
    ObjectRef original = world.createObject("Enemy");
    ObjectRef gun = world.createObject("Gun", original);
    gun->transform().setLocalPosition({1.f, 2.f, 3.f});
    Ref<Probe> gunProbe = gun->addComponent<Probe>();
    Ref<Holder> holder = original->addComponent<Holder>();
    holder->inside = gun;
    holder->outside = outside;
    holder->probe = gunProbe;
    holder->many = {gun, outside};
    holder->count = 9;
    original->setTag("Enemy");
    original->setLayer(8);

    ObjectRef copy = world.instantiate(original, Vector3{10.f, 0.f, 0.f}, Quaternion::identity());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), "Enemy(Clone)");
    EXPECT_EQ(copy->tag(), "Enemy");
    EXPECT_EQ(copy->layer(), 8);
    ASSERT_EQ(copy->childCount(), 1);
    ObjectRef copiedGun = copy->child(0);
    EXPECT_EQ(copiedGun->name(), "Gun");
    // The gun keeps its local offset (1, 2, 3) under a copy placed at (10, 0, 0), which gives (11,
    // 2, 3).
    EXPECT_EQ(copiedGun->transform().position(), (Vector3{11.f, 2.f, 3.f}));

    Ref<Holder> copiedHolder = copy->getComponent<Holder>();
    ASSERT_TRUE(copiedHolder);
    // gun belongs to the copied subtree, so inside, probe and the first list entry now point at
    // the clone's own parts. outside lies beyond it, so that field and the second entry still name
    // the same object.
    EXPECT_EQ(copiedHolder->inside, copiedGun);
    EXPECT_EQ(copiedHolder->outside, outside);
    EXPECT_EQ(copiedHolder->probe, copiedGun->getComponent<Probe>());
    EXPECT_NE(copiedHolder->probe, gunProbe);
    EXPECT_THAT(copiedHolder->many, ElementsAre(copiedGun, outside));
    EXPECT_EQ(copiedHolder->count, 9);
    // The original is untouched.
    EXPECT_EQ(holder->inside, gun);
    EXPECT_EQ(original->name(), "Enemy");
}

TEST_F(SceneObjectTest, LookupsSeeActiveObjectsOnly) {
    ObjectRef a = world.createObject("A");
    ObjectRef b = world.createObject("B");
    a->setTag("Player");
    b->setTag("Player");
    b->addComponent<Probe>();
    EXPECT_EQ(world.find("B"), b);
    // With two matches, the single lookup is expected to give the object created and tagged first.
    EXPECT_EQ(world.findWithTag("Player"), a);
    EXPECT_EQ(world.findAllWithTag("Player").size(), 2u);
    EXPECT_TRUE(world.findObjectOfType<Probe>());
    b->setActive(false);
    EXPECT_FALSE(world.find("B"));
    EXPECT_EQ(world.findAllWithTag("Player").size(), 1u);
    EXPECT_FALSE(world.findObjectOfType<Probe>());
    EXPECT_THROW(a->setLayer(32), ScriptError);
}

TEST_F(SceneObjectTest, APathNameFindsAChildByItsParents) {
    ObjectRef first = world.createObject("Soldier");
    ObjectRef second = world.createObject("Soldier 2");
    // Both heads have the same name, so only the path can tell them apart.
    ObjectRef firstHead = world.createObject("Head");
    ObjectRef secondHead = world.createObject("Head");
    firstHead->setParent(first);
    secondHead->setParent(second);
    ObjectRef squad = world.createObject("Squad");
    second->setParent(squad);

    EXPECT_EQ(world.find("Soldier 2/Head"), secondHead);
    EXPECT_EQ(world.find("Squad/Soldier 2/Head"), secondHead);
    EXPECT_EQ(world.find("/Soldier/Head"), firstHead);
    EXPECT_FALSE(world.find("/Soldier 2/Head")) << "a leading slash asks for a root";
    EXPECT_FALSE(world.find("Squad/Head")) << "the parent must be the direct one";
    EXPECT_FALSE(world.find("Soldier/"));
    // Only the parent is switched off, yet its head is no longer found: the lookup goes by
    // activity in the whole hierarchy, not by the object's own flag.
    second->setActive(false);
    EXPECT_FALSE(world.find("Soldier 2/Head"));
}

TEST_F(SceneObjectTest, ComponentsAreFoundInChildrenAndParents) {
    ObjectRef root = world.createObject("root");
    ObjectRef mid = world.createObject("mid", root);
    ObjectRef leaf = world.createObject("leaf", mid);
    Ref<Probe> onLeaf = leaf->addComponent<Probe>();
    Ref<Probe> onRoot = root->addComponent<Probe>();
    EXPECT_EQ(mid->getComponentInChildren<Probe>(), onLeaf);
    // The upward search begins at the object itself, so leaf finds its own probe before root's,
    // while mid has none and goes on to root.
    EXPECT_EQ(leaf->getComponentInParent<Probe>(), onLeaf);
    EXPECT_EQ(mid->getComponentInParent<Probe>(), onRoot);
    EXPECT_EQ(root->getComponentsInChildren<Probe>().size(), 2u);
    // This takes leaf out of the default search and leaves root's own probe, so the count falls
    // from 2 to 1; passing true counts inactive objects as well. leaf keeps its own flag on
    // throughout.
    mid->setActive(false);
    EXPECT_EQ(root->getComponentsInChildren<Probe>().size(), 1u);
    EXPECT_EQ(root->getComponentsInChildren<Probe>(true).size(), 2u);
    EXPECT_FALSE(leaf->activeInHierarchy());
    EXPECT_TRUE(leaf->activeSelf());
}

TEST_F(SceneObjectTest, DeactivatingAParentDisablesTheSubtreeOnce) {
    ObjectRef root = world.createObject("root");
    probeOn("child", root);
    Probe& hidden = probeOn("hidden", root);
    // Already off by its own flag, hidden does not change state when root is switched off or on,
    // so it gets neither hook.
    hidden.gameObject().setActive(false);
    journal.clear();
    root->setActive(false);
    EXPECT_THAT(journal, ElementsAre("child.onDisable"));
    journal.clear();
    root->setActive(true);
    EXPECT_THAT(journal, ElementsAre("child.onEnable"));
}

TEST_F(SceneObjectTest, ParentingKeepsTheWorldPose) {
    ObjectRef parent = world.createObject("parent");
    parent->transform().setPosition({5.f, 0.f, 0.f});
    parent->transform().setLocalEulerAngles({0.f, 90.f, 0.f});
    parent->transform().setLocalScale({2.f, 2.f, 2.f});
    ObjectRef child = world.createObject("child");
    child->transform().setPosition({5.f, 0.f, 2.f});
    child->setParent(parent);
    EXPECT_TRUE(Vector3::approxEqual(child->transform().position(), {5.f, 0.f, 2.f}, 1e-5f));
    // +90 about Y turns forward (+Z) to +X: the child sits at local -X, one unit out (scale 2).
    EXPECT_TRUE(Vector3::approxEqual(child->transform().localPosition(), {-1.f, 0.f, 0.f}, 1e-5f));
    EXPECT_TRUE(Vector3::approxEqual(parent->transform().forward(), {1.f, 0.f, 0.f}, 1e-6f));
    EXPECT_TRUE(Vector3::approxEqual(parent->transform().right(), {0.f, 0.f, -1.f}, 1e-6f));
    // One unit along local +Z becomes two by the scale and points to +X by the turn, so the child
    // lands at 5 + 2 = 7.
    child->transform().setLocalPosition({0.f, 0.f, 1.f});
    EXPECT_TRUE(Vector3::approxEqual(child->transform().position(), {7.f, 0.f, 0.f}, 1e-5f));
    // Putting a parent under its own child would close a loop in the hierarchy, so it throws.
    EXPECT_THROW(parent->setParent(child), ScriptError);
}

}  // namespace
}  // namespace salvo::testing
