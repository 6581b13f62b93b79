// The player kit's guns and player component: a gun fires at its interval from the middle of the view,
// empties its magazine and reloads with the reload cue, scores a head shot through a body part, hurts
// nobody behind a wall and never the shooter; switching waits for the hands and the gun's ready time; the
// hurt cue plays inside its bands; the use action calls what the player looks at within reach.

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/store/PreferenceStore.h"
#include "kits/npc/BodyPartDamage.h"
#include "kits/npc/CharacterDamage.h"
#include "kits/npc/HeadshotRelay.h"
#include "kits/player/PlayerCues.h"
#include "tests/kits/KitTestSupport.h"
#include "tests/kits/PlayerRig.h"

namespace salvo::testing {
namespace {

using ::testing::ElementsAre;

// A frame lasts 1/60 s, so the frame counts below read as time: 15 frames are 0.25 s and 60 frames
// are one second.
constexpr double Step = 1.0 / 60.0;

// Records the cues in the order they are asked for instead of playing anything. It is a Behaviour
// as well, so it can sit on an object of its own; the fixture sets no link from the rig to it.
class Cues : public Behaviour, public PlayerCues {
  public:
    std::vector<std::string> played;
    void playHurtCue() override { played.emplace_back("hurt"); }
    void playReloadCue() override { played.emplace_back("reload"); }
    static void describe(TypeBuilder<Cues>& /*type*/) {}
};

// Something a friendly agent would be: it takes the use call.
class Commandable : public Behaviour {
  public:
    int commanded = 0;
    void CommandNPC() { ++commanded; }
    static void describe(TypeBuilder<Commandable>& type) {
        // The use test puts this same string in useOperation. If only one of the two is renamed,
        // the use action no longer finds the method.
        type.operation<&Commandable::CommandNPC>("CommandNPC");
    }
};

class PlayerWeaponTest : public KitTest {
  protected:
    // Component types are registered before the first object that uses them is created. The rig is
    // left inactive at the end, so a test can still tune its guns before start() runs the first
    // frames.
    PlayerWeaponTest() : KitTest(Step) {
        registerPhysicsTypes(engine.types());
        registerAudioTypes(engine.types());
        AudioClips clips;
        // The clip's name must stay equal to the one enemy() gives to headshotSound.
        clips.add(AudioClip{"HeadShot", 0.5, ""});
        engine.addSystem(
            std::make_unique<AudioSystem>(engine, clips, std::make_unique<HeadlessAudioBackend>(engine)));
        engine.types().add<Cues>("Cues");
        engine.types().add<Commandable>("Commandable");
        engine.addSystem(std::make_unique<PhysicsSystem>(engine));
        engine.addSystem(std::make_unique<HeadshotRelay>()).setListener([this] { ++headshots; });
        engine.store().setFloat(MouseLook::SensitivityKey, 1.f);
        ObjectRef floor = world.createObject("Floor");
        floor->transform().setPosition({0.f, -0.5f, 0.f});
        floor->addComponent<BoxCollider>()->setSize({60.f, 1.f, 60.f});
        cues = &*world.createObject("Cue Player")->addComponent<Cues>();
        rig = PlayerRig::build(world, {0.f, 0.f, 0.f});
        // With no spread and no recoil each shot follows the middle of the view exactly, which the
        // head shot needs: the head is only 0.15 m in radius and stands 10 m away.
        for (std::size_t i = 0; i < rig.guns.size(); ++i) {
            WeaponBehaviour& gun = rig.gun(i);
            gun.spread = 0.f;
            gun.aimSpread = 0.f;
            gun.recoilUp = 0.f;
            gun.recoilSide = 0.f;
        }
    }
    // An enemy standing at z with its head at the player's eye height.
    CharacterDamage& enemy(float z) {
        ObjectRef body = world.createObject("Enemy");
        body->transform().setPosition({0.f, 0.f, z});
        CapsuleCollider& capsule = *body->addComponent<CapsuleCollider>();
        // The body capsule reaches from 0 to 1.4 m (0.7 plus and minus half its height) and the
        // head sphere from 1.45 to 1.75 m. A level shot from the eye height of 1.6 m therefore
        // passes over the body and can only meet the head.
        capsule.setRadius(0.3f);
        capsule.setHeight(1.4f);
        capsule.setCenter({0.f, 0.7f, 0.f});
        body->addComponent<AudioSource>()->playOnAwake = false;
        CharacterDamage& damage = *body->addComponent<CharacterDamage>();
        ObjectRef head = world.createObject("Head", body);
        head->transform().setLocalPosition({0.f, 1.6f, 0.f});
        head->addComponent<SphereCollider>()->setRadius(0.15f);
        BodyPartDamage& part = *head->addComponent<BodyPartDamage>();
        part.damageMultiplier = 4.f;
        part.headshotSound = AudioClipRef("HeadShot");
        return damage;
    }
    // Call this after the guns are tuned and the targets placed, since activating the rig starts
    // all its parts together.
    void start() {
        rig.activate();
        frames(2);
    }
    // The button is down for exactly one frame. No frame follows the release, so the caller's next
    // frame is the first one with the button up.
    void tap(const std::string& button) {
        controls.press(button);
        frames(1);
        controls.release(button);
    }
    // Counts since the start of the test, not since the last call, so later expectations are
    // running totals.
    int shots() const { return static_cast<int>(traced("player.shot").size()); }

    PlayerRig rig;
    Cues* cues = nullptr;
    int headshots = 0;
};

TEST_F(PlayerWeaponTest, FiresAtItsIntervalEmptiesTheMagazineAndReloadsWithTheCue) {
    WeaponBehaviour& gun = rig.gun(0);
    gun.fireInterval = 0.25f;
    gun.magazineSize = 5;
    gun.bulletsLeft = 5;
    gun.reserveAmmo = 7;
    gun.readyTime = 0.f;
    start();
    controls.press("Fire1");
    frames(60);  // a second: shots at 0, 0.25, 0.5, 0.75 and 1.0 s less a frame
    // The shots at 0, 0.25, 0.5 and 0.75 s fall within these 60 frames; the fifth comes in the
    // next block.
    EXPECT_EQ(shots(), 4);
    frames(60);
    EXPECT_EQ(shots(), 5);  // the magazine is empty
    EXPECT_EQ(gun.bulletsLeft, 0);
    controls.release("Fire1");
    frames(1);
    tap("Fire1");  // pulling an empty gun's trigger reloads it
    EXPECT_TRUE(gun.reloading);
    EXPECT_THAT(cues->played, ElementsAre("reload"));
    ASSERT_EQ(traced("player.reload").size(), 1u);
    // 80 frames are 1.33 s, still inside the reload. The 15 more below make 95 frames, or 1.58 s,
    // which is past its end.
    frames(80);  // 1.5 s
    EXPECT_EQ(gun.bulletsLeft, 0);
    frames(15);
    controls.press("Fire1");
    frames(1);
    EXPECT_FALSE(gun.reloading);
    // The reload moved five rounds from the reserve into the empty magazine: 7 - 5 = 2.
    EXPECT_EQ(gun.reserveAmmo, 2);
    EXPECT_EQ(gun.bulletsLeft, 4);  // 5 in, one fired at once
    // The reload button with 2 left beside the magazine tops it up with both.
    controls.release("Fire1");
    // Only the missing round is moved: the magazine goes from 4 to 5 and the reserve from 2 to 1.
    tap("Reload");
    frames(95);
    frames(1);
    EXPECT_EQ(gun.bulletsLeft, 5);
    EXPECT_EQ(gun.reserveAmmo, 1);
    EXPECT_EQ(errors(), 0u);
}

TEST_F(PlayerWeaponTest, BurstsStopAtTheirLengthUntilTheTriggerIsLetGo) {
    WeaponBehaviour& gun = rig.gun(0);
    // At 0.05 s a shot, a second of holding the trigger would give about twenty shots, so a count
    // of three can only come from the burst length.
    gun.fireInterval = 0.05f;
    gun.burstLength = 3;
    gun.readyTime = 0.f;
    start();
    controls.press("Fire1");
    frames(60);
    EXPECT_EQ(shots(), 3);
    const double started = gun.fireStartTime;
    controls.release("Fire1");
    frames(1);
    controls.press("Fire1");
    frames(30);
    EXPECT_EQ(shots(), 6);
    // A new pull of the trigger sets a new start time, which tells one burst from the next.
    EXPECT_GT(gun.fireStartTime, started);
}

TEST_F(PlayerWeaponTest, AHeadShotThroughABodyPartCountsAndAWallStopsTheShot) {
    rig.gun(0).readyTime = 0.f;
    rig.gun(0).damage = 30.f;
    CharacterDamage& target = enemy(10.f);
    start();
    tap("Fire1");
    // The head multiplies the damage by four: 100 - 120 = -20. Hit points are not clamped at zero.
    EXPECT_FLOAT_EQ(target.hitPoints, 100.f - 4.f * 30.f);
    EXPECT_TRUE(target.dead());
    EXPECT_EQ(headshots, 1);
    const std::vector<TraceEvent> hits = traced("player.shot");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].fields["hit"], "Head");
    // The distance is measured to the surface of the head: 10 - 0.15 = 9.85 m.
    EXPECT_NEAR(hits[0].fields["distance"].get<float>(), 9.85f, 0.01f);

    // Behind a wall another one is not hurt.
    ObjectRef wall = world.createObject("Wall");
    // The second line of fire is at x = 5, clear of the first enemy. The wall spans x from 4 to 6
    // and y from -0.5 to 2.5, so it covers the eye height.
    wall->transform().setPosition({5.f, 1.f, 5.f});
    wall->addComponent<BoxCollider>()->setSize({2.f, 3.f, 0.2f});
    CharacterDamage& hidden = enemy(10.f);
    hidden.gameObject().transform().setPosition({5.f, 0.f, 10.f});
    rig.player->transform().setPosition({5.f, 0.f, 0.f});
    frames(20);
    tap("Fire1");
    EXPECT_FLOAT_EQ(hidden.hitPoints, 100.f);
    // Had the second shot not been fired, the last event would still name the head, so this also
    // shows that there was one.
    EXPECT_EQ(traced("player.shot").back().fields["hit"], "Wall");
}

TEST_F(PlayerWeaponTest, SwitchingWaitsForTheHandsAndTheReadyTimeAndTraces) {
    rig.weapons->switchTime = 0.5f;
    rig.gun(1).readyTime = 0.5f;
    start();
    EXPECT_TRUE(rig.guns[0]->activeSelf());
    EXPECT_FALSE(rig.guns[1]->activeSelf());
    tap("Next Weapon");
    EXPECT_EQ(rig.weapons->currentWeapon, 1);
    EXPECT_TRUE(rig.guns[1]->activeSelf());
    EXPECT_FALSE(rig.guns[0]->activeSelf());
    controls.press("Fire1");
    // The two waits add up to 0.5 + 0.5 = 1 s. The tap took one frame, so this makes 58 frames,
    // and the three below bring it to 61.
    frames(57);  // just under 1 s since the switch
    EXPECT_EQ(shots(), 0);
    frames(3);
    EXPECT_EQ(shots(), 1);
    EXPECT_EQ(traced("player.shot")[0].fields["weapon"], "Gun 2");
    controls.release("Fire1");
    tap("Next Weapon");
    tap("Next Weapon");
    EXPECT_EQ(rig.weapons->currentWeapon, 0);  // round the list
    std::vector<std::string> switched;
    for (const TraceEvent& event : traced("player.weaponSwitch")) {
        switched.push_back(event.fields["weapon"].get<std::string>());
    }
    EXPECT_THAT(switched, ElementsAre("Gun 2", "Gun 3", "Gun 1"));
    // There is no gun 7 among three: the request logs one error and the current gun stays.
    rig.weapons->SelectWeapon(7);
    EXPECT_EQ(errors(), 1u);
    EXPECT_EQ(rig.weapons->currentWeapon, 0);
}

TEST_F(PlayerWeaponTest, AimingFollowsTheAimButtonAndSlidesTheGunToTheSights) {
    start();
    controls.press("Aim");
    frames(30);
    EXPECT_TRUE(rig.health->zoomed);
    EXPECT_FLOAT_EQ(rig.sights->zoomProgress, 1.f);
    EXPECT_TRUE(
        Vector3::approxEqual(rig.weapon->transform().localPosition(), rig.sights->aimPosition, 1e-4f));
    controls.release("Aim");
    frames(1);
    EXPECT_FALSE(rig.health->zoomed);
}

TEST_F(PlayerWeaponTest, HurtCuePlaysOnlyForHitPointsStrictlyInsideItsBands) {
    start();
    struct Case {
        float before;
        bool cue;
    };
    // The value before the damage decides: 30 gives no cue although the hit leaves 29.9, and 29.9
    // does give one. The rows at 70 and 180 show the same at other upper edges.
    const std::vector<Case> cases = {{20.f, false},  {20.5f, true}, {29.9f, true},  {30.f, false},
                                     {65.f, true},   {70.f, false}, {110.f, false}, {115.f, true},
                                     {165.f, false}, {179.f, true}, {180.f, false}, {100.f, false}};
    for (const Case& c : cases) {
        cues->played.clear();
        rig.health->hitPoints = c.before;
        rig.player->sendMessage("Damage", Value(0.1f));
        EXPECT_EQ(!cues->played.empty(), c.cue) << "hit points before " << c.before;
    }
}

TEST_F(PlayerWeaponTest, UseCallsTheFirstBehaviourOfferingTheOperationWithinReach) {
    rig.health->useOperation = "CommandNPC";
    ObjectRef ally = world.createObject("Ally");
    // The near side of the sphere is at 1.8 - 0.3 = 1.5 m, within the 2 m reach. After the move
    // below it is at 2.3 m, out of reach.
    ally->transform().setPosition({0.f, 1.6f, 1.8f});
    ally->addComponent<SphereCollider>()->setRadius(0.3f);
    ally->addComponent<Cues>();  // offers nothing
    Commandable& first = *ally->addComponent<Commandable>();
    // Two components offer the operation, to show that the search ends at the first one and does
    // not call both.
    Commandable& second = *ally->addComponent<Commandable>();
    start();
    tap("Use");
    EXPECT_EQ(first.commanded, 1);
    EXPECT_EQ(second.commanded, 0);
    EXPECT_EQ(traced("player.use").size(), 1u);
    // Beyond 2 m nothing is reached.
    ally->transform().setPosition({0.f, 1.6f, 2.6f});
    frames(1);
    tap("Use");
    EXPECT_EQ(first.commanded, 1);
}

}  // namespace
}  // namespace salvo::testing
