/*
 * Checks that world position, rotation and scale stay exact after edits anywhere in a parent
 * chain. The fixture builds a small tree of five objects. Each test edits it, then compares what
 * Transform returns with walkedWorld, which recomputes the same values from local poses and keeps
 * nothing between calls. Most comparisons are bit for bit, so a stale kept value shows up even
 * when it is nearly right. Approximate comparison is used where a world value was turned into a
 * local one and back, since that rounds. Reads matter as much as writes here, because a read
 * decides which values are fresh when the next change comes.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/content/SceneLoader.h"
#include "engine/math/TransformMath.h"

namespace salvo::testing {
namespace {

// The world values by a walk up the parent chain from the local values, as nothing is kept: what every
// read must give, bit for bit.
TransformValues walkedWorld(const GameObject& object) {
    // Recursion ends at an object without a parent, whose local values are its world values. Below
    // that, the parent's result is combined with the local pose. The order of operations is part
    // of the check: an equivalent formula that rounds differently would fail the bit comparison.
    const Transform& t = object.transform();
    const TransformValues local{t.localPosition(), t.localRotation(), t.localScale()};
    const ObjectRef parent = object.parent();
    if (!parent) {
        return local;
    }
    const TransformValues above = walkedWorld(*parent);
    // The scale is a plain product per axis and ignores rotation, so it is the lossy scale: {2, 2,
    // 2} above {1, 0.5, 1.5} gives {2, 1, 3}.
    return {pointToWorld(above, local.position), above.rotation * local.rotation,
            Vector3::scale(above.scale, local.scale)};
}

// Comparing bits is stricter than ==: 0 and -0 differ here, while a NaN equals a NaN with the same
// bits.
bool sameBits(Vector3 a, Vector3 b) {
    return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
           std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) &&
           std::bit_cast<std::uint32_t>(a.z) == std::bit_cast<std::uint32_t>(b.z);
}

// A quaternion and its negation describe the same turn but fail this check, so the sign has to
// match too.
bool sameBits(Quaternion a, Quaternion b) {
    return sameBits(Vector3{a.x, a.y, a.z}, Vector3{b.x, b.y, b.z}) &&
           std::bit_cast<std::uint32_t>(a.w) == std::bit_cast<std::uint32_t>(b.w);
}

class TransformTest : public EngineTest {
  protected:
    // root > arm > hand > gun, and root > leg: turned, offset and scaled at every level.
    TransformTest() {
        root = make("root", {});
        arm = make("arm", root);
        hand = make("hand", arm);
        gun = make("gun", hand);
        leg = make("leg", root);
        root->transform().setLocalScale({2.f, 2.f, 2.f});
        // An uneven scale above turned children makes the order of scaling and turning matter.
        // With even scales alone, a mix-up of the two would go unnoticed.
        arm->transform().setLocalScale({1.f, 0.5f, 1.5f});
    }

    // Gives each object a pose that depends on its place among its siblings, so that siblings do
    // not share one.
    ObjectRef make(const std::string& name, const ObjectRef& parent) {
        ObjectRef object = world.createObject(name, parent);
        // The new object is already among its parent's children when they are counted. A root gets
        // n = 0, a first child 1 + 1 = 2 and a second child 3, so the arm sits at {3, 0.5, -0.5}
        // and the leg at {4, 0.5, -0.75}.
        const auto n = static_cast<float>(parent ? 1 + object->parent()->childCount() : 0);
        object->transform().setLocalPosition({1.f + n, 0.5f, -0.25f * n});
        object->transform().setLocalEulerAngles({10.f * n, 35.f, 5.f});
        return object;
    }

    std::vector<ObjectRef> all() const { return {root, arm, hand, gun, leg}; }

    // Every object's world values equal the walk, bit for bit; reads every one of them.
    void expectEveryPoseWalked(const std::string& when) const {
        // The list runs from the root down, so a parent has been read before its child. Reading a
        // leaf above stale parents needs a check of its own.
        for (const ObjectRef& object : all()) {
            const TransformValues walked = walkedWorld(*object);
            const Transform& t = object->transform();
            EXPECT_TRUE(sameBits(t.position(), walked.position)) << object->name() << " " << when;
            EXPECT_TRUE(sameBits(t.rotation(), walked.rotation)) << object->name() << " " << when;
            EXPECT_TRUE(sameBits(t.lossyScale(), walked.scale)) << object->name() << " " << when;
        }
    }

    ObjectRef root, arm, hand, gun, leg;
};

// The cases run on one tree without a reset, so each change acts on the poses left by the ones
// before it.
TEST_F(TransformTest, AChangeAboveMovesEveryDescendantAtOnce) {
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"root moved",
         [this] {
             root->transform().setLocalPosition({3.f, 1.f, 4.f});
         }},
        {"root turned",
         [this] {
             root->transform().rotate({0.f, 30.f, 0.f});
         }},
        {"root turned in world space",
         [this] {
             root->transform().rotate({1.f, 0.f, 0.f}, 20.f, Space::World);
         }},
        {"root scaled",
         [this] {
             root->transform().setLocalScale({1.f, 3.f, 0.5f});
         }},
        {"arm placed in the world",
         [this] {
             arm->transform().setPosition({-2.f, 5.f, 1.f});
         }},
        {"arm turned in the world",
         [this] {
             arm->transform().setEulerAngles({0.f, 90.f, 45.f});
         }},
        {"hand translated",
         [this] {
             hand->transform().translate({0.f, 0.f, 2.f});
         }},
        {"hand looks at a point",
         [this] {
             hand->transform().lookAt({10.f, 0.f, 10.f});
         }},
    };
    for (const Case& c : cases) {
        // Reading every pose first leaves nothing stale, so the change itself has to reach each
        // descendant. Without these reads, a missing stale mark could stay hidden.
        expectEveryPoseWalked(std::string("before ") + c.name);
        const Vector3 gunBefore = gun->transform().position();
        c.change();
        expectEveryPoseWalked(c.name);
        // The walk and the read would also agree if the change had done nothing, so this shows
        // that the gun really moved.
        EXPECT_FALSE(Vector3::approxEqual(gun->transform().position(), gunBefore, 1e-4f)) << c.name;
    }
}

TEST_F(TransformTest, ReadsInAnyOrderBetweenChangesStayExact) {
    expectEveryPoseWalked("at first");
    // Stale marks stop where the subtree is stale already: parts read, parts not, changed again.
    root->transform().setLocalPosition({0.f, 1.f, 0.f});
    (void)arm->transform().position();  // the chain down to the arm is fresh, hand and gun are not
    // The hand and the gun have not been read since the root moved. The arm turns stale above
    // them, and they must still be worked out anew later.
    arm->transform().setLocalPosition({0.f, 0.f, 2.f});
    root->transform().setLocalPosition({0.f, 2.f, 0.f});
    hand->transform().setLocalScale({2.f, 2.f, 2.f});
    // The leaf first: its read works out the stale chain above it.
    EXPECT_TRUE(sameBits(gun->transform().position(), walkedWorld(*gun).position));
    expectEveryPoseWalked("after changes above and below partial reads");
    // The check before this read everything, so the gun alone is stale when the root turns. The
    // mark from the root has to pass through the fresh arm and hand, and reach the leg as well.
    gun->transform().setLocalPosition({1.f, 1.f, 1.f});
    root->transform().setLocalEulerAngles({0.f, 180.f, 0.f});
    expectEveryPoseWalked("after a change below then above");
}

TEST_F(TransformTest, ReparentingMovesTheSubtreeUnderTheNewParent) {
    ObjectRef other = make("other", {});
    other->transform().setLocalScale({0.5f, 0.5f, 0.5f});
    expectEveryPoseWalked("before");
    const Vector3 handWorld = hand->transform().position();

    // Keeping the local pose: the hand and the gun now follow the other parent.
    hand->setParent(other, false);
    expectEveryPoseWalked("reparented without keeping the pose");
    EXPECT_TRUE(sameBits(gun->transform().position(), walkedWorld(*gun).position));
    // The same local pose under a parent with another pose and scale has to give another place in
    // the world.
    EXPECT_FALSE(Vector3::approxEqual(hand->transform().position(), handWorld, 1e-3f));

    // Keeping the world pose, back under the arm.
    const Vector3 there = hand->transform().position();
    // By default setParent keeps the world pose, which means solving for a new local pose under
    // the arm. That rounds, hence the tolerance in the next check.
    hand->setParent(arm);
    EXPECT_TRUE(Vector3::approxEqual(hand->transform().position(), there, 1e-4f));
    expectEveryPoseWalked("reparented keeping the pose");

    // To the root of the world, then the old parent moves: the hand no longer follows it.
    hand->setParent({}, false);
    // This read makes the hand's value fresh before the arm moves, so a link left over from the
    // old parent would show as a changed position.
    const Vector3 alone = hand->transform().position();
    arm->transform().setLocalPosition({9.f, 9.f, 9.f});
    EXPECT_TRUE(sameBits(hand->transform().position(), alone));
    expectEveryPoseWalked("made a root");
}

TEST_F(TransformTest, SetPositionUnderARotatedScaledParentLandsThere) {
    const Vector3 target{4.f, -1.f, 7.f};
    // The target is a world position, so it has to be taken back through the turn and uneven scale
    // of the arm and the root to find the local one.
    hand->transform().setPosition(target);
    EXPECT_TRUE(Vector3::approxEqual(hand->transform().position(), target, 1e-4f));
    const Quaternion facing = Quaternion::fromEuler({0.f, 120.f, 0.f});
    hand->transform().setRotation(facing);
    EXPECT_TRUE(Vector3::approxEqual(hand->transform().forward(), forwardOf(facing), 1e-5f));
    expectEveryPoseWalked("after setPosition and setRotation");
    // The point and direction conversions use the same values.
    const Vector3 local{0.f, 1.f, 2.f};
    // Going from local to world uses the same formula as the walk, so it must match exactly. The
    // way back divides out scale and turn, and only comes close.
    EXPECT_TRUE(sameBits(gun->transform().transformPoint(local), pointToWorld(walkedWorld(*gun), local)));
    EXPECT_TRUE(Vector3::approxEqual(
        gun->transform().inverseTransformPoint(gun->transform().transformPoint(local)), local, 1e-4f));
}

TEST_F(TransformTest, CopiesArePosedUnderTheirOwnParent) {
    const Quaternion turn = Quaternion::fromEuler({0.f, 45.f, 0.f});
    // The position and rotation passed to instantiate are world values, with or without a parent:
    // both copies must land on {1, 2, 3}, even though the leg is itself turned and scaled by the
    // root.
    ObjectRef loose = world.instantiate(arm, {1.f, 2.f, 3.f}, turn);
    ObjectRef held = world.instantiate(arm, {1.f, 2.f, 3.f}, turn, leg);
    for (const ObjectRef& copy : {loose, held}) {
        EXPECT_TRUE(Vector3::approxEqual(copy->transform().position(), {1.f, 2.f, 3.f}, 1e-4f));
        // The arm's child is the hand and the hand's child is the gun, so two steps down reach the
        // copied gun.
        const ObjectRef copiedGun = copy->child(0)->child(0);
        EXPECT_TRUE(sameBits(copiedGun->transform().position(), walkedWorld(*copiedGun).position));
    }
    // The copy under the leg follows it; the original does not.
    const Vector3 original = gun->transform().position();
    // The copied gun was read before this move, so its kept value has to be dropped along with the
    // leg's.
    leg->transform().setLocalPosition({0.f, -5.f, 0.f});
    const ObjectRef heldGun = held->child(0)->child(0);
    EXPECT_TRUE(sameBits(heldGun->transform().position(), walkedWorld(*heldGun).position));
    EXPECT_TRUE(sameBits(gun->transform().position(), original));

    // A copy asked under a parent that was destroyed is a root.
    const ObjectRef gone = leg;
    // The reference outlives the object, and a step runs before it is used as a parent.
    world.destroy(gone);
    engine.step();
    ObjectRef orphan = world.instantiate(hand, {5.f, 0.f, 0.f}, Quaternion::identity(), gone);
    EXPECT_FALSE(orphan->parent());
    // With no parent above it, the copy's world position is its local one and no arithmetic is
    // involved, so an exact match is fair.
    EXPECT_TRUE(sameBits(orphan->transform().position(), Vector3{5.f, 0.f, 0.f}));
}

TEST_F(TransformTest, ObjectsPlacedFromASceneFileFollowTheirParents) {
    // The process id in the name keeps test processes that run at the same time from sharing a
    // file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("salvo-transform-" + std::to_string(::getpid()) + ".json");
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before the loader opens it.
    std::ofstream(file) << R"({"objects": [
        {"name": "Tower", "position": [10, 0, 0], "rotation": [0, 90, 0], "scale": [2, 2, 2],
         "children": [{"name": "Floor", "position": [0, 3, 1], "rotation": [0, 0, 30],
                       "children": [{"name": "Gun", "position": [1, 0, 0], "scale": [1, 0.5, 1]}]}]}]})";
    const SceneLoadResult loaded = SceneLoader(engine.settings().contentDir, engine.types()).loadFile(file);
    // Removed before the first assertion, because a failed ASSERT leaves the test at once and
    // would leave the file behind.
    std::filesystem::remove(file);
    ASSERT_TRUE(loaded.prototype) << (loaded.errors.empty() ? "" : loaded.errors.front().message);
    const std::vector<ObjectRef> placed = world.instantiate(*loaded.prototype);
    ASSERT_EQ(placed.size(), 1u);
    const ObjectRef tower = placed.front();
    const ObjectRef placedGun = world.find("Tower/Floor/Gun");
    ASSERT_TRUE(placedGun);
    EXPECT_TRUE(sameBits(placedGun->transform().position(), walkedWorld(*placedGun).position));
    // The tower's 2 on each axis times the gun's {1, 0.5, 1}; the floor gives no scale and adds
    // none. Once the tower is set to 1, the gun's own scale remains.
    EXPECT_TRUE(sameBits(placedGun->transform().lossyScale(), Vector3{2.f, 1.f, 2.f}));
    tower->transform().setLocalScale({1.f, 1.f, 1.f});
    EXPECT_TRUE(sameBits(placedGun->transform().position(), walkedWorld(*placedGun).position));
    EXPECT_TRUE(sameBits(placedGun->transform().lossyScale(), Vector3{1.f, 0.5f, 1.f}));
}

}  // namespace
}  // namespace salvo::testing
