// Rays, line tests, sphere casts and overlap spheres against colliders placed in code, and what a bad
// argument from game code does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "PhysicsFixture.h"

namespace salvo::testing {
namespace {

// NaN makes every ordered comparison false, so a range check such as length < 0 would let it
// through. The bad-argument and collider-size tests pass it for that reason.
constexpr float Nan = std::numeric_limits<float>::quiet_NaN();
// Slack for ray distances, points and normals. Sphere casts with a real radius are compared with a
// wider 0.01.
constexpr float Tolerance = 1e-3f;

// GoogleTest builds a fresh fixture for each test, so no collider carries over from one test to
// the next. The tests add colliders, query at once and compare with distances worked out by hand.
// Boxes from box() can be queried without a step, but after changing the layer, trigger flag,
// position or size of a live collider the tests call engine.step() before they query again.
class PhysicsQueryTest : public PhysicsTest {
  protected:
    // Three unit boxes straight ahead of the origin, their near faces at z = 4.5, 9.5 and 14.5, and one
    // off to the side.
    void threeInARow(int layer = 0) {
        box("A", {0.f, 0.f, 5.f}, Vector3::one(), layer);
        box("B", {0.f, 0.f, 10.f}, Vector3::one(), layer);
        box("C", {0.f, 0.f, 15.f}, Vector3::one(), layer);
        // Spans x from 2.5 to 3.5 at the same depth as B, so a ray along the z axis must miss it.
        box("Aside", {3.f, 0.f, 10.f}, Vector3::one(), layer);
    }
};

TEST_F(PhysicsQueryTest, RayReportsEveryObjectAlongIt) {
    threeInARow();
    List<RaycastHit> hits = physics->raycastAll(Vector3::zero(), Vector3::forward(), 30.f);
    ASSERT_EQ(hits.size(), 3u);
    // Sorted by distance so that the checks below don't depend on the order in which raycastAll
    // returns its hits.
    std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.distance < b.distance; });
    EXPECT_EQ(names(hits), (std::vector<std::string>{"A", "B", "C"}));
    const float near[] = {4.5f, 9.5f, 14.5f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(hits[i].distance, near[i], Tolerance);
        EXPECT_TRUE(Vector3::approxEqual(hits[i].point, {0.f, 0.f, near[i]}, Tolerance));
        // The normal points out of the face, back towards the ray's origin.
        EXPECT_TRUE(Vector3::approxEqual(hits[i].normal, Vector3::back(), Tolerance));
        EXPECT_EQ(hits[i].collider, hits[i].object->getComponent<Collider>());
        // The boxes are colliders without a Rigidbody, so the hit carries none.
        EXPECT_FALSE(hits[i].rigidbody);
    }
    // A shorter ray stops before C; the closest hit is A; a direction need not be unit length.
    EXPECT_EQ(physics->raycastAll(Vector3::zero(), Vector3::forward(), 12.f).size(), 2u);
    // The direction is 7 long, yet the distance must still come out as 4.5 in world units and not
    // as 4.5 / 7, about 0.64.
    const std::optional<RaycastHit> closest = physics->raycast(Vector3::zero(), {0.f, 0.f, 7.f});
    ASSERT_TRUE(closest);
    EXPECT_EQ(closest->object->name(), "A");
    EXPECT_NEAR(closest->distance, 4.5f, Tolerance);
    // Starts beyond C, whose far face is at z = 15.5, so all the boxes lie behind the ray.
    EXPECT_TRUE(physics->raycastAll({0.f, 0.f, 20.f}, Vector3::forward(), 30.f).empty());
}

TEST_F(PhysicsQueryTest, LayerMaskSelectsWhatRaysHit) {
    threeInARow(8);
    // Every bit but the one all four boxes are on, so each query with this mask must come back
    // empty.
    const LayerMask allBut8 = AllLayers & ~layerBit(8);
    EXPECT_TRUE(physics->raycastAll(Vector3::zero(), Vector3::forward(), 30.f, allBut8).empty());
    EXPECT_FALSE(physics->raycast(Vector3::zero(), Vector3::forward(), 30.f, allBut8));
    EXPECT_TRUE(physics->overlapSphere({0.f, 0.f, 5.f}, 1.f, allBut8).empty());
    EXPECT_EQ(physics->raycastAll(Vector3::zero(), Vector3::forward(), 30.f, layerBit(8)).size(), 3u);
    // A layer the object changes to at run time counts once physics has stepped.
    world.find("B")->setLayer(3);
    engine.step();
    // A and C are still on layer 8, which leaves B alone under this mask.
    EXPECT_EQ(names(physics->raycastAll(Vector3::zero(), Vector3::forward(), 30.f, layerBit(3))),
              std::vector<std::string>{"B"});
}

TEST_F(PhysicsQueryTest, QueriesHitTriggersUnlessToldNot) {
    // The flag is set on a box that is already active, hence the step before the first query.
    box("Zone", {0.f, 0.f, 5.f}).setTrigger(true);
    engine.step();
    EXPECT_TRUE(physics->raycast(Vector3::zero(), Vector3::forward(), 30.f));
    EXPECT_EQ(physics->overlapSphere({0.f, 0.f, 5.f}, 0.5f).size(), 1u);
    // One switch covers both rays and overlaps, and it applies to the next query without a step.
    physics->setQueriesHitTriggers(false);
    EXPECT_FALSE(physics->raycast(Vector3::zero(), Vector3::forward(), 30.f));
    EXPECT_TRUE(physics->overlapSphere({0.f, 0.f, 5.f}, 0.5f).empty());
}

TEST_F(PhysicsQueryTest, HitsNameTheColliderOfABodyThatWasHit) {
    // One kinematic body made of two boxes, one either side of its origin.
    GameObject& object = place("Truck", {0.f, 0.f, 10.f});
    add<Rigidbody>(object).isKinematic = true;
    BoxCollider& front = add<BoxCollider>(object);
    // With the body at z = 10 this box covers z from 7.5 to 8.5, and the one behind it covers 11.5
    // to 12.5.
    front.setCenter({0.f, 0.f, -2.f});
    BoxCollider& back = add<BoxCollider>(object);
    back.setCenter({0.f, 0.f, 2.f});
    object.setActive(true);

    const std::optional<RaycastHit> hit = physics->raycast({0.f, 0.f, 20.f}, Vector3::back());
    ASSERT_TRUE(hit);
    // Coming from z = 20 the ray meets the far box first, at 12.5, which gives the distance 20 -
    // 12.5 = 7.5.
    EXPECT_EQ(hit->collider.get(), &back);
    EXPECT_EQ(hit->rigidbody, object.getComponent<Rigidbody>());
    EXPECT_NEAR(hit->distance, 7.5f, Tolerance);
    // Hits are counted per collider and not per body: one Rigidbody, two hits.
    EXPECT_EQ(physics->raycastAll({0.f, 0.f, 20.f}, Vector3::back(), 30.f).size(), 2u);
    // Reaches z = 7.6, just past the front box's face at 7.5 and well short of the back box at
    // 11.5.
    const List<Ref<Component>> near = physics->overlapSphere({0.f, 0.f, 7.f}, 0.6f);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0].getBase(), &front);
}

TEST_F(PhysicsQueryTest, SphereCastStopsWhereTheSphereMeetsTheBox) {
    box("Wall", {0.f, 0.f, 5.f}, {2.f, 2.f, 2.f});  // near face at z = 4, top at y = 1
    // A sphere of radius 0.5 touches the face when its centre is 0.5 short of it: 4 - 0.5.
    std::optional<RaycastHit> hit = physics->sphereCast(Vector3::zero(), 0.5f, Vector3::forward(), 20.f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Wall");
    EXPECT_NEAR(hit->distance, 3.5f, 0.01f);
    // The point is where the surfaces touch, on the wall's face at z = 4, and not the sphere's
    // centre, which stops at 3.5.
    EXPECT_TRUE(Vector3::approxEqual(hit->point, {0.f, 0.f, 4.f}, 0.01f));
    EXPECT_TRUE(Vector3::approxEqual(hit->normal, Vector3::back(), 0.01f));
    // Off centre by 0.3 the sphere still meets the face first; 1.6 up it passes over the top (1.1 > 1).
    hit = physics->sphereCast({0.f, 0.7f, 0.f}, 0.5f, Vector3::forward(), 20.f);
    ASSERT_TRUE(hit);
    // The centre's height of 0.7 is below the wall's top at 1, so the foremost point of the sphere
    // lands on the flat face and the distance is the same as for a centred cast.
    EXPECT_NEAR(hit->distance, 3.5f, 0.01f);
    EXPECT_FALSE(physics->sphereCast({0.f, 1.6f, 0.f}, 0.5f, Vector3::forward(), 20.f));
    // Not far enough to reach it.
    EXPECT_FALSE(physics->sphereCast(Vector3::zero(), 0.5f, Vector3::forward(), 3.4f));
    // What the sphere overlaps at its start is not in its way, nor what contains a ray's origin.
    EXPECT_FALSE(physics->sphereCast({0.f, 0.f, 4.f}, 0.5f, Vector3::forward(), 20.f));
    // The origin is the box's centre. The ray must not report the far face at z = 6 on its way out
    // either.
    EXPECT_FALSE(physics->raycast({0.f, 0.f, 5.f}, Vector3::forward(), 20.f));
    // Radius 0 is a ray.
    hit = physics->sphereCast(Vector3::zero(), 0.f, Vector3::forward(), 20.f);
    ASSERT_TRUE(hit);
    // The full 4 to the face, with no radius taken off.
    EXPECT_NEAR(hit->distance, 4.f, Tolerance);
}

TEST_F(PhysicsQueryTest, LinecastTestsTheSegmentOnly) {
    box("Wall", {0.f, 0.f, 5.f}, {2.f, 2.f, 2.f});
    const std::optional<RaycastHit> hit = physics->linecast(Vector3::zero(), {0.f, 0.f, 10.f});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4.f, Tolerance);
    // Ends 0.1 short of the face at z = 4.
    EXPECT_FALSE(physics->linecast(Vector3::zero(), {0.f, 0.f, 3.9f}));
    // Both ends are the same point, so there is no direction to cast along and the result is
    // empty.
    EXPECT_FALSE(physics->linecast({0.f, 0.f, 1.f}, {0.f, 0.f, 1.f}));
}

TEST_F(PhysicsQueryTest, OverlapSphereFindsCollidersWithinReach) {
    box("Near", {3.4f, 0.f, 0.f});  // closest face 2.9 from the centre
    box("Far", {3.6f, 0.f, 0.f});   // 3.1
    // On a layer of its own, so that the masked query below has exactly one collider to find.
    box("Above", {0.f, 3.4f, 0.f}, Vector3::one(), 5);
    GameObject& ball = place("Ball", {-2.f, 0.f, 0.f});
    add<SphereCollider>(ball).setRadius(0.5f);  // 1.5 away
    ball.setActive(true);

    std::vector<std::string> found;
    for (const Ref<Component>& collider : physics->overlapSphere(Vector3::zero(), 3.f)) {
        found.push_back(collider->gameObject().name());
    }
    // Sorted by name, as the order of the overlaps is not part of what is tested.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"Above", "Ball", "Near"}));
    EXPECT_EQ(physics->overlapSphere(Vector3::zero(), 3.f, layerBit(5)).size(), 1u);
    EXPECT_TRUE(physics->overlapSphere({20.f, 0.f, 0.f}, 3.f).empty());
}

TEST_F(PhysicsQueryTest, CollidersLeaveQueriesWhenDeactivatedDisabledOrDestroyed) {
    BoxCollider& wall = box("Wall", {0.f, 0.f, 5.f});
    // Casts anew on each call, so every check below sees the state physics has at that moment.
    const auto hitsWall = [&] {
        return static_cast<bool>(physics->raycast(Vector3::zero(), Vector3::forward()));
    };
    ASSERT_TRUE(hitsWall());
    // Activating and enabling must show in the very next query: no step is run between these
    // changes and their checks.
    wall.gameObject().setActive(false);
    EXPECT_FALSE(hitsWall());
    wall.gameObject().setActive(true);
    EXPECT_TRUE(hitsWall());
    wall.setEnabled(false);
    EXPECT_FALSE(hitsWall());
    wall.setEnabled(true);
    EXPECT_TRUE(hitsWall());
    // Moved by code: physics sees the new place after its next step.
    wall.transform().setPosition({0.f, 5.f, 5.f});
    engine.step();
    EXPECT_FALSE(hitsWall());
    EXPECT_TRUE(physics->raycast({0.f, 5.f, 0.f}, Vector3::forward()));
    // The same ray hit just above, so a miss after the step can only come from the destruction.
    world.destroy(wall.object());
    engine.step();
    EXPECT_FALSE(physics->raycast({0.f, 5.f, 0.f}, Vector3::forward()));
    EXPECT_EQ(errors(), 0u);
}

TEST_F(PhysicsQueryTest, BadArgumentsAreOneErrorLineAndAnEmptyResult) {
    box("Wall", {0.f, 0.f, 5.f});
    GameObject& crate = place("Crate", {10.f, 0.f, 0.f});
    Rigidbody& body = add<Rigidbody>(crate);
    // The body starts at rest and gravity is off, so the force and velocity cases can expect a
    // velocity of exactly zero.
    body.useGravity = false;
    crate.setActive(true);
    // Only x is infinite: one bad component is enough to make the whole vector bad.
    const Vector3 inf{std::numeric_limits<float>::infinity(), 0.f, 0.f};

    struct Case {
        const char* what;
        std::function<bool()> call;  // true when the result is empty
    };
    // Each call must log exactly one error in total, so whatever a case reads back has to use
    // valid arguments. The lambdas capture locals by reference and must run within this test.
    // Calls that return nothing check the state they could have changed instead.
    const std::vector<Case> cases = {
        {"ray from a NaN origin",
         [&] {
             return physics->raycastAll({Nan, 0.f, 0.f}, Vector3::forward()).empty();
         }},
        {"ray along no direction", [&] { return !physics->raycast(Vector3::zero(), Vector3::zero()); }},
        {"ray along a NaN direction",
         [&] {
             return !physics->raycast(Vector3::zero(), {0.f, Nan, 1.f});
         }},
        {"ray of negative length",
         [&] { return physics->raycastAll(Vector3::zero(), Vector3::forward(), -1.f).empty(); }},
        {"ray of NaN length", [&] { return !physics->raycast(Vector3::zero(), Vector3::forward(), Nan); }},
        {"line to infinity", [&] { return !physics->linecast(Vector3::zero(), inf); }},
        {"sphere of negative radius",
         [&] { return !physics->sphereCast(Vector3::zero(), -1.f, Vector3::forward()); }},
        {"sphere from infinity", [&] { return !physics->sphereCast(inf, 1.f, Vector3::forward()); }},
        {"overlap of NaN radius", [&] { return physics->overlapSphere(Vector3::zero(), Nan).empty(); }},
        {"overlap at infinity", [&] { return physics->overlapSphere(inf, 1.f).empty(); }},
        {"ignore with an empty collider",
         [&] {
             // The first collider is a real one, so the error can only be about the empty second.
             // There is no result to look at, and the case is judged by its error count alone.
             physics->ignoreCollision(world.find("Wall")->getComponent<Collider>(), {});
             return true;
         }},
        {"layer 32",
         [&] {
             physics->setLayerCollision(0, 32, false);
             // Reads back the pair 0 and 0 because 32 wrapped round at 32 would be layer 0: a
             // refused call must not switch off a valid pair.
             return physics->layerCollision(0, 0);
         }},
        {"NaN force",
         [&] {
             body.addForce({Nan, 0.f, 0.f}, ForceMode::Impulse);
             return body.velocity() == Vector3::zero();
         }},
        {"infinite velocity",
         [&] {
             body.setVelocity(inf);
             return body.velocity() == Vector3::zero();
         }},
        {"explosion of negative radius",
         [&] {
             body.addExplosionForce(10.f, Vector3::zero(), -1.f, 0.f, ForceMode::Impulse);
             return body.velocity() == Vector3::zero();
         }},
    };
    for (const Case& c : cases) {
        // Cleared before each call, so the count belongs to that case alone. The body is not
        // reset, so a velocity left behind by one case would fail the later ones too.
        engine.log().clear();
        EXPECT_TRUE(c.call()) << c.what;
        EXPECT_EQ(errors(), 1u) << c.what;
    }
    // Queries still work afterwards.
    EXPECT_TRUE(physics->raycast(Vector3::zero(), Vector3::forward()));
    // An infinite reach is as far as the world goes.
    EXPECT_TRUE(
        physics->raycast(Vector3::zero(), Vector3::forward(), std::numeric_limits<float>::infinity()));
}

TEST_F(PhysicsQueryTest, BadDesignerSizesLeaveTheColliderOutUntilFixed) {
    BoxCollider& wall = box("Wall", {0.f, 0.f, 5.f}, {-1.f, 1.f, 1.f});
    // The error comes when the box is set up and activated, before any step.
    EXPECT_EQ(errors(), 1u);
    EXPECT_FALSE(physics->raycast(Vector3::zero(), Vector3::forward()));
    engine.run(3);
    EXPECT_EQ(errors(), 1u);  // said once, not every frame
    wall.setSize(Vector3::one());
    engine.step();
    EXPECT_TRUE(physics->raycast(Vector3::zero(), Vector3::forward()));
    // The collider is in physics by now, so this covers a good size turning bad, where the first
    // part covers one that was bad from the start.
    wall.setSize({1.f, 1.f, Nan});
    engine.step();
    EXPECT_FALSE(physics->raycast(Vector3::zero(), Vector3::forward()));
    // The log is not cleared in this test: one error for the negative size and one for the NaN. A
    // good size in between lets the next bad one be reported again.
    EXPECT_EQ(errors(), 2u);
}

}  // namespace
}  // namespace salvo::testing
