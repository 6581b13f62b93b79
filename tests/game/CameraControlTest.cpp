// The player's camera on the player kit's rig: the camera button's press, tap and hold, the third-person
// orbit's distances (entering, the scroll zoom, the aim zoom, the line of sight), the scope rule, the
// switch back to first person, the teleport and the first-person rolls, and the paused game.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/VirtualInput.h"
#include "engine/physics/BoxCollider.h"
#include "engine/store/PreferenceStore.h"
#include "game/GameSetup.h"
#include "game/camera/CameraControl.h"
#include "tests/game/GameTestSupport.h"
#include "tests/kits/PlayerRig.h"

namespace salvo::testing {
namespace {

TEST(ClampAngleTest, TakesTheRemainderWithTheAnglesSignThenClamps) {
    struct Case {
        float angle, min, max, expected;
    };
    const Case cases[] = {{350.f, -25.f, 85.f, 85.f},  {-370.f, -25.f, 85.f, -10.f},
                          {725.f, -360.f, 360.f, 5.f}, {-725.f, -360.f, 360.f, -5.f},
                          {30.f, -25.f, 85.f, 30.f},   {-30.f, -25.f, 85.f, -25.f},
                          {360.f, -360.f, 360.f, 0.f}, {-90.f, -360.f, 360.f, -90.f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(CameraControl::ClampAngle(c.angle, c.min, c.max), c.expected)
            << c.angle << " in " << c.min << " .. " << c.max;
    }
}

class CameraControlTest : public ::testing::Test {
  protected:
    CameraControlTest() : engine(settings()) {
        setUpEngine(engine);
        controls = engine.system<VirtualInput>();
        engine.store().setFloat(MouseLook::SensitivityKey, 1.f);
        ObjectRef floor = world.createObject("Floor");
        floor->transform().setPosition({0.f, -0.5f, 0.f});
        floor->addComponent<BoxCollider>()->setSize({80.f, 1.f, 80.f});
        rig = PlayerRig::build(world, {0.f, 0.f, 0.f});
        // The camera's animations: one looping still state.
        rig.camera->addComponent<Animator>()->states.push_back(AnimatorStateRecord{"Still", 1.f, true, 0});
        cam = &*rig.camera->addComponent<CameraControl>();
        cam->playerObj = rig.player;
        cam->offset = {0.f, 1.4f, 0.f};
        cam->clipMask = ~(1 << PlayerLayer);
        rig.gun(0).readyTime = 0.5f;
    }
    static EngineSettings settings() {
        EngineSettings s = quietSettings();
        s.step = 1.0 / 60.0;
        return s;
    }
    void TearDown() override { printLogIfFailed(engine); }

    void start() {
        rig.activate();
        frames(2);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine.step();
        }
    }
    void press(const std::string& button) {
        controls->press(button);
        frames(1);
    }
    void release(const std::string& button) {
        controls->release(button);
        frames(1);
    }
    // In third person, settled at the entering distance.
    void enterThirdPerson() {
        press("Toggle Camera");
        release("Toggle Camera");
        frames(240);
    }
    float totalDistance() const { return cam->smoothedDistance + cam->currentDistance; }
    ObjectRef wall(const std::string& tag, Vector3 centre) {
        ObjectRef object = world.createObject("Wall");
        object->setTag(tag);
        object->transform().setPosition(centre);
        object->addComponent<BoxCollider>()->setSize({6.f, 6.f, 0.2f});
        return object;
    }

    Engine engine;
    World& world = engine.world();
    VirtualInput* controls = nullptr;
    PlayerRig rig;
    CameraControl* cam = nullptr;
};

TEST_F(CameraControlTest, SetUpTakesTheWeaponObjectAndFirstPersonSitsAtTheEyes) {
    start();
    frames(60);
    EXPECT_EQ(cam->weaponObj, rig.weapon);
    EXPECT_FALSE(cam->thirdPersonActive);
    // The eye height smooths to the standing 1.6 m, and pivot and camera share the view point.
    EXPECT_NEAR(cam->dampOrg, 1.6f, 1e-3f);
    const Vector3 eye = rig.camera->transform().position();
    const Vector3 feet = rig.player->transform().position();  // the walker keeps a centimetre of skin
    EXPECT_TRUE(Vector3::approxEqual(eye, feet + Vector3{0.f, 1.6f, 0.f}, 1e-3f));
    EXPECT_TRUE(
        Vector3::approxEqual(rig.pivot->transform().position(), rig.camera->transform().position(), 1e-5f));
}

TEST_F(CameraControlTest, APressEntersThirdPersonAtOnceAndItsReleaseDoesNotLeave) {
    start();
    press("Toggle Camera");
    EXPECT_TRUE(cam->thirdPersonActive);
    EXPECT_TRUE(cam->tpState);  // set up in the same frame
    EXPECT_TRUE(rig.look->thirdPerson);
    EXPECT_FALSE(rig.sway->enabled());
    // Not moving: entering at 0.65 - 0.2, growing toward 10 x 0.65.
    EXPECT_FLOAT_EQ(cam->zoomDistance, 6.5f);
    const auto sdt = static_cast<float>(engine.clock().smoothDeltaTime());
    EXPECT_NEAR(cam->smoothedDistance, 0.45f + (6.5f - 0.45f) * sdt * 9.f, 1e-5f);
    frames(3);
    release("Toggle Camera");
    frames(60);
    EXPECT_TRUE(cam->thirdPersonActive);
    EXPECT_FALSE(cam->tpSwitching);
    frames(180);
    EXPECT_NEAR(cam->smoothedDistance, 6.5f, 0.01f);
    // Idle in the open: free orbit, the camera 6.5 m behind and the offset's height above the feet.
    EXPECT_TRUE(cam->idleRotating);
    EXPECT_NEAR(rig.camera->transform().position().z, -6.5f, 0.02f);
    EXPECT_NEAR(rig.camera->transform().position().y, 1.4f, 0.02f);
}

TEST_F(CameraControlTest, EnteringWhileSprintingStartsCloser) {
    start();
    controls->setAxis("Vertical", 1.f);
    press("Sprint");
    frames(5);
    ASSERT_TRUE(rig.walker->sprinting);
    press("Toggle Camera");
    const auto sdt = static_cast<float>(engine.clock().smoothDeltaTime());
    EXPECT_NEAR(cam->smoothedDistance, 0.3f + (6.5f - 0.3f) * sdt * 9.f, 1e-5f);
}

TEST_F(CameraControlTest, ATapSwitchesBackToFirstPersonAndTheSwitchCompletes) {
    start();
    enterThirdPerson();
    press("Toggle Camera");
    frames(20);  // well within 30 frame times
    release("Toggle Camera");
    EXPECT_TRUE(cam->tpSwitching);
    EXPECT_TRUE(cam->thirdPersonActive);
    int framesToSwitch = 0;
    while (cam->thirdPersonActive && framesToSwitch < 600) {
        frames(1);
        ++framesToSwitch;
    }
    ASSERT_FALSE(cam->thirdPersonActive);
    EXPECT_FALSE(cam->tpSwitching);
    EXPECT_EQ(cam->zoomDistance, 0.f);
    EXPECT_EQ(cam->smoothedDistance, 0.f);
    EXPECT_TRUE(cam->tpState);  // first person is set up on the next frame
    frames(1);
    EXPECT_FALSE(cam->tpState);
    EXPECT_FALSE(rig.look->thirdPerson);
    EXPECT_TRUE(rig.look->enabled());
    EXPECT_TRUE(rig.sway->enabled());
    EXPECT_TRUE(Vector3::approxEqual(rig.camera->transform().position(), cam->camPos, 1e-5f));
    EXPECT_TRUE(Vector3::approxEqual(rig.pivot->transform().position(), cam->camPos, 1e-5f));
}

TEST_F(CameraControlTest, AHoldOrbitsFreelyAndScrollZoomsOnlyThenWithinBounds) {
    start();
    enterThirdPerson();
    // A release after more than 30 frame times is no tap.
    press("Toggle Camera");
    frames(10);
    EXPECT_FALSE(cam->rotating);  // 0.2 s not yet passed
    frames(5);
    EXPECT_TRUE(cam->rotating);
    controls->setAxis("Mouse Scroll Wheel", 0.5f);
    frames(1);
    EXPECT_FLOAT_EQ(cam->zoomDistance, 4.f);  // 6.5 - 5 x 0.5
    frames(5);
    EXPECT_FLOAT_EQ(cam->zoomDistance, 1.45f);  // held at the lower bound
    controls->setAxis("Mouse Scroll Wheel", -1.f);
    frames(5);
    EXPECT_FLOAT_EQ(cam->zoomDistance, 10.f);
    frames(20);
    release("Toggle Camera");
    EXPECT_FALSE(cam->rotating);
    EXPECT_FALSE(cam->tpSwitching);
    // Not orbiting: the wheel does nothing.
    frames(10);
    EXPECT_FLOAT_EQ(cam->zoomDistance, 10.f);
    controls->setAxis("Mouse Scroll Wheel", 0.f);

    // A hold while aiming starts no orbit.
    press("Aim");
    press("Toggle Camera");
    frames(30);
    EXPECT_FALSE(cam->rotating);
    release("Toggle Camera");
}

TEST_F(CameraControlTest, InThirdPersonTheLookTurnsTheBodyUnlessTheCameraOrbitsAnIdlePlayer) {
    start();
    enterThirdPerson();
    // Idle: the drag orbits the camera round the player, who keeps facing ahead.
    controls->setAxis("Mouse X", 1.f);
    frames(30);
    EXPECT_TRUE(cam->idleRotating);
    EXPECT_NEAR(rig.player->transform().eulerAngles().y, 0.f, 1e-3f);
    EXPECT_NEAR(cam->horizontal, 30.f, 1e-3f);
    // Walking: aim-follow, and the body turns with the look and walks where the camera faces.
    controls->setAxis("Vertical", 1.f);
    frames(30);
    EXPECT_FALSE(cam->idleRotating);
    EXPECT_NEAR(rig.player->transform().eulerAngles().y, 60.f, 1e-3f);
    EXPECT_GT(rig.player->transform().position().x, 0.5f);
}

TEST_F(CameraControlTest, TheStanceShiftsTheThirdPersonViewPoint) {
    start();
    enterThirdPerson();
    EXPECT_EQ(cam->stancePos, 0.f);
    press("Prone");
    release("Prone");
    EXPECT_FLOAT_EQ(cam->stancePos, 1.4f * -0.7f);
    frames(120);
    EXPECT_NEAR(cam->stancePosAmt, 1.4f * -0.7f, 1e-3f);
    EXPECT_NEAR(cam->camPos.y, rig.player->transform().position().y + 1.4f * -0.7f, 1e-3f);
    press("Crouch");
    release("Crouch");
    EXPECT_EQ(cam->stancePos, 0.f);  // crouched but still
    controls->setAxis("Vertical", 1.f);
    frames(2);
    EXPECT_FLOAT_EQ(cam->stancePos, 1.4f * 0.5f);
}

TEST_F(CameraControlTest, AimingZoomsInOnceTheWeaponIsReadyUnlessAMeleeSwingHoldsIt) {
    start();
    enterThirdPerson();
    rig.weapons->lastWeaponSwitchTime = engine.clock().time();  // just taken out: 0.5 s to ready
    press("Aim");
    EXPECT_TRUE(cam->zoomState);
    EXPECT_FLOAT_EQ(cam->previousZoomDist, 6.5f);
    EXPECT_FLOAT_EQ(cam->zoomDistance, 6.5f);
    frames(30);
    EXPECT_FLOAT_EQ(cam->zoomDistance, 1.45f);
    EXPECT_FALSE(cam->idleRotating);  // aiming follows the aim
    release("Aim");
    EXPECT_FLOAT_EQ(cam->zoomDistance, 6.5f);
    EXPECT_FALSE(cam->zoomState);

    rig.gun(0).meleeSwingDelay = 0.4f;
    press("Aim");
    frames(30);
    EXPECT_FLOAT_EQ(cam->zoomDistance, 6.5f);
    release("Aim");
}

TEST_F(CameraControlTest, AWeaponThatZoomsInFirstPersonLeavesThirdPersonWhileAiming) {
    rig.gun(0).fpZoomInThirdPerson = true;
    start();
    enterThirdPerson();
    press("Aim");
    EXPECT_FALSE(cam->thirdPersonActive);
    EXPECT_TRUE(cam->tpScopeState);
    frames(5);
    EXPECT_FALSE(cam->tpState);
    release("Aim");
    EXPECT_TRUE(cam->thirdPersonActive);
    EXPECT_FALSE(cam->tpScopeState);
    EXPECT_TRUE(cam->tpState);
}

TEST_F(CameraControlTest, TheCameraSettlesHalfAUnitShortOfAWallBehindThePlayer) {
    // Its face 3 m behind: the 0.3 m sphere from the view point meets it after 2.7 m.
    wall("Untagged", {0.f, 1.f, -3.1f});
    start();
    enterThirdPerson();
    EXPECT_NEAR(totalDistance(), 2.2f, 0.01f);
    EXPECT_NEAR(cam->targetDistance, 2.7f - 6.5f - 0.5f, 0.01f);
    EXPECT_NEAR(rig.camera->transform().position().z, -2.2f, 0.01f);
}

TEST_F(CameraControlTest, ObstaclesTaggedUsableOrNoHitMarkDoNotPullTheCameraIn) {
    ObjectRef obstacle = wall("Usable", {0.f, 1.f, -3.1f});
    start();
    enterThirdPerson();
    EXPECT_EQ(cam->targetDistance, 0.f);
    EXPECT_NEAR(totalDistance(), 6.5f, 0.01f);
    obstacle->setTag("NoHitMark");
    frames(30);
    EXPECT_EQ(cam->targetDistance, 0.f);
    obstacle->setTag("Untagged");
    frames(1);
    EXPECT_LT(cam->targetDistance, 0.f);
    // Pulling in is immediate down to the blocked distance.
    EXPECT_NEAR(totalDistance(), 2.7f, 0.02f);
}

TEST_F(CameraControlTest, AfterATeleportTheViewFollowsAtOnceAndTheDipWaits) {
    start();
    frames(120);
    ObjectRef destination = world.createObject("Destination");
    destination->transform().setPosition({20.f, 0.f, 5.f});
    rig.walker->Teleport(destination);
    EXPECT_EQ(cam->tempLerpPos, (Vector3{20.f, 0.f, 5.f}));
    cam->landValue = -0.1f;  // a dip under way
    cam->landStartTime = engine.clock().time();
    frames(1);
    EXPECT_EQ(cam->lerpSpeedAmt, 0.f);
    EXPECT_EQ(rig.sights->jumpAmt, 0.f);
    controls->setAxis("Horizontal", 1.f);
    frames(30);
    // No smoothing: the view point stays on the walking player.
    EXPECT_TRUE(Vector3::approxEqual(cam->tempLerpPos, rig.player->transform().position(), 2e-3f));
    EXPECT_EQ(rig.sights->jumpAmt, 0.f);
    frames(30);  // past 0.75 s: smoothing returns
    EXPECT_GT(cam->lerpSpeedAmt, 0.f);
    EXPECT_GT(Vector3::distance(cam->tempLerpPos, rig.player->transform().position()), 0.05f);
}

TEST_F(CameraControlTest, RollsReturnFastInTheFirstSecondAndSlowMotionRollsTheView) {
    start();
    EXPECT_FLOAT_EQ(cam->returnSpeedAmt, 32.f);
    frames(60);
    EXPECT_FLOAT_EQ(cam->returnSpeedAmt, rig.sights->rollReturnSpeed);
    EXPECT_FLOAT_EQ(cam->lookRollAmt, rig.sights->lookRoll * -100.f);
    engine.clock().setTimeScale(0.5);
    frames(1);
    EXPECT_FLOAT_EQ(cam->lookRollAmt, 0.5f * -500.f * rig.sights->slowMoLookRoll);
    controls->setAxis("Vertical", 1.f);
    controls->press("Sprint");
    frames(3);
    ASSERT_TRUE(rig.walker->sprinting);
    EXPECT_FLOAT_EQ(cam->lookRollAmt, 0.5f * -1000.f * rig.sights->slowMoLookRoll);
    EXPECT_FLOAT_EQ(cam->rollAmt, rig.sights->sprintStrafeRoll);
    // Strafing rolls the view against the strafe.
    controls->release("Sprint");
    controls->setAxis("Vertical", 0.f);
    controls->setAxis("Horizontal", 1.f);
    frames(30);
    const float roll = rig.camera->transform().localEulerAngles().z;
    EXPECT_GT(roll, 180.f);  // a small negative roll, read as 360 less it
    EXPECT_LT(roll, 359.9f);
}

TEST_F(CameraControlTest, SlowMotionQuickensTheOrbitsSmoothingByTheTimeScale) {
    start();
    enterThirdPerson();
    const float before = cam->camRotation.eulerAngles().y;  // settled on the look's yaw
    ASSERT_NEAR(before, cam->horizontal, 1e-3f);
    engine.clock().setTimeScale(0.5);
    controls->setAxis("Mouse X", 1.f);
    frames(1);
    // About one axis the slerp is linear in the angle: t = smoothed step x 0.35 x 60 / 0.5.
    const auto t = static_cast<float>(engine.clock().smoothDeltaTime()) * 0.35f * 60.f / 0.5f;
    EXPECT_NEAR(cam->camRotation.eulerAngles().y, before + (cam->horizontal - before) * t, 1e-3f);
    EXPECT_GT(cam->horizontal - before, 0.5f);
}

TEST_F(CameraControlTest, WhilePausedTheCameraStandsStillAndOnlyTheLandingDipRuns) {
    start();
    enterThirdPerson();
    const Vector3 position = rig.camera->transform().position();
    const Quaternion rotation = rig.camera->transform().rotation();
    const float distance = cam->smoothedDistance;
    engine.clock().setTimeScale(0.0);
    cam->landState = false;
    controls->setAxis("Mouse X", 1.f);
    controls->press("Toggle Camera");
    controls->setAxis("Horizontal", 1.f);
    frames(30);
    EXPECT_EQ(rig.camera->transform().position(), position);
    EXPECT_EQ(rig.camera->transform().rotation(), rotation);
    EXPECT_EQ(cam->smoothedDistance, distance);
    EXPECT_FALSE(cam->rotating);
    EXPECT_TRUE(cam->landState);  // the dip's bookkeeping goes on
    EXPECT_EQ(cam->landStartTime, engine.clock().time());
}

TEST_F(CameraControlTest, TheLandingDipDipsTheGunAndComesBack) {
    ObjectRef ledge = world.createObject("Ledge");
    ledge->transform().setPosition({0.f, 1.f, 0.f});
    ledge->addComponent<BoxCollider>()->setSize({1.f, 2.f, 1.f});
    rig.player->transform().setPosition({0.f, 2.f, 0.f});
    start();
    frames(60);
    controls->setAxis("Vertical", 1.f);
    float deepest = 0.f;
    for (int i = 0; i < 90; ++i) {
        frames(1);
        deepest = std::min(deepest, rig.sights->jumpAmt);
        if (i == 20) {
            controls->setAxis("Vertical", 0.f);
        }
    }
    // Half the 0.35 s dip going down at 1 a second, times 0.3 from the hip.
    EXPECT_LT(deepest, -0.04f);
    EXPECT_GT(deepest, -0.06f);
    EXPECT_EQ(rig.sights->jumpAmt, 0.f);
}

}  // namespace
}  // namespace salvo::testing
