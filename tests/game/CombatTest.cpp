// The close-combat and set-piece behaviours on tiny worlds stepped at 1/60 s: the melee attachment's strike
// and its one delayed hit, the blast's sound, push, damage and removal, the barrier falling apart hit by
// hit, the fire effect restarting, and the level's inventory arming the player with the armory's gun.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/GameSetup.h"
#include "game/combat/BarrierDestroyer.h"
#include "game/combat/GunFire.h"
#include "game/combat/Inventory.h"
#include "game/combat/explosionForce.h"
#include "game/combat/meleeWeapon.h"
#include "game/level/GameManager.h"
#include "kits/player/RaycastFire.h"
#include "kits/player/WeaponBehaviour.h"
#include "kits/player/WeaponsManager.h"
#include "tests/game/GameTestSupport.h"

namespace salvo::testing {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;

// What blows and blasts land on: it adds up the "Damage" it is sent.
class Hurtable : public Behaviour {
  public:
    // Holds one entry per call in order of arrival, so a blow dealt twice shows up as a second
    // element, not as a larger sum.
    std::vector<float> hits;
    void Damage(float amount) { hits.push_back(amount); }
    static void describe(TypeBuilder<Hurtable>& type) { type.operation<&Hurtable::Damage>("Damage"); }
};

// Shared ground for the tests here. Each test gets a fresh engine and world, and everything it
// sees goes through `heard`, the error count and the Hurtables it places.
class CombatTest : public ::testing::Test {
  protected:
    // The engine is set up first, because the audio recorder, the physics system and the extra
    // type are all taken from it or added to it. Gravity is zero so that a body's velocity comes
    // from the blast alone; the crate's expected speed relies on that.
    CombatTest() : engine(quietSettings("combat")) {
        setUpEngine(engine);
        engine.types().add<Hurtable>("Hurtable");
        heard = recordedAudio(engine);
        engine.system<PhysicsSystem>()->setGravity(Vector3::zero());
    }
    // GameManager::GunNum is static and outlives the engine of one test, so GameManager is reset
    // here; otherwise a gun chosen in one test could carry over into the next.
    void TearDown() override {
        printLogIfFailed(engine);
        GameManager::resetForTests();
    }
    // Test times are counted in these frames: 12 frames are 0.2 s, 30 are 0.5 s and 300 are 5 s.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine.step();
        }
    }
    std::size_t errors() { return engine.log().count(LogLevel::Error); }
    // Clip names in the order they were played since the recorder was last cleared, repeats
    // included, so a comparison with a list also checks how often a sound went off.
    std::vector<std::string> heardClips() const {
        std::vector<std::string> clips;
        for (const AudioPlayback& p : heard->played()) {
            clips.push_back(p.clip);
        }
        return clips;
    }
    // Something at `position` with a collider that takes "Damage".
    Hurtable& hurtable(const std::string& name, Vector3 position) {
        ObjectRef object = world.createObject(name);
        object->transform().setPosition(position);
        object->addComponent<SphereCollider>()->setRadius(0.5f);
        return *object->addComponent<Hurtable>();
    }

    // Must stay declared before `world`, whose initialiser calls into the engine; members are
    // initialised in declaration order.
    Engine engine;
    World& world = engine.world();
    HeadlessAudioBackend* heard = nullptr;
};

// The melee attachment: its strike clips, the strike sound on a source of its own, the ray firer ahead.
class MeleeWeaponTest : public CombatTest {
  protected:
    MeleeWeaponTest() {
        attachment = world.createObject("Melee");
        // Kept inactive while the components are added and their fields filled in, so that the
        // weapon is complete when it is switched on at the end of the constructor.
        attachment->setActive(false);
        Animation& clips = *attachment->addComponent<Animation>();
        clips.playAutomatically = false;
        clips.clips.push_back(AnimationClipRecord{"StrikeA", 0.5f, false});
        clips.clips.push_back(AnimationClipRecord{"StrikeB", 0.5f, false});
        AudioSource& source = *attachment->addComponent<AudioSource>();
        // Keeps the source silent on activation, so that the recorder holds strike sounds only.
        source.playOnAwake = false;
        ObjectRef point = world.createObject("Ray Firer", attachment);
        point->addComponent<RaycastFire>();
        weapon = &*attachment->addComponent<meleeWeapon>();
        weapon->attackSound = AudioClipRef("Swish");
        weapon->attackSource = attachment->getComponent<AudioSource>();
        weapon->attackAnims.push_back("StrikeA");
        weapon->attackAnims.push_back("StrikeB");
        weapon->rayfirer = point;
        // The sphere of radius 0.5 spans z 1 to 2, ahead of the ray firer, which is left at the
        // origin.
        enemy = &hurtable("Enemy", {0.f, 0.f, 1.5f});
        attachment->setActive(true);
        frames(1);
    }
    // Goes through the message name, not a direct call, so the test also covers the weapon
    // answering to "melee".
    void melee() { attachment->sendMessage("melee"); }

    ObjectRef attachment;
    meleeWeapon* weapon = nullptr;
    Hurtable* enemy = nullptr;
};

TEST_F(MeleeWeaponTest, AStrikeHitsOnceFiredelayAfterItAndASecondMeleeDuringItIsIgnored) {
    melee();
    const Ref<Animation> clips = attachment->getComponent<Animation>();
    EXPECT_TRUE(clips->isPlaying());
    EXPECT_THAT(clips->currentClip(), ::testing::AnyOf("StrikeA", "StrikeB"));
    // One frame passes before the recorder is read. With the 10 frames further down it makes 11,
    // one short of the 12 at which the hit is due.
    frames(1);
    ASSERT_THAT(heardClips(), ElementsAre("Swish"));
    EXPECT_GE(heard->played().back().pitch, 0.9f);
    EXPECT_LE(heard->played().back().pitch, 1.f);
    // The hit is dealt 0.2 s (12 frames) after the strike, not before.
    frames(10);
    EXPECT_TRUE(enemy->hits.empty());
    // Sent at frame 11 of a 30-frame clip. If it started a strike of its own, a second hit would
    // follow around frame 23 and a second "Swish" would be heard, both within the 43 frames
    // watched.
    melee();  // during the strike: nothing
    frames(2);
    EXPECT_THAT(enemy->hits, ElementsAre(RaycastFire::MeleeDamage));
    frames(30);
    EXPECT_THAT(enemy->hits, ElementsAre(RaycastFire::MeleeDamage)) << "one hit per strike";
    EXPECT_THAT(heardClips(), ElementsAre("Swish"));
    // Once the clip has played the next strike goes.
    EXPECT_FALSE(clips->isPlaying());
    melee();
    // One frame more than the 12 of the delay, the same margin as for the first strike.
    frames(13);
    EXPECT_EQ(enemy->hits.size(), 2u);
    EXPECT_EQ(errors(), 0u);
}

TEST_F(MeleeWeaponTest, TheStrikeClipIsPickedAtRandomAmongTheAttackAnims) {
    std::vector<std::string> seen;
    for (int strike = 0; strike < 30; ++strike) {
        melee();
        seen.push_back(attachment->getComponent<Animation>()->currentClip());
        // The clip lasts 30 frames; the extra one makes sure it is over, since a melee during a
        // strike would be ignored and the old clip name counted again.
        frames(31);
    }
    // With even odds, 30 strikes would miss one of the two clips about twice in a billion runs.
    EXPECT_THAT(seen, ::testing::Contains("StrikeA"));
    EXPECT_THAT(seen, ::testing::Contains("StrikeB"));
}

class ExplosionTest : public CombatTest {
  protected:
    // A blast at the origin, not yet active.
    explosionForce& blast(const std::vector<std::string>& sounds = {"Blast1", "Blast2"}) {
        ObjectRef object = world.createObject("Grenade Blast");
        // Left inactive so that the caller decides when the blast goes off, after the sounds and
        // the rotation are in place.
        object->setActive(false);
        object->addComponent<AudioSource>()->playOnAwake = false;
        explosionForce& boom = *object->addComponent<explosionForce>();
        for (const std::string& sound : sounds) {
            boom.explodeSounds.push_back(AudioClipRef(sound));
        }
        boom.myrotation = {0.f, 90.f, 0.f};
        return boom;
    }
};

TEST_F(ExplosionTest, ABlastAmongEnemiesHurtsThoseInReachPushesTheCrateBesideThemAndGoes) {
    // The reach is 5 m, measured to the collider and not to the object's centre: "Edge" has its
    // nearest point at 5.3 - 0.5 = 4.8 and is hurt, "Far" at 6 - 0.5 = 5.5 and is spared.
    Hurtable& near = hurtable("Near", {2.f, 0.f, 0.f});
    Hurtable& edge = hurtable("Edge", {0.f, 0.f, 5.3f});  // its sphere reaches into the radius
    Hurtable& far = hurtable("Far", {0.f, 0.f, -6.f});
    ObjectRef crate = world.createObject("Crate");
    crate->transform().setPosition({-3.f, 0.f, 0.f});
    crate->addComponent<BoxCollider>()->setSize({1.f, 1.f, 1.f});
    Rigidbody& body = *crate->addComponent<Rigidbody>();
    frames(1);
    explosionForce& boom = blast();
    // The blast removes its own object, after which `boom` must not be used. This reference can
    // still be asked whether the object exists.
    const ObjectRef blastObject = boom.gameObject().ref();
    blastObject->setActive(true);
    frames(1);
    EXPECT_THAT(near.hits, ElementsAre(150.f));
    EXPECT_THAT(edge.hits, ElementsAre(150.f)) << "no fall-off with distance";
    EXPECT_TRUE(far.hits.empty());
    EXPECT_TRUE(
        Quaternion::sameRotation(blastObject->transform().rotation(), Quaternion::fromEuler(0.f, 90.f, 0.f)));
    // A second frame, so that a physics step has followed the blast before the crate's velocity is
    // read.
    frames(1);
    // Pushed from a centre lowered by 3 m: 200 x (1 - 3 / 5) = 80 N along (-1, 1, 0) / sqrt 2, over one
    // physics step of 1/60 s on 1 kg.
    const float along = 80.f / std::sqrt(2.f) / 60.f;
    // About 0.94 m/s on each axis. The direction runs from the lowered centre (0, -3, 0) to the
    // crate at (-3, 0, 0), hence equal parts left and up; the 3 in the fall-off matches the
    // crate's distance from the blast itself, not the 4.24 m from the lowered centre.
    EXPECT_NEAR(body.velocity().x, -along, 0.02f);
    EXPECT_NEAR(body.velocity().y, along, 0.02f);
    // Removed waitTime (5 s) after its first frame.
    frames(60 * 5 - 4);
    // 298 frames after the blast was switched on, and 302 after the next four, which brackets the
    // 300 frames of 5 s with a little room on both sides.
    EXPECT_TRUE(blastObject);
    frames(4);
    EXPECT_FALSE(blastObject);
    EXPECT_EQ(errors(), 0u);
}

TEST_F(ExplosionTest, TheFirstSoundIsNeverPlayedSoOfTwoTheSecondAlwaysIs) {
    struct Case {
        std::vector<std::string> sounds;
        std::vector<std::string> expected;  // each appears, nothing else does
    };
    for (const Case& c : {Case{{"Blast1", "Blast2"}, {"Blast2"}},
                          Case{{"Blast1", "Blast2", "Blast3"}, {"Blast2", "Blast3"}}}) {
        // Forgets the sounds of the previous case, whose clips would otherwise be counted among
        // the 20 of this one.
        heard->clear();
        for (int i = 0; i < 20; ++i) {
            blast(c.sounds).gameObject().setActive(true);
        }
        frames(1);
        // Exactly one sound per blast. The count has to come first, because a check on each
        // element would also pass on an empty list.
        ASSERT_EQ(heardClips().size(), 20u);
        EXPECT_THAT(heardClips(), Each(::testing::AnyOfArray(c.expected)));
        for (const std::string& clip : c.expected) {
            EXPECT_THAT(heardClips(), ::testing::Contains(clip));
        }
        for (const AudioPlayback& p : heard->played()) {
            EXPECT_GE(p.pitch, 0.9f);
            EXPECT_LE(p.pitch, 1.f);
        }
    }
}

TEST_F(ExplosionTest, EachColliderInReachTakesTheDamageAndABlastWithOneSoundStillGoesOff) {
    Hurtable& twice = hurtable("Two Colliders", {1.f, 0.f, 0.f});
    // A second collider on the same object, also within reach. The damage goes out per collider,
    // so the one Hurtable is hit twice, for 300 in total.
    twice.gameObject().addComponent<BoxCollider>()->setSize({0.5f, 0.5f, 0.5f});
    frames(1);
    blast({"Blast1"}).gameObject().setActive(true);
    frames(1);
    EXPECT_THAT(twice.hits, ElementsAre(150.f, 150.f));
    // The first sound is never picked, so a list of one leaves nothing to play; the damage above
    // is dealt all the same.
    EXPECT_TRUE(heardClips().empty());
    EXPECT_EQ(errors(), 1u) << "too few sounds is a designer error";
}

class BarrierTest : public CombatTest {
  protected:
    BarrierTest() {
        ObjectRef object = world.createObject("Barrier");
        object->transform().setPosition({0.f, 1.f, 5.f});
        object->addComponent<BoxCollider>()->setSize({4.f, 2.f, 0.5f});
        barrier = &*object->addComponent<BarrierDestroyer>();
        // The parts get no collider of their own, so only the barrier's box can stop the ray in
        // blocked().
        for (int i = 0; i < 9; ++i) {
            ObjectRef part = world.createObject("Part " + std::to_string(i), object);
            barrier->Parts.push_back(part);
        }
        frames(1);
    }
    // A part counts as fallen once it has a Rigidbody; none is given one in the setup, so the
    // count starts at 0.
    int fallen() const {
        int count = 0;
        for (const ObjectRef& part : barrier->Parts) {
            count += part->getComponent<Rigidbody>() ? 1 : 0;
        }
        return count;
    }
    // The ray runs at half the barrier's height and would meet its front face at z = 5 - 0.25 =
    // 4.75, well within the 20 m.
    bool blocked() {
        return engine.system<PhysicsSystem>()->raycast({0.f, 1.f, 0.f}, Vector3::forward(), 20.f).has_value();
    }

    BarrierDestroyer* barrier = nullptr;
};

TEST_F(BarrierTest, EachHitDropsThePartsInOrderAndTheNinthOpensTheWay) {
    for (int hit = 1; hit <= 10; ++hit) {
        SCOPED_TRACE(hit);
        barrier->DamageBarrier();
        frames(1);
        EXPECT_FLOAT_EQ(barrier->strength(), 100.f - 10.f * static_cast<float>(hit));
        // The tenth hit finds no part left to drop: strength still falls to 0, but the count stays
        // at 9.
        EXPECT_EQ(fallen(), std::min(hit, 9));
        if (hit <= 9) {
            EXPECT_TRUE(barrier->Parts[hit - 1]->getComponent<Rigidbody>()) << "the parts fall in list order";
        }
        // The way opens with the last part, at hit 9, while strength is still 10; it does not wait
        // for strength to reach 0.
        EXPECT_EQ(blocked(), hit < 9);
    }
    EXPECT_EQ(errors(), 0u);
}

TEST_F(CombatTest, GunFireRestartsItsEffectFromStateZeroEachTimeItIsSwitchedOn) {
    ObjectRef flash = world.createObject("Muzzle Flash");
    flash->setActive(false);
    Animator& anim = *flash->addComponent<Animator>();
    anim.states.push_back(AnimatorStateRecord{"Idle", 1.f, true, 0});
    anim.states.push_back(AnimatorStateRecord{"0", 0.2f, false, 0});
    flash->addComponent<GunFire>();
    flash->setActive(true);
    // Read without stepping a frame, so the effect has to start during the activation itself.
    EXPECT_EQ(anim.currentStateInfo().name, "0");
    // Moves the animator away from "0" and lets it run, so that finding "0" at time 0 afterwards
    // can only come from switching the object on again.
    anim.play("Idle");
    frames(3);
    flash->setActive(false);
    flash->setActive(true);
    EXPECT_EQ(anim.currentStateInfo().name, "0");
    EXPECT_FLOAT_EQ(anim.currentStateInfo().normalizedTime, 0.f);
    EXPECT_EQ(errors(), 0u);
}

// Guns A, B, C (none carried) in a weapon order that lists A twice: A, B, A, C; the armory's gun numbers
// are 0 for C, 1 for A, 2 for B. The inventory is an object of its own, as the level places it.
struct Armed {
    ObjectRef holder;
    ObjectRef inventory;
    std::vector<ObjectRef> guns;

    static Armed build(World& world) {
        Armed armed;
        armed.holder = world.createObject("Weapon");
        // Both the holder and the inventory are handed back switched off, so that the test can set
        // the gun number before either of them starts.
        armed.holder->setActive(false);
        WeaponsManager& manager = *armed.holder->addComponent<WeaponsManager>();
        for (const char* name : {"A", "B", "C"}) {
            ObjectRef gun = world.createObject(name, armed.holder);
            gun->addComponent<WeaponBehaviour>()->haveWeapon = false;
            armed.guns.push_back(gun);
        }
        for (std::size_t index : {0u, 1u, 0u, 2u}) {
            manager.weaponOrder.push_back(armed.guns[index]);
        }
        armed.inventory = world.createObject("Inventory");
        armed.inventory->setActive(false);
        Inventory& inventory = *armed.inventory->addComponent<Inventory>();
        inventory._playerweapons = armed.holder->getComponent<WeaponsManager>();
        for (std::size_t index : {2u, 0u, 1u}) {
            inventory._weapons.push_back(armed.guns[index]->getComponent<WeaponBehaviour>());
        }
        return armed;
    }
    WeaponBehaviour& gun(std::size_t index) const { return *guns[index]->getComponent<WeaponBehaviour>(); }
};

TEST_F(CombatTest, TheInventoryArmsThePlayerWithTheArmorysGunAndTakesItOutFirstAtItsLaterPlace) {
    struct Case {
        int gunNum;
        int first;        // place in the weapon order
        std::size_t gun;  // A, B, C
    };
    // Gun number 1 is A, which stands at places 0 and 2 of the order, and the later place, 2, is
    // expected. C and B stand there once, at 3 and 1.
    for (const Case c : {Case{1, 2, 0}, Case{0, 3, 2}, Case{2, 1, 1}}) {
        SCOPED_TRACE(c.gunNum);
        const Armed armed = Armed::build(world);
        // Set before the inventory is switched on, so that it finds this case's number whenever it
        // reads it.
        GameManager::GunNum = c.gunNum;
        armed.inventory->setActive(true);
        armed.holder->setActive(true);
        frames(1);
        EXPECT_EQ(armed.holder->getComponent<WeaponsManager>()->currentWeapon, c.first);
        for (std::size_t g = 0; g < armed.guns.size(); ++g) {
            EXPECT_EQ(armed.gun(g).haveWeapon, g == c.gun);
            // The guns are never switched off while being built, so the other two being inactive
            // shows that they were put away.
            EXPECT_EQ(armed.guns[g]->activeSelf(), g == c.gun) << "the chosen gun is in hand";
        }
    }
    EXPECT_EQ(errors(), 0u);
}

}  // namespace
}  // namespace salvo::testing
