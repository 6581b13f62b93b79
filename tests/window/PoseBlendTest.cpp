/*
 * Checks that PoseBlend draws objects between two simulation steps. Each capture makes the last
 * recorded poses the earlier ones and records the current ones; setAmount picks the point between
 * them, and pose returns the blend.
 */
#include "window/PoseBlend.h"

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/GameSetup.h"
#include "tests/game/GameTestSupport.h"

namespace salvo {
namespace {

TEST(PoseBlend, DrawsPartOfTheWayFromTheStepBeforeToTheLastOne) {
    Engine engine(testing::quietSettings());
    setUpEngine(engine);
    const ObjectRef crate = engine.world().createObject("Crate");
    crate->addComponent<BoxCollider>();
    const ObjectRef marker = engine.world().createObject("Marker");  // nothing the view draws
    PoseBlend blend;
    blend.capture(engine);
    crate->transform().setPosition({2.f, 0.f, 0.f});
    crate->transform().setRotation(Quaternion::fromEuler(0.f, 90.f, 0.f));
    marker->transform().setPosition({4.f, 0.f, 0.f});
    blend.capture(engine);

    blend.setAmount(0.5f);
    const PoseBlend::Pose half = blend.pose(*crate);
    // Halfway from x = 0 at the first capture to x = 2 at the second.
    EXPECT_FLOAT_EQ(half.position.x, 1.f);
    // Compared by angle because a quaternion and its negative are the same rotation.
    EXPECT_NEAR(Quaternion::angle(half.rotation, Quaternion::fromEuler(0.f, 45.f, 0.f)), 0.f, 0.01f);
    EXPECT_FLOAT_EQ(blend.pose(*marker).position.x, 4.f) << "not captured: drawn as it stands";
    blend.setAmount(0.f);
    EXPECT_FLOAT_EQ(blend.pose(*crate).position.x, 0.f);
    // An amount above 1 counts as 1; carried on, 3 would put the crate at x = 6.
    blend.setAmount(3.f);
    EXPECT_FLOAT_EQ(blend.pose(*crate).position.x, 2.f) << "never ahead of the simulation";

    // Something new since the step before is drawn where it is.
    const ObjectRef shell = engine.world().createObject("Shell");
    shell->addComponent<BoxCollider>();
    shell->transform().setPosition({0.f, 5.f, 0.f});
    // The crate now has x = 2 in both steps, while the shell is only in the newer one; a blend
    // from the origin would draw it at 2.5.
    blend.capture(engine);
    blend.setAmount(0.5f);
    EXPECT_FLOAT_EQ(blend.pose(*shell).position.y, 5.f);
    EXPECT_FLOAT_EQ(blend.pose(*crate).position.x, 2.f) << "at rest between the last two steps";
}

}  // namespace
}  // namespace salvo
