// The knife in the player's hand on a small rig stepped at 1/60 s: the stab on "Fire1" through the ray-cast
// fire component after its fixed delay, the grip switch on "Aim", the refusals while a knife clip plays,
// the grenade throw on "ThrowGrenade" with its count and interval, the weapon selector's calls by name, the
// ammunition display and the cameras' fields of view; and a thrown grenade blowing up where it lies.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/VirtualInput.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Text.h"
#include "game/GameSetup.h"
#include "game/combat/explosionForce.h"
#include "game/combat/knife.h"
#include "game/combat/meleeWeapon.h"
#include "kits/player/AmmoDisplay.h"
#include "kits/player/CameraLens.h"
#include "kits/player/GrenadeFuse.h"
#include "kits/player/GrenadeThrower.h"
#include "kits/player/RaycastFire.h"
#include "tests/game/GameTestSupport.h"
#include "tests/kits/PlayerRig.h"

namespace salvo::testing {
namespace {

using ::testing::ElementsAre;

class Hurtable : public Behaviour {
  public:
    // One entry per blow in the order received, so a test can check the number of hits and their
    // amounts in one comparison.
    std::vector<float> hits;
    void Damage(float amount) { hits.push_back(amount); }
    // Registers the method under the name "Damage", which is how a sender that knows nothing of
    // this type can reach it.
    static void describe(TypeBuilder<Hurtable>& type) { type.operation<&Hurtable::Damage>("Damage"); }
};

// Beside the knife on its object: it counts what the weapon selector tells the knife by name.
class SelectorSpy : public Behaviour {
  public:
    int retracted = 0;
    int normal = 0;
    void doRetract() { ++retracted; }
    void doNormal() { ++normal; }
    static void describe(TypeBuilder<SelectorSpy>& type) {
        // These names must match putAwayOperation and takeOutOperation as the fixture sets them,
        // or the counters stay at 0.
        type.operation<&SelectorSpy::doRetract>("doRetract").operation<&SelectorSpy::doNormal>("doNormal");
    }
};

Animation& clipPlayer(GameObject& object, const std::vector<std::pair<std::string, float>>& clips) {
    Animation& player = *object.addComponent<Animation>();
    // Nothing plays until a script asks for it, so a playing clip is always the work of the code
    // under test.
    player.playAutomatically = false;
    for (const auto& [name, length] : clips) {
        player.clips.push_back(AnimationClipRecord{name, length, false});
    }
    return player;
}

AudioSource& quietSource(GameObject& object) {
    // The reference points at a component held by the object, so it is good for as long as that
    // object keeps it.
    AudioSource& source = *object.addComponent<AudioSource>();
    source.playOnAwake = false;
    return source;
}

class KnifeTest : public ::testing::Test {
  protected:
    // Half the one-second interval between throws, so in the ordinary case a throw is over well
    // before the next may begin.
    static constexpr float ThrowLength = 0.5f;

    KnifeTest() : engine(quietSettings("combat")) {
        setUpEngine(engine);
        // Both test types are registered before any object carries one, because their methods are
        // called by name.
        engine.types().add<Hurtable>("Hurtable");
        engine.types().add<SelectorSpy>("SelectorSpy");
        controls = engine.system<VirtualInput>();
        engine.store().setFloat(MouseLook::SensitivityKey, 1.f);
        ObjectRef floor = world.createObject("Floor");
        // The box is 1 m thick and centred at -0.5, so its top lies at height 0, where the rig is
        // built.
        floor->transform().setPosition({0.f, -0.5f, 0.f});
        floor->addComponent<BoxCollider>()->setSize({80.f, 1.f, 80.f});
        rig = PlayerRig::build(world, {0.f, 0.f, 0.f}, 1);
        rig.gun(0).readyTime = 0.f;
        rig.camera->setTag(CameraLens::MainCameraTag);
        // This lens starts at 45 and the weapon camera's at 50, both away from the 65 and 32 they
        // are expected to reach, so the drift can be seen.
        rig.camera->addComponent<CameraLens>()->fieldOfView = 45.f;
        ObjectRef weaponCamera = world.createObject("Weapon Camera", rig.camera);
        weaponCamera->addComponent<CameraLens>()->fieldOfView = 50.f;

        knifeObject = world.createObject("Knife", rig.weapon);
        knifeObject->setLayer(PlayerLayer);
        // The lengths set the timing of the tests at 60 frames a second: a draw or a stab takes 30
        // frames, a grip switch 24, hiding 18.
        clips = &clipPlayer(*knifeObject, {{"ReadyA", 0.5f},
                                           {"StabA", 0.5f},
                                           {"StabB", 0.5f},
                                           {"SwitchA", 0.4f},
                                           {"SwitchB", 0.4f},
                                           {"HideA", 0.3f},
                                           {"HideB", 0.3f}});
        AudioSource& ready = quietSource(*knifeObject);
        // The attack source sits on a child object, so getComponent finds one source on each
        // object when the knife's two source fields are filled below.
        ObjectRef attackVoice = world.createObject("Knife Voice", knifeObject);
        AudioSource& attack = quietSource(*attackVoice);
        ObjectRef point = world.createObject("Ray Firer", knifeObject);
        point->transform().setLocalPosition({0.f, 0.f, 0.3f});
        point->addComponent<RaycastFire>();
        spy = &*knifeObject->addComponent<SelectorSpy>();

        thrower = world.createObject("Grenade Thrower", rig.camera);
        // Off until a throw switches it on, and off again when the throw ends, so its active flag
        // tells the tests whether a throw is under way.
        thrower->setActive(false);
        thrower->transform().setLocalPosition({0.f, 0.f, 0.6f});
        clipPlayer(*thrower, {{GrenadeThrower::ThrowClip, ThrowLength}});
        quietSource(*thrower);
        GrenadeThrower& hand = *thrower->addComponent<GrenadeThrower>();
        // The thrower is given the same weapons manager the tests use, so the grenade count they
        // set and read is the one it draws on.
        hand.weapons = rig.weapon->getComponent<WeaponsManager>();
        hand.throwSound = AudioClipRef("Throw");
        hand.grenade = grenadeTemplate();

        blade = &*knifeObject->addComponent<knife>();
        blade->player = rig.player;
        blade->rayfirer = point;
        blade->grenadethrower = thrower;
        blade->weaponcamera = weaponCamera;
        // The two poses differ mainly in height, -0.2 against -0.8: the knife drops out of view
        // during a throw and then comes back to the normal pose.
        blade->normalposition = {0.1f, -0.2f, 0.3f};
        blade->retractPos = {0.1f, -0.8f, 0.f};
        blade->readySource = knifeObject->getComponent<AudioSource>();
        blade->attackSource = attackVoice->getComponent<AudioSource>();
        blade->fireSounds.push_back(AudioClipRef("Stab"));
        blade->readySound = AudioClipRef("Ready");
        blade->fireAnimsA.push_back("StabA");
        blade->fireAnimsB.push_back("StabB");
        blade->readytoA = "ReadyA";
        blade->hideA = "HideA";
        blade->hideB = "HideB";
        blade->switchA = "SwitchA";
        blade->switchB = "SwitchB";
        (void)ready;
        (void)attack;

        // The rig was built with one gun, which has index 0, so the knife added here gets index 1.
        rig.weapons->weaponOrder.push_back(knifeObject);
        rig.weapons->currentWeapon = 1;  // the knife in hand
        // The selector calls these operations by name on the weapon object, where both the knife
        // and the spy sit.
        rig.weapons->putAwayOperation = "doRetract";
        rig.weapons->takeOutOperation = "doNormal";
    }
    // A grenade as a level's template holds it: a small ball with a body and a fuse, and its blast.
    ObjectRef grenadeTemplate() {
        ObjectRef blast = world.createObject("Blast");
        // The blast and the grenade are both templates and stay switched off, so they do not fall,
        // burn or explode themselves. What flies is a clone.
        blast->setActive(false);
        quietSource(*blast);
        explosionForce& boom = *blast->addComponent<explosionForce>();
        boom.explodeSounds.push_back(AudioClipRef("Blast1"));
        boom.explodeSounds.push_back(AudioClipRef("Blast2"));
        ObjectRef grenade = world.createObject("Grenade");
        grenade->setActive(false);
        grenade->addComponent<SphereCollider>()->setRadius(0.08f);
        grenade->addComponent<Rigidbody>()->mass = 0.4f;
        GrenadeFuse& fuse = *grenade->addComponent<GrenadeFuse>();
        // Together with the throw this fits into the 180 frames, or 3 s, that the explosion test
        // runs after the button is released.
        fuse.fuse = 2.5f;
        fuse.explosion = blast;
        return grenade;
    }
    void TearDown() override { printLogIfFailed(engine); }

    // The rig out and the knife's draw clip (0.5 s) over.
    void start() {
        // Tests change counts, clip lengths and the current weapon before calling start(), because
        // the rig comes to life here.
        rig.activate();
        // 32 frames are 0.533 s, just past the 0.5 s draw clip. A knife clip still playing would
        // make the knife refuse the first input.
        frames(32);
        // A failing ASSERT returns from this helper and not from the test that called it, so the
        // test body would still run on.
        ASSERT_FALSE(clips->isPlaying());
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine.step();
        }
    }
    std::int64_t frame() const { return engine.clock().frameCount(); }
    // Gives the frame number of each playback of the clip, in recorded order. The const_cast is
    // needed because recordedAudio takes an engine that is not const.
    std::vector<std::int64_t> heardFrames(const std::string& clip) const {
        std::vector<std::int64_t> found;
        for (const AudioPlayback& p : recordedAudio(const_cast<Engine&>(engine))->played()) {
            if (p.clip == clip) {
                found.push_back(p.frame);
            }
        }
        return found;
    }
    // The same search in seconds, for comparison with the times of trace events.
    std::vector<double> heardTimes(const std::string& clip) const {
        std::vector<double> found;
        for (const AudioPlayback& p : recordedAudio(const_cast<Engine&>(engine))->played()) {
            if (p.clip == clip) {
                found.push_back(p.time);
            }
        }
        return found;
    }
    // Stays empty unless traceAll() ran before the blows, since nothing else fills the trace.
    std::vector<double> meleeTimes() const {
        std::vector<double> found;
        for (const TraceEvent& event : trace) {
            if (event.kind == "player.melee") {
                found.push_back(event.time);
            }
        }
        return found;
    }
    // The sphere collider is what a ray or a blast can find, and the Hurtable beside it records
    // the damage.
    Hurtable& hurtable(const std::string& name, Vector3 position, float radius = 0.4f) {
        ObjectRef object = world.createObject(name);
        object->transform().setPosition(position);
        object->addComponent<SphereCollider>()->setRadius(radius);
        return *object->addComponent<Hurtable>();
    }
    void traceAll() {
        engine.setTraceObserver([this](const TraceEvent& event) { trace.push_back(event); });
    }

    Engine engine;
    // Bound to the engine above, so the engine must stay declared before it: members are
    // initialised in the order of declaration.
    World& world = engine.world();
    VirtualInput* controls = nullptr;
    PlayerRig rig;
    ObjectRef knifeObject;
    ObjectRef thrower;
    Animation* clips = nullptr;
    knife* blade = nullptr;
    SelectorSpy* spy = nullptr;
    std::vector<TraceEvent> trace;
};

TEST_F(KnifeTest, HoldingFire1StabsOncePerAttackClipAndEachStabHitsAfterItsFixedDelay) {
    traceAll();
    Hurtable& enemy = hurtable("Enemy", {0.f, 1.2f, 2.2f}, 1.f);  // right ahead of the blade
    start();
    controls->press("Fire1");
    // The stabs start near frames 1, 31, 61 and 91. A blow lands about 18 frames after its stab,
    // near 19, 49 and 79, so the fourth is still due when the run ends: four sounds but three
    // hits.
    frames(95);
    const std::vector<std::int64_t> stabs = heardFrames("Stab");
    ASSERT_EQ(stabs.size(), 4u);
    // Each stab starts on the first frame after the last one's 0.5 s clip has stopped: 30 frames apart.
    for (std::size_t i = 1; i < stabs.size(); ++i) {
        EXPECT_EQ(stabs[i] - stabs[i - 1], 30);
    }
    // The blow lands on the first frame 0.3 s of scaled time into each stab, through the melee fire.
    const std::vector<double> started = heardTimes("Stab");
    const std::vector<double> hits = meleeTimes();
    ASSERT_EQ(hits.size(), 3u);
    for (std::size_t i = 0; i < hits.size(); ++i) {
        // The small allowance covers rounding in the clock. The upper bound of one frame shows
        // that the blow falls on the first frame at or after the delay.
        EXPECT_GE(hits[i] - started[i], knife::StabDelay - 1e-6);
        EXPECT_LT(hits[i] - started[i], knife::StabDelay + 1.0 / 60.0);
    }
    EXPECT_THAT(enemy.hits, ElementsAre(50.f, 50.f, 50.f));
    EXPECT_EQ(engine.log().count(LogLevel::Error), 0u);
}

TEST_F(KnifeTest, AimAndFire1InOneFrameSwitchTheGripAndRefuseTheStab) {
    start();
    controls->press("Aim");
    controls->press("Fire1");
    frames(1);
    // Aim is let go after one frame, or the grip would switch again later. Fire1 stays down, so
    // the stab comes as soon as the switch clip ends.
    controls->release("Aim");
    EXPECT_FALSE(blade->isA);
    EXPECT_EQ(clips->currentClip(), "SwitchB");
    frames(22);  // the switch clip (0.4 s) is over on the 24th frame: the stab waits for it
    EXPECT_TRUE(heardFrames("Stab").empty());
    // 23 frames have run without a stab. Three more pass the end of the 0.4 s clip at 24 frames,
    // and the held button now takes effect.
    frames(3);
    ASSERT_EQ(heardFrames("Stab").size(), 1u);
    EXPECT_EQ(clips->currentClip(), "StabB") << "grip B stabs with its own clips";
    EXPECT_EQ(heardFrames("Ready").size(), 2u) << "the draw and the switch";
}

TEST_F(KnifeTest, AnAxisCountsOnlyAboveATenth) {
    struct Case {
        float value;
        bool used;
    };
    start();
    // The limit itself does not count: 0.1 is ignored, while 0.1001 is enough for both axes.
    for (const Case c : {Case{0.1f, false}, Case{0.1001f, true}}) {
        SCOPED_TRACE(c.value);
        // The grip is compared with its value before the press and not with a fixed one, so the
        // check holds whichever grip the case starts in.
        const bool gripBefore = blade->isA;
        const std::size_t stabsBefore = heardFrames("Stab").size();
        controls->setAxis("Aim", c.value);
        frames(1);
        controls->setAxis("Aim", 0.f);
        EXPECT_EQ(blade->isA != gripBefore, c.used);
        // 30 frames are 0.5 s and outlast the 0.4 s switch clip, without which the knife would
        // refuse the stab that follows.
        frames(30);
        controls->setAxis("Fire1", c.value);
        frames(1);
        controls->setAxis("Fire1", 0.f);
        EXPECT_EQ(heardFrames("Stab").size() - stabsBefore, c.used ? 1u : 0u);
        // 40 frames are about 0.67 s, so a 0.5 s stab is over before the next case begins.
        frames(40);
    }
}

TEST_F(KnifeTest, ThrowsAGrenadeAtMostOncePerSecondWhileAnyAreLeft) {
    rig.weapons->grenades = 2;
    start();
    controls->press("ThrowGrenade");
    frames(1);
    EXPECT_TRUE(thrower->activeSelf());
    EXPECT_TRUE(blade->retract);
    EXPECT_EQ(rig.weapons->grenades, 1);
    // The throw time is kept in time since the scene was loaded, so anything compared with it must
    // use that same clock.
    EXPECT_FLOAT_EQ(rig.weapons->lastGrenadeThrowTime,
                    static_cast<float>(engine.clock().timeSinceSceneLoad()));
    // Held on: the throw is over after 0.5 s, but the next waits until a second has passed.
    frames(35);
    EXPECT_FALSE(thrower->activeSelf());
    EXPECT_FALSE(blade->retract);
    EXPECT_EQ(rig.weapons->grenades, 1);
    // This makes 61 frames, just over a second, so the button still held starts the second throw
    // and takes the last grenade.
    frames(25);
    EXPECT_EQ(rig.weapons->grenades, 0);
    EXPECT_TRUE(thrower->activeSelf());
    // Two more seconds with the button down would allow further throws, so the count of 0 is what
    // stops them.
    frames(120);
    EXPECT_FALSE(thrower->activeSelf()) << "none left: no more throws";
    EXPECT_EQ(rig.weapons->grenades, 0);
    EXPECT_EQ(heardFrames("Throw").size(), 2u);
    // Two grenades came out; the knife eased into its retracted pose during each throw and back.
    EXPECT_TRUE(Vector3::approxEqual(knifeObject->transform().localPosition(), blade->normalposition, 1e-3f));
}

TEST_F(KnifeTest, AThrowClipLongerThanASecondLetsASecondThrowStartThatTheFirstOneEnds) {
    // At 1.5 s the clip outlasts the one-second interval, so a second throw can start half a
    // second before the first has ended.
    thrower->getComponent<Animation>()->clips[0].length = 1.5f;
    rig.weapons->grenades = 5;
    start();
    controls->press("ThrowGrenade");
    frames(1);
    const std::int64_t first = frame();
    // 61 frames after the first throw is about 1.02 s, just past the interval. One grenade of five
    // is gone, not two.
    frames(61);  // a second later the second throw has started, its thrower still busy with the first
    controls->release("ThrowGrenade");
    EXPECT_TRUE(blade->retract);
    EXPECT_EQ(rig.weapons->grenades, 4) << "the thrower takes no grenade while its clip plays";
    // The first routine's end (1.5 s) clears the pose and switches the thrower off while the second waits.
    while (frame() < first + 91) {
        frames(1);
    }
    EXPECT_FALSE(blade->retract);
    EXPECT_FALSE(thrower->activeSelf());
    EXPECT_EQ(engine.log().count(LogLevel::Error), 0u);
}

TEST_F(KnifeTest, WhileHeldTheAmmoDisplayShowsNoneAndTheFieldsOfViewDriftBack) {
    ObjectRef hud = world.createObject("Hud");
    AmmoDisplay& display = *hud->addComponent<AmmoDisplay>();
    display.weaponObject = rig.weapon;
    display.ammoText = world.createObject("Ammo", hud)->addComponent<Text>();
    display.grenadeText = world.createObject("Grenades", hud)->addComponent<Text>();
    rig.weapons->grenades = 2;
    // The fixture puts the knife in hand. This test starts with the gun, so that the selector has
    // a weapon to change from and the display has a count to lose.
    rig.weapons->currentWeapon = 0;
    start();
    EXPECT_EQ(display.ammoText->text(), "30");
    EXPECT_EQ(display.grenadeText->text(), "2");
    EXPECT_EQ(rig.weapons->currentAmmoDisplay, rig.gun(0).bulletsLeft);
    // The knife has not been brought out yet, so each later count comes from one of the
    // SelectWeapon calls below.
    EXPECT_EQ(spy->normal, 0);
    rig.weapons->SelectWeapon(1);
    EXPECT_EQ(spy->normal, 1) << "the selector calls doNormal as it brings the knife out";
    frames(1);
    EXPECT_EQ(rig.weapons->currentAmmoDisplay, 0);
    EXPECT_FALSE(rig.weapons->aimShown);
    // Five seconds is long enough for both lenses to come within 0.1 of their resting values, from
    // 45 up to 65 and from 50 down to 32.
    frames(300);
    EXPECT_EQ(rig.weapons->currentAmmoDisplay, 0);
    EXPECT_EQ(display.ammoText->text(), "0");
    EXPECT_NEAR(rig.camera->getComponent<CameraLens>()->fieldOfView, 65.f, 0.1f);
    EXPECT_NEAR(world.find("Weapon Camera")->getComponent<CameraLens>()->fieldOfView, 32.f, 0.1f);
    // Grip B is set by hand so that the check for grip A at the end shows the draw resetting it.
    blade->isA = false;
    rig.weapons->SelectWeapon(0);
    EXPECT_EQ(spy->retracted, 1) << "and doRetract as it puts the knife away";
    EXPECT_FALSE(knifeObject->activeSelf());
    rig.weapons->SelectWeapon(1);
    EXPECT_EQ(spy->normal, 2);
    EXPECT_TRUE(blade->isA) << "drawn again in grip A";
    EXPECT_EQ(clips->currentClip(), "ReadyA");
}

TEST_F(KnifeTest, AThrownGrenadeBlowsUpWhereItLiesHurtingThoseInReachAndPushingACrate) {
    traceAll();
    // A wall 6 m ahead stops the grenade; two enemies stand near its foot, one far beyond it.
    ObjectRef wall = world.createObject("Wall");
    // The wall is 1 m deep around z = 6.5, so its near face is at z = 6, and it reaches from the
    // floor to a height of 3 m.
    wall->transform().setPosition({0.f, 1.5f, 6.5f});
    wall->addComponent<BoxCollider>()->setSize({20.f, 3.f, 1.f});
    Hurtable& left = hurtable("Left", {-1.5f, 0.4f, 4.5f});
    Hurtable& right = hurtable("Right", {1.5f, 0.4f, 4.5f});
    Hurtable& far = hurtable("Far", {0.f, 0.4f, 14.f});
    ObjectRef crate = world.createObject("Crate");
    // A 1 m cube centred at height 0.5 rests on the floor. It stands to the right of the throw, so
    // a push away from the blast shows as movement along positive x.
    crate->transform().setPosition({3.f, 0.5f, 5.5f});
    crate->addComponent<BoxCollider>()->setSize({1.f, 1.f, 1.f});
    Rigidbody& body = *crate->addComponent<Rigidbody>();
    body.mass = 2.f;
    rig.health->hitPoints = 1000.f;  // the thrower stands near the edge of the blast
    rig.weapons->grenades = 1;
    start();
    controls->press("ThrowGrenade");
    frames(1);
    controls->release("ThrowGrenade");
    // 180 frames are 3 s, longer than the 2.5 s fuse, which leaves a moment for the crate to move.
    frames(60 * 3);
    std::vector<TraceEvent> blasts;
    for (const TraceEvent& event : trace) {
        if (event.kind == "player.grenadeBlast") {
            blasts.push_back(event);
        }
    }
    // An ASSERT and not an EXPECT, because the next lines read the first element.
    ASSERT_EQ(blasts.size(), 1u);
    const Vector3 at{blasts[0].fields["x"].get<float>(), blasts[0].fields["y"].get<float>(),
                     blasts[0].fields["z"].get<float>()};
    EXPECT_GT(at.z, 4.f);
    EXPECT_LT(at.z, 6.1f);
    EXPECT_LT(at.y, 0.5f) << "it fell to the ground before it blew";
    // One entry of 150 for each enemy: the blast hurts a target in reach once.
    EXPECT_THAT(left.hits, ElementsAre(150.f));
    EXPECT_THAT(right.hits, ElementsAre(150.f));
    EXPECT_TRUE(far.hits.empty());
    EXPECT_GT(body.velocity().x, 0.1f) << "the crate is pushed away from the blast";
    // The velocity shows the push, and the position shows that the crate really slid from its
    // start at x = 3.
    EXPECT_GT(crate->transform().position().x, 3.005f);
    EXPECT_FALSE(world.find("Grenade(Clone)")) << "the grenade is gone";
    EXPECT_EQ(rig.weapons->grenades, 0);
}

TEST_F(KnifeTest, AGunsMeleeStrikeHitsOnceThroughItsAttachmentFiredelayAfterTheButton) {
    // The rifle butt: the gun's own clip outlasts the attachment's strike, so the hit is dealt in time.
    ObjectRef gunObject = rig.guns[0];
    WeaponBehaviour& gun = rig.gun(0);
    clipPlayer(*gunObject, {{"Bash", 0.6f}});
    ObjectRef attachment = world.createObject("Rifle Melee", gunObject);
    // Off at first, like the thrower: the gun switches the attachment on for a strike and off
    // again when its own clip ends.
    attachment->setActive(false);
    attachment->setLayer(PlayerLayer);
    clipPlayer(*attachment, {{"Butt", 0.4f}});
    AudioSource& voice = quietSource(*attachment);
    ObjectRef point = world.createObject("Butt Point", attachment);
    point->addComponent<RaycastFire>();
    meleeWeapon& butt = *attachment->addComponent<meleeWeapon>();
    butt.attackSound = AudioClipRef("Swish");
    butt.attackSource = attachment->getComponent<AudioSource>();
    butt.attackAnims.push_back("Butt");
    butt.rayfirer = point;
    gun.meleeObject = attachment;
    // The gun's clip lasts 0.6 s and the attachment's 0.4 s, and the hit is due at 0.2 s, so the
    // attachment stays active long enough to deal it.
    gun.meleeClip = "Bash";
    (void)voice;
    rig.weapons->currentWeapon = 0;
    // With a radius of 1 the near side of the sphere is at about z = 0.6, directly ahead of the
    // gun.
    Hurtable& enemy = hurtable("Enemy", {0.f, 1.2f, 1.6f}, 1.f);
    start();
    controls->press("Melee");
    frames(1);
    controls->release("Melee");
    const double struck = engine.clock().time();
    // Ten frames are 0.167 s after the strike began, still short of the 0.2 s delay.
    frames(10);
    EXPECT_TRUE(enemy.hits.empty()) << "not before firedelay (0.2 s)";
    controls->press("Melee");  // during the strike: ignored by the gun and the attachment
    frames(1);
    controls->release("Melee");
    // 51 frames, or 0.85 s, have now passed since the strike began, enough for the hit, the end of
    // the 0.6 s clip and any wrongly accepted second strike to show.
    frames(40);
    EXPECT_THAT(enemy.hits, ElementsAre(RaycastFire::MeleeDamage));
    EXPECT_EQ(heardFrames("Swish").size(), 1u);
    EXPECT_FALSE(attachment->activeSelf()) << "switched off once the gun's clip has played";
    EXPECT_GT(engine.clock().time() - struck, 0.6);
    EXPECT_EQ(engine.log().count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace salvo::testing
