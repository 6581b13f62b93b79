// The NPC kit's damage handler and body parts (hits passed on, death raised once, head-shot kills counted
// under their conditions) and the tactical AI kit's health, which reports its death to the wave spawner.

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/events/DesignerEvent.h"
#include "kits/npc/BodyPartDamage.h"
#include "kits/npc/CharacterDamage.h"
#include "kits/npc/HeadshotRelay.h"
#include "kits/tacticalai/EnemyDeathListener.h"
#include "kits/tacticalai/EnemyHealth.h"
#include "tests/kits/KitTestSupport.h"

namespace salvo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Stands in for the level's wave spawner and for whatever a designer event reaches.
class DeathReports : public Behaviour, public EnemyDeathListener {
  public:
    // Names in order of arrival with repeats kept, so a match on a single name also proves that
    // the death was reported once.
    std::vector<std::string> reports;
    void UnRegisterSpawnTarget(ObjectRef target) { reports.push_back(target ? target->name() : "(none)"); }
    // Both routes end in the same list: EnemyHealth calls this through the listener interface,
    // while CharacterDamage reaches UnRegisterSpawnTarget through its OnDeath event.
    void enemyDied(ObjectRef enemy) override { UnRegisterSpawnTarget(enemy); }
    static void describe(TypeBuilder<DeathReports>& type) {
        // The fixture looks the operation up by this text to build its event call, so the two
        // spellings must agree.
        type.operation<&DeathReports::UnRegisterSpawnTarget>("UnRegisterSpawnTarget");
    }
};

// The clip name has to match the head's headshotSound and the name headshotSounds() counts.
AudioClips headshotClips() {
    AudioClips clips;
    clips.add(AudioClip{"HeadShot", 0.5, ""});
    return clips;
}

// An enemy with 100 hit points, a head as its child that doubles damage, and a recording spawner,
// listener and audio back end to show what a hit sets off.
class NpcKitTest : public KitTest {
  protected:
    NpcKitTest() {
        registerAudioTypes(engine.types());
        auto backend = std::make_unique<HeadlessAudioBackend>(engine);
        // Taken before the move below, after which `backend` is null; the audio system then owns
        // the object this points to.
        heard = backend.get();
        engine.addSystem(std::make_unique<AudioSystem>(engine, headshotClips(), std::move(backend)));
        relay = &engine.addSystem(std::make_unique<HeadshotRelay>());
        relay->setListener([this] { ++headshots; });
        engine.types().add<DeathReports>("Spawner");
        spawner = &*world.createObject("Spawner")->addComponent<DeathReports>();

        enemy = world.createObject("Enemy");
        enemy->addComponent<AudioSource>()->playOnAwake = false;
        handler = &*enemy->addComponent<CharacterDamage>();
        const TypeInfo* type = engine.types().find<DeathReports>();
        // The call carries the enemy as its fixed argument, which is why a death shows up in the
        // reports as "Enemy".
        handler->OnDeath.add(
            EventCall{spawner->object(), type, type->operation("UnRegisterSpawnTarget"), Value(enemy)});
        ObjectRef headObject = world.createObject("Head", enemy);
        headObject->transform().setPosition({0.f, 1.8f, 0.f});
        head = &*headObject->addComponent<BodyPartDamage>();
        head->damageMultiplier = 2.f;
        head->headshotSound = AudioClipRef("HeadShot");
    }
    // A close, non-explosive hit by the player.
    static BodyPartHit playerShot(float amount, Vector3 from = {0.f, 1.8f, -10.f}) {
        return BodyPartHit{amount, from, true, false};
    }
    std::size_t headshotSounds() const {
        std::size_t n = 0;
        for (const AudioPlayback& p : heard->played()) {
            // The list of played sounds is not cleared between frames, so this is a total since
            // the start of the test.
            n += p.clip == "HeadShot" ? 1 : 0;
        }
        return n;
    }

    HeadlessAudioBackend* heard = nullptr;
    HeadshotRelay* relay = nullptr;
    int headshots = 0;
    DeathReports* spawner = nullptr;
    ObjectRef enemy;
    // Unlike the `enemy` reference, which tests false once the object is removed, these plain
    // pointers give no sign of it and must not be used after that.
    CharacterDamage* handler = nullptr;
    BodyPartDamage* head = nullptr;
};

TEST_F(NpcKitTest, DamageHandlerRaisesItsDeathEventOnceAtZero) {
    handler->Damage(60.f);
    EXPECT_THAT(spawner->reports, IsEmpty());
    handler->Damage(40.f);  // exactly 0 is dead
    EXPECT_THAT(spawner->reports, ElementsAre("Enemy"));
    EXPECT_TRUE(handler->dead());
    // A dead handler ignores further damage: the hit points stay at 0 instead of going to -10, and
    // no second report follows.
    enemy->sendMessage("Damage", Value(10.f));
    EXPECT_THAT(spawner->reports, ElementsAre("Enemy"));
    EXPECT_FLOAT_EQ(handler->hitPoints, 0.f);
    EXPECT_EQ(errors(), 0u);
}

TEST_F(NpcKitTest, BodyPartPassesScaledDamageOnAndTheDamageMessageHurtsOnce) {
    // 10 doubled by the head's multiplier takes 20 from 100.
    head->hit(BodyPartHit{10.f, {}, false, false});
    EXPECT_FLOAT_EQ(handler->hitPoints, 80.f);
    // "Damage" sent to the head and its parents reaches the enemy's hit points once, unscaled.
    head->gameObject().sendMessageUpwards("Damage", Value(5.f));
    // If the head passed the message on as well, the enemy would lose another 10 and stand at 65.
    EXPECT_FLOAT_EQ(handler->hitPoints, 75.f);
    // This message does go through the body part, so 5 becomes 10 and 75 drops to 65.
    head->gameObject().sendMessage("ApplyDamage", Value(5.f));
    EXPECT_FLOAT_EQ(handler->hitPoints, 65.f);
    EXPECT_EQ(headshots, 0);
}

TEST_F(NpcKitTest, KillingHeadShotByThePlayerCountsOnceWithSoundAndEffect) {
    ObjectRef effect = world.createObject("BloodSpray");
    effect->setActive(false);
    head->headshotEffect = effect;
    // 50 doubled is exactly the enemy's 100 hit points, so this hit kills.
    head->hit(playerShot(50.f));
    EXPECT_EQ(headshots, 1);
    frames(1);  // sounds reach the back end at the end of the frame
    EXPECT_EQ(headshotSounds(), 1u);
    // The copy keeps the template's inactive flag, so look it up by name among all roots.
    ObjectRef spray;
    for (const ObjectRef& root : world.roots()) {
        if (root->name() == "BloodSpray(Clone)") {
            spray = root;
        }
    }
    ASSERT_TRUE(spray);
    EXPECT_FLOAT_EQ(spray->transform().position().y, 1.8f);

    head->hit(playerShot(50.f));  // already counted since it was enabled
    EXPECT_EQ(headshots, 1);
    frames(1);
    EXPECT_EQ(headshotSounds(), 1u);

    // Switching the part off and on clears its counted mark, so the next hit can count again.
    head->setEnabled(false);
    head->setEnabled(true);
    // What matters is that the hit points are at or below 0 after the hit, not that this hit
    // brought them there, so even 1 point of damage counts.
    head->hit(playerShot(1.f));  // the enemy is still at or below 0
    EXPECT_EQ(headshots, 2);
    EXPECT_EQ(errors(), 0u);
}

TEST_F(NpcKitTest, HeadShotNeedsEveryCondition) {
    struct Case {
        const char* name;
        BodyPartHit hit;
        bool withSound;
        bool counts;
    };
    // Each case after the first breaks one condition. 60 doubled is lethal, while 40 doubled
    // leaves 20. The shots come from the head's own height, so the z value is the distance: 14.9
    // counts and 15 no longer does.
    const Case cases[] = {
        {"counted", {60.f, {0.f, 1.8f, -14.9f}, true, false}, true, true},
        {"not lethal", {40.f, {0.f, 1.8f, -1.f}, true, false}, true, false},
        {"not from the player", {60.f, {0.f, 1.8f, -1.f}, false, false}, true, false},
        {"an explosion", {60.f, {0.f, 1.8f, -1.f}, true, true}, true, false},
        {"from 15 units", {60.f, {0.f, 1.8f, -15.f}, true, false}, true, false},
        {"no head-shot sound", {60.f, {0.f, 1.8f, -1.f}, true, false}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headshots = 0;
        // Without this, hit points left at or below 0 by an earlier case would turn "not lethal"
        // into a kill.
        handler->hitPoints = 100.f;
        head->setEnabled(false);
        head->setEnabled(true);
        head->headshotSound = c.withSound ? AudioClipRef("HeadShot") : AudioClipRef();
        head->hit(c.hit);
        EXPECT_EQ(headshots, c.counts ? 1 : 0);
        // A head without a sound is not just silent: the shot is not counted or marked at all.
        EXPECT_EQ(head->headshotCounted(), c.counts);
    }
}

TEST_F(NpcKitTest, ThePlayersHitComesFromTheObjectTaggedPlayer) {
    head->PlayerHit(10.f);
    EXPECT_FLOAT_EQ(handler->hitPoints, 100.f) << "with no player there is nobody to fire";
    EXPECT_EQ(errors(), 1u);

    ObjectRef player = world.createObject("Player");
    player->setTag("Player");
    player->transform().setPosition({0.f, 1.8f, -20.f});
    // 45 doubled takes 90 and leaves 10, which the hit of 5 from 5 units away then finishes as a
    // head shot.
    head->PlayerHit(45.f);  // too far for a head shot, but it hurts
    EXPECT_FLOAT_EQ(handler->hitPoints, 10.f);
    player->transform().setPosition({0.f, 1.8f, -5.f});
    head->PlayerHit(5.f);
    EXPECT_EQ(headshots, 1);
    EXPECT_EQ(errors(), 1u);
}

TEST_F(NpcKitTest, DeadBodiesAreRemovedAfterTheirLifetime) {
    ObjectRef soldier = world.createObject("Soldier");
    soldier->addComponent<EnemyHealth>()->bodyLifetime = 1.f;
    ObjectRef kept = world.createObject("Kept");
    // A negative lifetime keeps the body for good.
    kept->addComponent<EnemyHealth>()->bodyLifetime = -1.f;
    handler->Damage(100.f);  // the default lifetime: 3 s
    soldier->sendMessage("Damage", Value(100.f));
    kept->sendMessage("Damage", Value(100.f));

    frames(3);  // 0.75 s
    EXPECT_TRUE(soldier);
    // Five frames of 0.25 s make 1.25 s: past the soldier's 1 s, short of the enemy's 3 s.
    frames(2);
    EXPECT_FALSE(soldier);
    EXPECT_TRUE(enemy);
    // Thirteen frames in all, 3.25 s, which is past the default lifetime too.
    frames(8);
    EXPECT_FALSE(enemy);
    EXPECT_TRUE(kept);
}

TEST_F(NpcKitTest, HeadShotWithNobodyCountingIsOneErrorLine) {
    relay->setListener({});
    head->hit(playerShot(100.f));
    // The head marks the shot as counted even though no listener took it; the error line is the
    // only other trace.
    EXPECT_TRUE(head->headshotCounted());
    EXPECT_EQ(errors(), 1u);
}

TEST_F(NpcKitTest, TacticalHealthReportsItsDeathOnceToTheFirstActiveEnabledSpawner) {
    ObjectRef soldier = world.createObject("Soldier");
    EnemyHealth& health = *soldier->addComponent<EnemyHealth>();
    // Spawners earlier in the scene but on an inactive level object, or switched off, are not the running
    // level's.
    spawner->gameObject().setActive(false);
    // Both spawners to be passed over are created before the running one, so a search that took
    // the first it found would leave running.reports empty.
    DeathReports& off = *world.createObject("Spawner1")->addComponent<DeathReports>();
    off.setEnabled(false);
    DeathReports& running = *world.createObject("Spawner2")->addComponent<DeathReports>();

    soldier->sendMessage("Damage", Value(99.f));
    EXPECT_THAT(running.reports, IsEmpty());
    // 99 and 1 make up the full 100, so death comes with this message, and the one after it must
    // add no second report.
    soldier->sendMessage("Damage", Value(1.f));
    soldier->sendMessage("Damage", Value(1.f));
    EXPECT_THAT(running.reports, ElementsAre("Soldier"));
    EXPECT_THAT(spawner->reports, IsEmpty());
    EXPECT_THAT(off.reports, IsEmpty());
    EXPECT_TRUE(health.dead());
    EXPECT_EQ(errors(), 0u);
}

TEST_F(NpcKitTest, TacticalHealthWithoutASpawnerLogsOneLine) {
    // The fixture's spawner is the only one in this world, so with it inactive the death has
    // nowhere to go.
    spawner->gameObject().setActive(false);
    ObjectRef soldier = world.createObject("Soldier");
    soldier->addComponent<EnemyHealth>()->Damage(100.f);
    EXPECT_EQ(errors(), 1u);
}

}  // namespace
}  // namespace salvo::testing
