// The player kit's close-range blows: the ray-cast fire component's melee fire (its reach, the "Damage" it
// sends, its push, its impact effects, never the firer's own rig), and a gun's strike with its melee
// attachment on the melee button (the attachment told "melee" once per strike, switched off when the gun's
// clip has played, no shots meanwhile); the weapon switch passes over guns the player does not carry.

#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/AnimationTypes.h"
#include "engine/store/PreferenceStore.h"
#include "kits/player/RaycastFire.h"
#include "tests/kits/KitTestSupport.h"
#include "tests/kits/PlayerRig.h"

namespace salvo::testing {
namespace {

constexpr double Step = 1.0 / 60.0;

// What a blow lands on: it adds up the "Damage" it is sent.
class Hurtable : public Behaviour {
  public:
    float taken = 0.f;
    int hits = 0;
    void Damage(float amount) {
        taken += amount;
        ++hits;
    }
    static void describe(TypeBuilder<Hurtable>& type) { type.operation<&Hurtable::Damage>("Damage"); }
};

// A melee attachment as the game's would be: it counts the "melee" it is told.
class Striker : public Behaviour {
  public:
    int told = 0;
    void melee() { ++told; }
    static void describe(TypeBuilder<Striker>& type) { type.operation<&Striker::melee>("melee"); }
};

class PlayerMeleeTest : public KitTest {
  protected:
    PlayerMeleeTest() : KitTest(Step) {
        registerPhysicsTypes(engine.types());
        registerAnimationTypes(engine.types());
        engine.types().add<Hurtable>("Hurtable");
        engine.types().add<Striker>("Striker");
        engine.addSystem(std::make_unique<PhysicsSystem>(engine));
        engine.addSystem(std::make_unique<AnimationSystem>(engine));
        engine.store().setFloat(MouseLook::SensitivityKey, 1.f);
        physics = engine.system<PhysicsSystem>();
        physics->setGravity(Vector3::zero());
    }

    // A firer facing +z at x = lane under a rig root whose own arm (a collider) sits right ahead of it.
    RaycastFire& firer(float lane = 0.f) {
        ObjectRef root = world.createObject("Rig");
        ObjectRef arm = world.createObject("Arm", root);
        arm->transform().setPosition({lane, 0.f, 0.5f});
        arm->addComponent<BoxCollider>()->setSize({0.4f, 0.4f, 0.4f});
        ObjectRef point = world.createObject("Ray Firer", root);
        point->transform().setPosition({lane, 0.f, 0.f});
        return *point->addComponent<RaycastFire>();
    }
    // A wide target at x = lane whose near face is `distance` metres ahead of the firer, under a parent
    // that takes the damage (the message goes up the chain).
    Hurtable& target(float distance, float lane = 0.f, const std::string& tag = "Untagged") {
        ObjectRef owner = world.createObject("Owner");
        Hurtable& hurt = *owner->addComponent<Hurtable>();
        ObjectRef box = world.createObject("Target", owner);
        box->setTag(tag);
        box->transform().setPosition({lane, 0.f, distance + 0.5f});
        box->addComponent<BoxCollider>()->setSize({2.f, 2.f, 1.f});
        return hurt;
    }

    PhysicsSystem* physics = nullptr;
};

TEST_F(PlayerMeleeTest, MeleeFireReachesThreeMetresPastTheFirersOwnRigAndSendsFiftyUpTheChain) {
    struct Case {
        float distance;
        bool hit;
    };
    const std::vector<Case> cases = {{1.f, true}, {2.8f, true}, {3.2f, false}};
    std::vector<RaycastFire*> fires;
    std::vector<Hurtable*> hurts;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const float lane = 10.f * static_cast<float>(i);
        fires.push_back(&firer(lane));
        hurts.push_back(&target(cases[i].distance, lane));
    }
    frames(1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case c = cases[i];
        SCOPED_TRACE(c.distance);
        RaycastFire& fire = *fires[i];
        Hurtable& hurt = *hurts[i];
        EXPECT_EQ(fire.MeleeFire(), c.hit);
        EXPECT_EQ(hurt.hits, c.hit ? 1 : 0);
        EXPECT_FLOAT_EQ(hurt.taken, c.hit ? RaycastFire::MeleeDamage : 0.f);
        // The weapon's own settings do not change the blow.
        fire.range = 100.f;
        fire.damage = 1.f;
        fire.MeleeFire();
        EXPECT_FLOAT_EQ(hurt.taken, c.hit ? 2.f * RaycastFire::MeleeDamage : 0.f);
    }
    EXPECT_EQ(errors(), 0u);
}

TEST_F(PlayerMeleeTest, MeleeFirePushesTheBodyItHitsForwardAndLeavesTheImpactEffect) {
    RaycastFire& fire = firer();
    // The effect templates: plain objects out of the way.
    ObjectRef blood = world.createObject("Blood");
    blood->transform().setPosition({0.f, 50.f, 0.f});
    ObjectRef spark = world.createObject("Spark");
    spark->transform().setPosition({0.f, 50.f, 0.f});
    fire.bloodImpact = blood;
    fire.meleeImpact = spark;
    ObjectRef crate = world.createObject("Crate");
    crate->transform().setPosition({0.f, 0.f, 2.f});
    crate->addComponent<BoxCollider>()->setSize({1.f, 1.f, 1.f});
    Rigidbody& body = *crate->addComponent<Rigidbody>();
    body.mass = 5.f;
    frames(1);
    ASSERT_TRUE(fire.MeleeFire());
    frames(1);
    // 500 N over one physics step of 1/60 s on 5 kg: 1.67 m/s, along the firer's forward axis.
    EXPECT_NEAR(body.velocity().z, 500.f / 5.f / 60.f, 0.2f);
    EXPECT_LT(std::abs(body.velocity().x), 0.5f);
    ObjectRef placed = world.find("Crate/Spark(Clone)");
    ASSERT_TRUE(placed) << "the melee effect sits on what was hit";
    EXPECT_NEAR(placed->transform().position().z, 1.5f, 0.05f);
    EXPECT_FALSE(world.find("Blood(Clone)"));

    Hurtable& flesh = target(1.f, 0.f, RaycastFire::FleshTag);
    world.destroy(crate);
    frames(1);
    ASSERT_TRUE(fire.MeleeFire());
    EXPECT_EQ(flesh.hits, 1);
    ObjectRef bled = world.find("/Blood(Clone)");
    ASSERT_TRUE(bled) << "blood is left where flesh was struck, on its own";
    EXPECT_NEAR(bled->transform().position().z, 1.f, 0.05f);
}

class GunMeleeTest : public PlayerMeleeTest {
  protected:
    GunMeleeTest() {
        ObjectRef floor = world.createObject("Floor");
        floor->transform().setPosition({0.f, -0.5f, 0.f});
        floor->addComponent<BoxCollider>()->setSize({60.f, 1.f, 60.f});
        rig = PlayerRig::build(world, {0.f, 0.f, 0.f}, 2);
        for (std::size_t i = 0; i < rig.guns.size(); ++i) {
            rig.gun(i).readyTime = 0.f;
            rig.gun(i).spread = 0.f;
            rig.gun(i).recoilUp = 0.f;
            rig.gun(i).recoilSide = 0.f;
        }
        WeaponBehaviour& gun = rig.gun(0);
        attachment = world.createObject("Melee", rig.guns[0]);
        attachment->setActive(false);
        striker = &*attachment->addComponent<Striker>();
        gun.meleeObject = attachment;
        gun.meleeClip = "Bash";
        Animation& clips = *rig.guns[0]->addComponent<Animation>();
        clips.playAutomatically = false;
        clips.clips.push_back(AnimationClipRecord{"Bash", 0.5f, false});
        rig.activate();
        frames(2);
    }
    void tap(const std::string& button) {
        controls.press(button);
        frames(1);
        controls.release(button);
    }
    int shots() const { return static_cast<int>(traced("player.shot").size()); }

    PlayerRig rig;
    ObjectRef attachment;
    Striker* striker = nullptr;
};

TEST_F(GunMeleeTest, TheMeleeButtonStrikesOnceWithTheAttachmentUntilTheGunsClipHasPlayed) {
    tap("Melee");
    EXPECT_TRUE(attachment->activeSelf());
    EXPECT_EQ(striker->told, 1);
    EXPECT_TRUE(rig.gun(0).striking());
    // During the strike: another press is ignored and the trigger fires nothing.
    frames(6);
    tap("Melee");
    controls.press("Fire1");
    frames(20);
    EXPECT_EQ(striker->told, 1);
    EXPECT_EQ(shots(), 0);
    EXPECT_TRUE(attachment->activeSelf());
    // The clip lasts 0.5 s (30 frames): the attachment goes off and the held trigger fires again.
    frames(4);
    EXPECT_FALSE(attachment->activeSelf());
    EXPECT_FALSE(rig.gun(0).striking());
    EXPECT_GE(shots(), 1);
    controls.release("Fire1");
    frames(1);
    tap("Melee");
    EXPECT_EQ(striker->told, 2) << "a new strike once the last one is over";
    EXPECT_EQ(errors(), 0u);
}

TEST_F(GunMeleeTest, PuttingTheGunAwayEndsTheStrikeAndAGunWithoutAttachmentDoesNotStrike) {
    tap("Melee");
    ASSERT_TRUE(attachment->activeSelf());
    tap("Next Weapon");
    EXPECT_FALSE(rig.gun(0).striking());
    EXPECT_FALSE(attachment->activeSelf());
    EXPECT_EQ(rig.weapons->currentWeapon, 1);
    frames(30);  // the hands are free and the second gun ready
    tap("Melee");
    frames(2);
    EXPECT_TRUE(traced("player.meleeStrike").size() == 1u) << "the second gun has no attachment";
    EXPECT_EQ(errors(), 0u);
}

TEST_F(GunMeleeTest, TheNextWeaponPassesOverGunsThePlayerDoesNotCarry) {
    ObjectRef third = world.createObject("Gun 3", rig.weapon);
    third->addComponent<WeaponBehaviour>();
    rig.weapons->weaponOrder.push_back(third);
    rig.gun(1).haveWeapon = false;
    tap("Next Weapon");
    EXPECT_EQ(rig.weapons->currentWeapon, 2);
    tap("Next Weapon");
    EXPECT_EQ(rig.weapons->currentWeapon, 0);
    rig.weapons->weaponOrder[2]->getComponent<WeaponBehaviour>()->haveWeapon = false;
    tap("Next Weapon");
    EXPECT_EQ(rig.weapons->currentWeapon, 0) << "with no other gun carried the one in hand stays";
}

}  // namespace
}  // namespace salvo::testing
