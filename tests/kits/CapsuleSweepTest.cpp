// The walker's capsule sweep against a wall it already stands almost touching: however near it starts
// (closer than the skin it keeps, as a push from something else leaves it) and at whatever angle it
// moves, it never ends inside or beyond the wall.

#include <cmath>
#include <string>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "kits/player/CapsuleSweep.h"
#include "tests/kits/KitTestSupport.h"

namespace salvo::testing {
namespace {

class CapsuleSweepTest : public KitTest {
  protected:
    CapsuleSweepTest() {
        registerPhysicsTypes(engine.types());
        physics = &engine.addSystem(std::make_unique<PhysicsSystem>(engine));
        ObjectRef floor = world.createObject("Floor");
        floor->transform().setPosition({0.f, -0.5f, 0.f});
        floor->addComponent<BoxCollider>()->setSize({40.f, 1.f, 40.f});
        // A wall 1 m thick, its near face at z = -3, as a street's side.
        ObjectRef wall = world.createObject("Wall");
        wall->transform().setPosition({0.f, 4.f, -3.5f});
        wall->addComponent<BoxCollider>()->setSize({10.f, 8.f, 1.f});
        frames(1);
    }
    PhysicsSystem* physics = nullptr;
};

TEST_F(CapsuleSweepTest, AWallStartedAgainstIsNeverWalkedInto) {
    const CapsuleShape shape;
    const CapsuleSweep sweep(*physics, AllLayers);
    const float face = -3.f;
    for (const float gap : {0.f, 0.001f, 0.003f, 0.01f, 0.019f, 0.05f}) {
        for (const float degrees : {90.f, 60.f, 45.f, 20.f, 5.f}) {
            Vector3 feet{0.f, 0.01f, face + shape.radius + gap};
            const float radians = degrees * 3.14159265f / 180.f;
            // 3 m/s for a 1/60 s frame, into the wall at `degrees` off along it.
            const Vector3 move = Vector3{std::cos(radians), 0.f, -std::sin(radians)} * 0.05f;
            for (int frame = 0; frame < 60; ++frame) {
                bool blocked = false;
                feet = sweep.slide(feet, shape, move, 0.3f, blocked);
            }
            EXPECT_GE(feet.z, face + shape.radius - 0.005f)
                << "started " << gap << " m off, moving " << degrees << " degrees into it";
        }
    }
}

// Setting off a little behind must not catch a wall at its back: walking away from one it touches goes
// the whole way.
TEST_F(CapsuleSweepTest, AWallTouchedBehindDoesNotHoldItBack) {
    const CapsuleShape shape;
    const CapsuleSweep sweep(*physics, AllLayers);
    for (const float degrees : {90.f, 45.f, 10.f}) {
        const Vector3 start{0.f, 0.01f, -3.f + shape.radius};
        const float radians = degrees * 3.14159265f / 180.f;
        const Vector3 move = Vector3{std::cos(radians), 0.f, std::sin(radians)} * 0.05f;
        bool blocked = true;
        const Vector3 feet = sweep.slide(start, shape, move, 0.3f, blocked);
        EXPECT_FALSE(blocked) << degrees;
        EXPECT_NEAR(Vector3::distance(feet, start + move), 0.f, 1e-4f) << degrees;
    }
}

// A character that has walked into the capsule (a companion following close) does not pin it: with the
// wall on one side and the character in it, the capsule still slides along the wall, through where the
// character stands, and stops at the wall beyond it.
TEST_F(CapsuleSweepTest, ABodyStandingInTheCapsuleDoesNotPinItToAWall) {
    const CapsuleShape shape;
    const CapsuleSweep sweep(*physics, AllLayers);
    ObjectRef end = world.createObject("End Wall");
    end->transform().setPosition({2.f, 1.f, -2.f});
    end->addComponent<BoxCollider>()->setSize({0.2f, 2.f, 2.f});  // its near face at x = 1.9
    const Vector3 start{0.f, 0.01f, -3.f + shape.radius + 0.01f};
    ObjectRef companion = world.createObject("Companion");
    companion->transform().setPosition(start + Vector3{0.33f, 0.1f, 0.22f});  // ahead, in the capsule
    const Ref<CapsuleCollider> body = companion->addComponent<CapsuleCollider>();
    body->setRadius(0.2f);
    body->setHeight(1.f);
    body->setCenter({0.f, 0.5f, 0.f});
    companion->addComponent<Rigidbody>()->isKinematic = true;
    frames(1);
    Vector3 feet = start;
    for (int frame = 0; frame < 100; ++frame) {
        bool blocked = false;
        // Into the wall: what is left (1.3 m a second) slides along it.
        feet = sweep.slide(feet, shape, Vector3{0.44f, 0.f, -0.9f} * 0.05f, 0.3f, blocked);
    }
    EXPECT_NEAR(feet.x, 1.9f - shape.radius, 0.03f) << "slid along the wall to the end wall";
    EXPECT_GE(feet.z, -3.f + shape.radius - 0.005f) << "and not into the wall";
}

}  // namespace
}  // namespace salvo::testing
