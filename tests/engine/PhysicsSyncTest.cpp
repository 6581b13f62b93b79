// What the physics step hands over to Bullet: colliders that move or change are seen after the next step,
// static scenery that does not costs nothing, and every kind of change is still honoured.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "PhysicsFixture.h"

namespace salvo::testing {
namespace {

constexpr float Nan = std::numeric_limits<float>::quiet_NaN();

class PhysicsSyncTest : public PhysicsTest {
  protected:
    // Along +Z from the origin, on every layer or only the given one: the distance to the first hit.
    std::optional<float> hitDistance(LayerMask mask = AllLayers) {
        const std::optional<RaycastHit> hit =
            physics->raycast(Vector3::zero(), Vector3::forward(), 50.f, mask);
        return hit ? std::optional<float>(hit->distance) : std::nullopt;
    }
};

TEST_F(PhysicsSyncTest, AColliderMovedByScriptIsSeenByTheRayAfterTheNextStep) {
    BoxCollider& wall = box("Wall", {0.f, 0.f, 5.f});
    engine.step();
    ASSERT_TRUE(hitDistance());
    EXPECT_NEAR(*hitDistance(), 4.5f, 1e-4f);

    wall.gameObject().transform().setPosition({0.f, 0.f, 8.f});
    // Queries see the colliders as of the last physics step.
    EXPECT_NEAR(*hitDistance(), 4.5f, 1e-4f);
    engine.step();
    EXPECT_NEAR(*hitDistance(), 7.5f, 1e-4f);

    // Moved out of the ray's way, then back, within one frame: only where it ends up counts.
    wall.gameObject().transform().setPosition({3.f, 0.f, 8.f});
    wall.gameObject().transform().setPosition({0.f, 0.f, 6.f});
    engine.step();
    EXPECT_NEAR(*hitDistance(), 5.5f, 1e-4f);
}

TEST_F(PhysicsSyncTest, CollidersBelowAMovedParentMoveWithIt) {
    GameObject& rig = place("Rig", {0.f, 0.f, 10.f});
    rig.transform().setLocalEulerAngles({0.f, 90.f, 0.f});
    rig.transform().setLocalScale({2.f, 2.f, 2.f});
    GameObject& arm = *world.createObject("Arm", rig.ref());
    GameObject& plate = *world.createObject("Plate", arm.ref());
    add<BoxCollider>(plate);
    rig.setActive(true);
    engine.step();
    // A 1 m box under a scale of 2: its near face 1 m before its centre.
    EXPECT_NEAR(*hitDistance(), 9.f, 1e-4f);

    rig.transform().setPosition({0.f, 0.f, 20.f});
    engine.step();
    EXPECT_NEAR(*hitDistance(), 19.f, 1e-4f);

    // The arm, turned by the rig's 90 degrees, moves the plate 3 m along the rig's X: the world's -Z.
    arm.transform().setLocalPosition({1.5f, 0.f, 0.f});
    engine.step();
    EXPECT_NEAR(*hitDistance(), 16.f, 1e-4f);

    // Reparented under a root at the origin's side, it leaves the ray.
    GameObject& aside = *world.createObject("Aside");
    aside.transform().setPosition({10.f, 0.f, 0.f});
    plate.setParent(aside.ref(), false);
    engine.step();
    EXPECT_FALSE(hitDistance());
}

TEST_F(PhysicsSyncTest, StaticCollidersHonourEnablingAndActivation) {
    BoxCollider& wall = box("Wall", {0.f, 0.f, 5.f});
    engine.step();
    struct Case {
        const char* name;
        std::function<void()> change;
        bool hitAtOnce;
    };
    GameObject& object = wall.gameObject();
    const std::vector<Case> cases = {
        {"disabled", [&] { wall.setEnabled(false); }, false},
        {"enabled", [&] { wall.setEnabled(true); }, true},
        {"deactivated", [&] { object.setActive(false); }, false},
        {"moved while inactive, then activated",
         [&] {
             object.transform().setPosition({0.f, 0.f, 7.f});
             object.setActive(true);
         },
         true},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(hitDistance().has_value(), c.hitAtOnce) << c.name;
        engine.step();
        EXPECT_EQ(hitDistance().has_value(), c.hitAtOnce) << c.name << ", after a step";
    }
    // It came back where its object is now.
    EXPECT_NEAR(*hitDistance(), 6.5f, 1e-4f);
}

TEST_F(PhysicsSyncTest, ALayerChangeIsSeenAfterTheNextStep) {
    BoxCollider& wall = box("Wall", {0.f, 0.f, 5.f});
    engine.step();
    EXPECT_FALSE(hitDistance(layerBit(8)));
    wall.gameObject().setLayer(8);
    engine.step();
    EXPECT_TRUE(hitDistance(layerBit(8)));
    EXPECT_FALSE(hitDistance(layerBit(0)));
}

TEST_F(PhysicsSyncTest, ShapeFieldChangesAreSeenAfterTheNextStep) {
    struct Case {
        const char* name;
        std::function<Collider&()> make;  // a collider 5 m ahead: hit at 4.5 m
        std::function<void(Collider&)> change;
        std::optional<float> after;
    };
    const auto boxAhead = [this]() -> Collider& { return box("Box", {0.f, 0.f, 5.f}); };
    const auto sphereAhead = [this]() -> Collider& {
        GameObject& object = place("Ball", {0.f, 0.f, 5.f});
        SphereCollider& sphere = add<SphereCollider>(object);
        object.setActive(true);
        return sphere;
    };
    const auto capsuleAcross = [this]() -> Collider& {
        GameObject& object = place("Capsule", {1.5f, 0.f, 5.f});
        CapsuleCollider& capsule = add<CapsuleCollider>(object);
        capsule.setDirection(0);  // lying along X, its end 0.5 m short of the ray
        capsule.setHeight(2.f);
        object.setActive(true);
        return capsule;
    };
    const std::vector<Case> cases = {
        {"box size", boxAhead,
         [](Collider& c) {
             static_cast<BoxCollider&>(c).setSize({3.f, 3.f, 3.f});
         },
         3.5f},
        {"box size not finite", boxAhead,
         [](Collider& c) {
             static_cast<BoxCollider&>(c).setSize({1.f, Nan, 1.f});
         },
         std::nullopt},
        {"center", boxAhead,
         [](Collider& c) {
             c.setCenter({0.f, 0.f, 2.f});
         },
         6.5f},
        {"center off the ray", boxAhead,
         [](Collider& c) {
             c.setCenter({0.f, 3.f, 0.f});
         },
         std::nullopt},
        {"sphere radius", sphereAhead, [](Collider& c) { static_cast<SphereCollider&>(c).setRadius(2.f); },
         3.f},
        {"capsule height", capsuleAcross,
         [](Collider& c) { static_cast<CapsuleCollider&>(c).setHeight(4.f); }, 4.5f},
        {"capsule direction", capsuleAcross,
         [](Collider& c) { static_cast<CapsuleCollider&>(c).setDirection(2); }, std::nullopt},
    };
    for (const Case& c : cases) {
        Collider& collider = c.make();
        engine.step();
        const std::optional<float> before = hitDistance();
        c.change(collider);
        EXPECT_EQ(hitDistance(), before) << c.name << ": before the step";
        engine.step();
        const std::optional<float> after = hitDistance();
        ASSERT_EQ(after.has_value(), c.after.has_value()) << c.name;
        if (after) {
            EXPECT_NEAR(*after, *c.after, 1e-4f) << c.name;
        }
        world.destroy(collider.gameObject().ref());
        engine.step();
    }
}

TEST_F(PhysicsSyncTest, ATriggerFlagChangeIsSeenByQueriesThatSkipTriggers) {
    BoxCollider& wall = box("Wall", {0.f, 0.f, 5.f});
    physics->setQueriesHitTriggers(false);
    engine.step();
    EXPECT_TRUE(hitDistance());
    wall.setTrigger(true);
    engine.step();
    EXPECT_FALSE(hitDistance());
    wall.setTrigger(false);
    engine.step();
    EXPECT_TRUE(hitDistance());
}

TEST_F(PhysicsSyncTest, BodySettingsAndMovesByCodeAreStillHonoured) {
    GameObject& crate = place("Crate", {0.f, 10.f, 5.f});
    add<BoxCollider>(crate);
    Rigidbody& body = add<Rigidbody>(crate);
    crate.setActive(true);
    engine.run(10);
    const float falling = crate.transform().position().y;
    EXPECT_LT(falling, 10.f);

    // Kinematic: gravity no longer moves it.
    body.isKinematic = true;
    engine.step();
    const float held = crate.transform().position().y;
    engine.run(10);
    EXPECT_EQ(crate.transform().position().y, held);

    // Dynamic again and put down on the ray by code: the ray meets it there after the next step.
    body.isKinematic = false;
    body.useGravity = false;
    body.setVelocity(Vector3::zero());
    engine.step();
    crate.transform().setPosition({0.f, 0.f, 8.f});
    engine.step();
    ASSERT_TRUE(hitDistance());
    EXPECT_NEAR(*hitDistance(), 7.5f, 1e-3f);
}

// A destroy hook that switches a collider of its own doomed object back on leaves nothing behind.
class Reviver : public Behaviour {
  public:
    void onDestroy() override { gameObject().getComponent<BoxCollider>()->setEnabled(true); }
    static void describe(TypeBuilder<Reviver>&) {}
};

TEST_F(PhysicsSyncTest, AColliderRevivedWhileItsObjectIsDestroyedLeavesWithIt) {
    engine.types().add<Reviver>("Reviver");
    GameObject& ghost = place("Ghost", {0.f, 0.f, 5.f});
    BoxCollider& collider = add<BoxCollider>(ghost);
    add<Reviver>(ghost);
    ghost.setActive(true);
    engine.step();
    ASSERT_TRUE(hitDistance());
    collider.setEnabled(false);
    world.destroy(ghost.ref());
    engine.step();  // the object goes at the end of this frame
    engine.step();  // and its revived collider at the next physics step
    EXPECT_FALSE(hitDistance());
    // The freed slot's next tenant joins physics afresh.
    box("Wall", {0.f, 0.f, 9.f});
    engine.step();
    EXPECT_NEAR(*hitDistance(), 8.5f, 1e-4f);
}

}  // namespace
}  // namespace salvo::testing
