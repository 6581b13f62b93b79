// The player kit's walker on the physics world: it walks the distance its speed gives, stops at walls and
// slides along them, climbs steps and not walls, falls from a ledge and lands, and changes its capsule and
// eye height with its stance; the look turns the body and the pivot.

#include <algorithm>

#include "engine/store/PreferenceStore.h"
#include "tests/kits/KitTestSupport.h"
#include "tests/kits/PlayerRig.h"

namespace salvo::testing {
namespace {

constexpr double Step = 1.0 / 60.0;

class PlayerWalkerTest : public KitTest {
  protected:
    PlayerWalkerTest() : KitTest(Step) {
        registerPhysicsTypes(engine.types());
        engine.addSystem(std::make_unique<PhysicsSystem>(engine));
        engine.store().setFloat(MouseLook::SensitivityKey, 1.f);
        box("Floor", {0.f, -0.5f, 0.f}, {60.f, 1.f, 60.f});
    }
    ObjectRef box(const std::string& name, Vector3 centre, Vector3 size) {
        ObjectRef object = world.createObject(name);
        object->transform().setPosition(centre);
        object->addComponent<BoxCollider>()->setSize(size);
        return object;
    }
    PlayerRig spawn(Vector3 feet) {
        PlayerRig rig = PlayerRig::build(world, feet);
        rig.activate();
        frames(2);  // started and settled on the ground
        return rig;
    }
    Vector3 feet(const PlayerRig& rig) const { return rig.player->transform().position(); }
};

TEST_F(PlayerWalkerTest, WalksAndSprintsTheDistanceItsSpeedGivesInTheTime) {
    const PlayerRig rig = spawn({0.f, 0.f, 0.f});
    EXPECT_TRUE(rig.walker->grounded);
    controls.setAxis("Vertical", 1.f);
    frames(60);
    EXPECT_NEAR(feet(rig).z, 4.f, 0.07f);  // 4 m/s for a second
    EXPECT_NEAR(feet(rig).y, 0.f, 0.02f);  // on the floor, not in it
    EXPECT_TRUE(rig.walker->moving);
    controls.press("Sprint");
    frames(60);
    EXPECT_TRUE(rig.walker->sprinting);
    EXPECT_NEAR(feet(rig).z, 11.f, 0.15f);  // then 7 m/s
    // Sideways sprinting is walking.
    controls.release("Sprint");
    controls.setAxis("Vertical", 0.f);
    controls.setAxis("Horizontal", -1.f);
    frames(30);
    EXPECT_FALSE(rig.walker->sprinting);
    EXPECT_NEAR(feet(rig).x, -2.f, 0.07f);
    EXPECT_FLOAT_EQ(rig.walker->sidewaysInput, -1.f);
}

TEST_F(PlayerWalkerTest, StopsAtAWallAndSlidesAlongIt) {
    box("Wall", {0.f, 1.f, 3.f}, {20.f, 2.f, 0.2f});  // its near face at z = 2.9
    const PlayerRig rig = spawn({0.f, 0.f, 0.f});
    controls.setAxis("Vertical", 1.f);
    frames(120);
    EXPECT_NEAR(feet(rig).z, 2.9f - rig.walker->radius, 0.05f);
    EXPECT_LT(feet(rig).z, 2.9f - rig.walker->radius);
    // Pushing into the wall at an angle slides along it at the sideways part of the speed.
    const float x = feet(rig).x;
    controls.setAxis("Horizontal", 1.f);
    frames(60);
    EXPECT_GT(feet(rig).x - x, 2.f);
    EXPECT_LT(feet(rig).z, 2.9f - rig.walker->radius);
}

// Counts who walks into its trigger volume.
class EntryCounter : public Behaviour {
  public:
    int entries = 0;
    void onTriggerEnter(const Ref<Component>& /*other*/) override { ++entries; }
    static void describe(TypeBuilder<EntryCounter>& /*type*/) {}
};

// A trigger volume is not a wall: the walker goes into it and through it, and the volume notices.
TEST_F(PlayerWalkerTest, WalksIntoATriggerVolumeAndThroughIt) {
    engine.types().add<EntryCounter>("EntryCounter");
    ObjectRef zone = box("Zone", {0.f, 1.f, 3.f}, {4.f, 2.f, 1.f});
    zone->setLayer(2);
    zone->getComponent<BoxCollider>()->setTrigger(true);
    const Ref<EntryCounter> counter = zone->addComponent<EntryCounter>();
    const PlayerRig rig = spawn({0.f, 0.f, 0.f});
    controls.setAxis("Vertical", 1.f);
    frames(90);  // 6 m at 4 m/s
    EXPECT_GT(feet(rig).z, 5.f);
    EXPECT_EQ(counter->entries, 1);
}

TEST_F(PlayerWalkerTest, ClimbsAStepAndAGentleSlopeButNotAWall) {
    box("Step", {0.f, 0.15f, 3.f}, {4.f, 0.3f, 2.f});    // 0.3 m: under the 0.4 m step height
    box("Ledge", {10.f, 0.35f, 3.f}, {4.f, 0.7f, 2.f});  // 0.7 m: too high
    PlayerRig rig = spawn({0.f, 0.f, 0.f});
    controls.setAxis("Vertical", 1.f);
    frames(60);
    EXPECT_NEAR(feet(rig).y, 0.3f, 0.03f);
    EXPECT_GT(feet(rig).z, 3.f);

    rig.player->transform().setPosition({10.f, 0.f, 0.f});
    frames(60);
    EXPECT_NEAR(feet(rig).y, 0.f, 0.03f);
    EXPECT_LT(feet(rig).z, 2.f - rig.walker->radius + 0.01f);

    // A 20 degree ramp is walked up.
    ObjectRef ramp = box("Ramp", {-10.f, 0.f, 6.f}, {4.f, 0.2f, 8.f});
    ramp->transform().setEulerAngles({-20.f, 0.f, 0.f});
    rig.player->transform().setPosition({-10.f, 0.f, 3.f});
    frames(90);
    EXPECT_GT(feet(rig).z, 8.5f);
    EXPECT_GT(feet(rig).y, 0.8f);  // tan 20 = 0.36 m up per metre on it
    EXPECT_TRUE(rig.walker->grounded);
}

TEST_F(PlayerWalkerTest, FallsFromALedgeUnderGravityAndLands) {
    box("Platform", {0.f, 1.5f, 0.f}, {2.f, 3.f, 2.f});  // top at 3 m
    const PlayerRig rig = spawn({0.f, 3.f, 0.f});
    EXPECT_NEAR(feet(rig).y, 3.f, 0.02f);
    controls.setAxis("Vertical", 1.f);
    float lowest = 10.f;
    float mostFallen = 0.f;
    bool airborne = false;
    for (int i = 0; i < 120; ++i) {
        frames(1);
        lowest = std::min(lowest, feet(rig).y);
        mostFallen = std::max(mostFallen, rig.walker->fallingDistance);
        airborne = airborne || !rig.walker->grounded;
        if (i == 20) {
            controls.setAxis("Vertical", 0.f);
        }
    }
    EXPECT_TRUE(airborne);
    EXPECT_TRUE(rig.walker->grounded);
    EXPECT_NEAR(feet(rig).y, 0.f, 0.02f);
    EXPECT_GT(lowest, -0.02f);  // never through the floor
    // Rolling over the edge takes the first 0.12 m (the bottom of the capsule is round).
    EXPECT_NEAR(mostFallen, 2.88f, 0.15f);
    EXPECT_FLOAT_EQ(rig.walker->fallingDistance, 0.f);
    const std::vector<TraceEvent> landings = traced("player.landed");
    ASSERT_FALSE(landings.empty());
    EXPECT_NEAR(landings.back().fields["fallingDistance"].get<float>(), 2.88f, 0.05f);
}

TEST_F(PlayerWalkerTest, JumpsAndComesDown) {
    const PlayerRig rig = spawn({0.f, 0.f, 0.f});
    controls.press("Jump");
    frames(1);
    controls.release("Jump");
    EXPECT_TRUE(rig.walker->jumping);
    float highest = 0.f;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        highest = std::max(highest, feet(rig).y);
    }
    // v^2 / 2g = 25 / 40 = 0.625 m, a frame's worth of steps short.
    EXPECT_NEAR(highest, 0.625f, 0.06f);
    EXPECT_FALSE(rig.walker->jumping);
    EXPECT_NEAR(feet(rig).y, 0.f, 0.02f);
}

TEST_F(PlayerWalkerTest, StanceChangesTheCapsuleAndEyeHeightAndStandingNeedsHeadRoom) {
    const PlayerRig rig = spawn({0.f, 0.f, 0.f});
    const CapsuleCollider& capsule = *rig.player->getComponent<CapsuleCollider>();
    controls.press("Crouch");
    frames(1);
    controls.release("Crouch");
    EXPECT_TRUE(rig.walker->crouched());
    EXPECT_FLOAT_EQ(capsule.height(), 1.2f);
    EXPECT_FLOAT_EQ(capsule.center().y, 0.6f);
    EXPECT_FLOAT_EQ(rig.walker->eyeHeightTarget, 1.0f);
    controls.setAxis("Vertical", 1.f);
    frames(30);
    EXPECT_NEAR(feet(rig).z, 1.f, 0.05f);  // 2 m/s crouched
    controls.setAxis("Vertical", 0.f);
    controls.press("Prone");
    frames(1);
    controls.release("Prone");
    EXPECT_TRUE(rig.walker->prone());
    EXPECT_FLOAT_EQ(capsule.height(), 0.6f);
    EXPECT_FLOAT_EQ(rig.walker->eyeHeightTarget, 0.4f);

    // Under a low roof the player cannot stand up.
    box("Roof", {0.f, 1.3f, 1.f}, {4.f, 0.2f, 4.f});  // underside at 1.2 m
    frames(1);
    controls.press("Prone");
    frames(1);
    controls.release("Prone");
    EXPECT_TRUE(rig.walker->prone());
    controls.press("Crouch");  // crouched fits: 1.2 m minus nothing
    frames(1);
    controls.release("Crouch");
    EXPECT_FALSE(rig.walker->prone());
    std::vector<std::string> stances;
    for (const TraceEvent& event : traced("player.stance")) {
        stances.push_back(event.fields["stance"].get<std::string>());
    }
    EXPECT_THAT(stances, ::testing::ElementsAre("crouched", "prone", "crouched"));
}

TEST_F(PlayerWalkerTest, LeansOutToTheSideAndNoFurtherThanAWall) {
    const PlayerRig rig = spawn({0.f, 0.f, 0.f});
    controls.press("Lean Right");
    frames(30);
    EXPECT_FLOAT_EQ(rig.walker->leanAmount, 1.f);
    EXPECT_FLOAT_EQ(rig.walker->leanOffset, 0.4f);
    EXPECT_FLOAT_EQ(rig.leanPoint->transform().localPosition().x, 0.4f);
    controls.release("Lean Right");
    box("Side Wall", {0.55f, 1.f, 0.f}, {0.2f, 2.f, 4.f});  // near face at x = 0.45
    controls.press("Lean Left");
    frames(30);
    EXPECT_FLOAT_EQ(rig.walker->leanOffset, -0.4f);
    controls.release("Lean Left");
    controls.press("Lean Right");
    frames(60);
    // The head (a 0.2 m sphere) stops short of the wall: 0.45 - 0.2 - skin.
    EXPECT_NEAR(rig.walker->leanOffset, 0.23f, 0.02f);
}

TEST_F(PlayerWalkerTest, LookTurnsTheBodyAndPitchesThePivot) {
    const PlayerRig rig = spawn({0.f, 0.f, 0.f});
    controls.setAxis("Mouse X", 1.f);  // a degree a frame at sensitivity 1
    controls.setAxis("Mouse Y", 1.f);
    frames(30);
    controls.setAxis("Mouse Y", 0.f);
    frames(60);
    EXPECT_NEAR(rig.player->transform().eulerAngles().y, 90.f, 1e-3f);
    EXPECT_NEAR(rig.look->rotationY, 30.f, 1e-4f);
    // The pivot looks up 30 degrees and right with the body.
    const Vector3 forward = rig.pivot->transform().forward();
    EXPECT_NEAR(forward.y, 0.5f, 1e-4f);
    EXPECT_NEAR(forward.x, 0.866025f, 1e-4f);
    // Walking goes where the body faces.
    controls.setAxis("Mouse X", 0.f);
    controls.setAxis("Mouse Y", 0.f);
    controls.setAxis("Vertical", 1.f);
    frames(30);
    EXPECT_NEAR(feet(rig).x, 2.f, 0.07f);
    EXPECT_NEAR(feet(rig).z, 0.f, 0.01f);
}

}  // namespace
}  // namespace salvo::testing
