// The rocket set piece on a small scene stepped at 1/60 s: a vehicle driven along a tween-kit path, a
// rocket flying at it, the cameras, the blast and the vehicle's pieces; PlayGame wired to a note.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/GameSetup.h"
#include "game/combat/SlowMoRocket.h"
#include "kits/tween/PathMovement.h"
#include "tests/game/GameTestSupport.h"

namespace salvo::testing {
namespace {

// Where PlayGame goes: it notes the scaled time it was called at.
class PlayNote : public Behaviour {
  public:
    // Holds one entry per call, so its size shows whether the event fired too often as well as
    // whether it fired at all.
    std::vector<double> calledAt;
    void Play() { calledAt.push_back(engine().clock().time()); }
    static void describe(TypeBuilder<PlayNote>& type) { type.operation<&PlayNote::Play>("Play"); }
};

// Builds the whole scene with the rocket's object switched off, so a test decides through fire()
// when, where and how fast it sets out.
class SlowMoRocketTest : public ::testing::Test {
  protected:
    SlowMoRocketTest() : engine(quietSettings("combat")) {
        setUpEngine(engine);
        engine.types().add<PlayNote>("PlayNote");
        engine.system<PhysicsSystem>()->setGravity(Vector3::zero());
        // The order matters: the rocket's fields and the list of objects to switch off below pick
        // from scene by index, 0 for Cam up to 5 for Player.
        for (const char* name : {"Cam", "Cam2", "destroyCam", "Blast", "Stop Collider", "Player"}) {
            scene.push_back(world.createObject(name));
        }

        // The jeep drives along +z at 4 m/s from the origin, toward where the rocket comes from.
        jeep = world.createObject("Jeep");
        jeep->setTag(SlowMoRocket::TargetTag);
        jeep->addComponent<BoxCollider>()->setSize({2.f, 1.5f, 4.f});
        Rigidbody& carried = *jeep->addComponent<Rigidbody>();
        carried.isKinematic = true;
        PathMovement& path = *jeep->addComponent<PathMovement>();
        // 40 m at 4 m/s is ten seconds of road, so the jeep is still under way when the rocket
        // reaches it.
        path.waypoints.push_back({0.f, 0.f, 40.f});
        path.speed = 4.f;
        for (const char* name : {"Door", "Wheel"}) {
            // The pieces start without a Rigidbody, so finding one on them later shows that the
            // strike put it there.
            ObjectRef piece = world.createObject(name, jeep);
            piece->addComponent<BoxCollider>()->setSize({0.5f, 0.5f, 0.5f});
            pieces.push_back(piece);
        }

        rocketObject = world.createObject("Rocket");
        rocketObject->setActive(false);
        rocketObject->addComponent<SphereCollider>()->setRadius(0.2f);
        Rigidbody& flying = *rocketObject->addComponent<Rigidbody>();
        flying.useGravity = false;
        rocket = &*rocketObject->addComponent<SlowMoRocket>();
        rocket->Target = jeep;
        rocket->Cam = scene[0];
        rocket->Cam2 = scene[1];
        rocket->destroyCam = scene[2];
        rocket->Blast = scene[3];
        rocket->jeepstopcollider = scene[4];
        rocket->Player = scene[5];
        // Cam, destroyCam and Blast start off and the other three start on, so the strike test's
        // checks see a change and not a starting state.
        for (std::size_t off : {0u, 2u, 3u}) {
            scene[off]->setActive(false);
        }
        for (const ObjectRef& piece : pieces) {
            rocket->Meshes.push_back(piece);
        }
        note = &*world.createObject("Notes")->addComponent<PlayNote>();
        const TypeInfo* type = engine.types().find<PlayNote>();
        rocket->PlayGame.add(EventCall{note->gameObject().ref(), type, type->operation("Play"), Value()});
    }
    void TearDown() override { printLogIfFailed(engine); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine.step();
        }
    }
    // The rocket placed and sent off at a speed along a direction.
    void fire(Vector3 from, Vector3 velocity) {
        // Placed while still off, so that the rocket is not active for a moment at the point where
        // it was created.
        rocketObject->transform().setPosition(from);
        rocketObject->setActive(true);
        rocketObject->getComponent<Rigidbody>()->setVelocity(velocity);
    }
    double scale() const { return engine.clock().timeScale(); }

    Engine engine;
    // Declared after engine, because members are initialised in this order and the reference needs
    // a constructed engine.
    World& world = engine.world();
    std::vector<ObjectRef> scene;
    std::vector<ObjectRef> pieces;
    ObjectRef jeep;
    ObjectRef rocketObject;
    SlowMoRocket* rocket = nullptr;
    PlayNote* note = nullptr;
};

TEST_F(SlowMoRocketTest, WithinTenMetresEveryFrameIsSlowMotionWhateverTheScaleWasEvenAPause) {
    fire({0.f, 0.f, 12.f}, Vector3::zero());  // hovering 12 m off: nothing yet
    // Two frames bring the jeep at most 2 x 4/60 = 0.13 m nearer, so the gap stays above 11.8 m.
    frames(2);
    EXPECT_DOUBLE_EQ(scale(), 1.0);
    EXPECT_FALSE(world.find("Cam"));
    // Measured from where the jeep is now; three more frames close at most 0.2 m, which keeps the
    // gap under 10 m and far from contact.
    rocketObject->transform().setPosition({0.f, 0.f, jeep->transform().position().z + 9.f});
    for (const double before : {1.0, 0.0, 0.7}) {
        SCOPED_TRACE(before);
        engine.clock().setTimeScale(before);
        frames(1);
        EXPECT_DOUBLE_EQ(scale(), SlowMoRocket::SlowMoScale);
        EXPECT_TRUE(rocket->Cam->activeSelf());
        EXPECT_FALSE(rocket->Cam2->activeSelf());
    }
    EXPECT_TRUE(note->calledAt.empty());
}

TEST_F(SlowMoRocketTest, ARocketStrikingAnythingNotTaggedPlayerDoesNothing) {
    ObjectRef wall = world.createObject("Wall");
    // 20 m to the side of the jeep's path, so the rocket never comes within the 10 m that would
    // start slow motion.
    wall->transform().setPosition({-20.f, 0.f, 30.f});
    wall->addComponent<BoxCollider>()->setSize({4.f, 4.f, 1.f});
    fire({-20.f, 0.f, 24.f}, {0.f, 0.f, 20.f});
    // The gap to the wall's near face at 29.5 is 5.3 m after the 0.2 m radius, about 16 frames at
    // 20 m/s, so 40 frames cover the hit.
    frames(40);
    EXPECT_TRUE(rocketObject->activeSelf());
    EXPECT_TRUE(rocket->Player->activeSelf());
    EXPECT_FALSE(world.find("Blast"));
    EXPECT_FALSE(pieces[0]->getComponent<Rigidbody>());
    frames(60 * 6);
    EXPECT_TRUE(note->calledAt.empty());
}

TEST_F(SlowMoRocketTest, TheStrikeBlowsTheVehicleApartAndPlayGameFollowsFiveSecondsLater) {
    fire({0.f, 0.f, 30.f}, {0.f, 0.f, -20.f});
    while (rocketObject->activeSelf() && engine.clock().frameCount() < 600) {
        frames(1);
    }
    ASSERT_FALSE(rocketObject->activeSelf()) << "the rocket never struck";
    const double struck = engine.clock().time();
    EXPECT_DOUBLE_EQ(scale(), 1.0);
    EXPECT_FALSE(rocket->Player->activeSelf());
    EXPECT_FALSE(rocket->jeepstopcollider->activeSelf());
    EXPECT_TRUE(rocket->Blast->activeSelf());
    EXPECT_TRUE(rocket->destroyCam->activeSelf());
    EXPECT_TRUE(rocket->Cam->activeSelf()) << "the approach camera came on within 10 m";
    for (const ObjectRef& piece : pieces) {
        EXPECT_TRUE(piece->getComponent<Rigidbody>()) << piece->name();
    }
    const float stoppedAt = jeep->transform().position().z;
    EXPECT_GT(stoppedAt, 0.f);
    // An unpaused jeep would cover another 4 m in this second.
    frames(60);
    EXPECT_FLOAT_EQ(jeep->transform().position().z, stoppedAt) << "the path is paused";
    // At the restored scale 1, five real seconds; the delayed call fires though the rocket is off.
    frames(60 * 4 - 2);
    // 60 + 238 = 298 frames have passed since the strike, about 4.97 s; the next three make 301,
    // about 5.02 s.
    EXPECT_TRUE(note->calledAt.empty());
    frames(3);
    ASSERT_EQ(note->calledAt.size(), 1u);
    // Calls land on frame boundaries, so up to one frame of lateness is allowed, plus a little for
    // rounding.
    EXPECT_NEAR(note->calledAt[0] - struck, SlowMoRocket::PlayGameDelay, 1.0 / 60.0 + 1e-9);
    EXPECT_EQ(engine.log().count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace salvo::testing
