// The NPC kit's attack component on real physics: a shot at the agent's aim point at once, the burst
// while the target stays valid, the fire interval, the magazine and its reload, melee reach, and where a
// hit's damage goes (a body part, another agent's damage handler, the player's hit points).

#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsTypes.h"
#include "kits/npc/BodyPartDamage.h"
#include "kits/npc/CharacterDamage.h"
#include "kits/npc/NPCAttack.h"
#include "kits/npc/NpcAgent.h"
#include "kits/player/PlayerHealth.h"
#include "tests/kits/KitTestSupport.h"

namespace salvo::testing {
namespace {

class Shooter : public NpcAgent {
  public:
    void GoToPosition(Vector3 /*position*/, bool /*runToPos*/) override {}
    void stopzombieanim() override {}
    void againrunzombieanim() override {}
    void startSpawnNPC() override {}
    void setRoute(const Ref<WaypointGroup>& /*group*/, int /*firstWaypoint*/) override {}
    void startRotateTowards(Vector3 /*position*/, float /*rotationSpeed*/, float /*turnTimer*/) override {}
    static void describe(TypeBuilder<Shooter>& /*type*/) {}
};

class NpcAttackTest : public KitTest {
  protected:
    NpcAttackTest() : KitTest(0.05) {
        registerPhysicsTypes(engine.types());
        engine.addSystem(std::make_unique<PhysicsSystem>(engine));
        engine.types().add<Shooter>("Shooter");

        ObjectRef shooterObject = world.createObject("Shooter");
        shooterObject->addComponent<BoxCollider>()->setSize({0.6f, 1.8f, 0.6f});  // skipped by its shots
        shooter = shooterObject->addComponent<Shooter>();
        shooter->eyeHeight = 0.5f;
        attack = shooterObject->addComponent<NPCAttack>();
        attack->spread = 0.f;
        attack->damage = 10.f;

        // The player 10 m ahead: a box body with hit points.
        player = world.createObject("Player");
        player->transform().setPosition({0.f, 0.f, 10.f});
        player->addComponent<BoxCollider>()->setSize({0.8f, 2.f, 0.8f});
        health = player->addComponent<PlayerHealth>();
        health->setEnabled(false);  // only its hit points take part
        shooter->playerObj = player;
        shooter->playerTransform = player;
        shooter->target = player;
        shooter->lastVisibleTargetPosition = {0.f, 0.5f, 10.f};
        frames(1);
    }

    Ref<Shooter> shooter;
    Ref<NPCAttack> attack;
    ObjectRef player;
    Ref<PlayerHealth> health;
};

TEST_F(NpcAttackTest, AShotHitsTheAimPointAtOnceAndABurstGoesOnAtItsInterval) {
    attack->burstSize = 3;
    attack->fireInterval = 0.12f;  // the next shot on the third frame of 0.05 s after one
    EXPECT_TRUE(attack->Fire());
    EXPECT_FLOAT_EQ(health->hitPoints, 90.f) << "the first shot at once";
    frames(2);
    EXPECT_FLOAT_EQ(health->hitPoints, 90.f);
    EXPECT_FALSE(attack->Fire()) << "inside the fire interval";
    frames(1);
    EXPECT_FLOAT_EQ(health->hitPoints, 80.f);
    frames(3);
    EXPECT_FLOAT_EQ(health->hitPoints, 70.f);
    frames(4);
    EXPECT_FLOAT_EQ(health->hitPoints, 70.f) << "a burst of three";
    EXPECT_EQ(attack->bulletsLeft, 27);

    // A target that is no longer valid ends the burst.
    EXPECT_TRUE(attack->Fire());
    shooter->target = {};
    frames(4);
    EXPECT_FLOAT_EQ(health->hitPoints, 60.f);
    EXPECT_EQ(errors(), 0u);
}

TEST_F(NpcAttackTest, AnEmptyMagazineReloadsBeforeTheNextShot) {
    attack->magazineSize = 2;
    attack->bulletsLeft = 2;
    attack->reloadTime = 1.f;
    attack->fireInterval = 0.f;
    EXPECT_TRUE(attack->Fire());
    frames(1);
    EXPECT_TRUE(attack->Fire());
    EXPECT_TRUE(attack->reloading);
    frames(1);
    EXPECT_FALSE(attack->Fire());
    EXPECT_FLOAT_EQ(health->hitPoints, 80.f);
    frames(20);
    EXPECT_FALSE(attack->reloading);
    EXPECT_EQ(attack->bulletsLeft, 2);
    EXPECT_TRUE(attack->Fire());
    EXPECT_FLOAT_EQ(health->hitPoints, 70.f);
}

TEST_F(NpcAttackTest, ShotsSpreadByTheSeededRandomNumbers) {
    attack->spread = 6.f;
    health->hitPoints = 1000.f;
    attack->fireInterval = 0.f;
    attack->magazineSize = 100;
    attack->bulletsLeft = 100;
    for (int i = 0; i < 20; ++i) {
        attack->Fire();
        frames(1);
    }
    // At 10 m a 0.8 m wide body takes only the shots that strayed less than about 2.3 degrees sideways:
    // some of the twenty, not all.
    EXPECT_GT(health->hitPoints, 800.f);
    EXPECT_LT(health->hitPoints, 1000.f);
}

TEST_F(NpcAttackTest, AHitOnAnotherAgentNamesTheShooterAndABodyPartScalesIt) {
    ObjectRef enemy = world.createObject("Enemy");
    enemy->transform().setPosition({0.f, 0.f, 5.f});
    Ref<Shooter> enemyAgent = enemy->addComponent<Shooter>();
    enemyAgent->factionNum = 1;
    shooter->factionNum = 2;
    Ref<CharacterDamage> handler = enemy->addComponent<CharacterDamage>();
    handler->hitPoints = 60.f;
    ObjectRef chest = world.createObject("Chest", enemy);
    chest->transform().setLocalPosition({0.f, 0.5f, 0.f});
    chest->addComponent<BoxCollider>()->setSize({0.6f, 0.6f, 0.4f});
    chest->addComponent<BodyPartDamage>()->damageMultiplier = 2.f;
    frames(1);

    shooter->target = enemy;
    shooter->TargetAIComponent = enemyAgent;
    shooter->lastVisibleTargetPosition = {0.f, 0.5f, 5.f};
    EXPECT_TRUE(attack->Fire());
    EXPECT_FLOAT_EQ(handler->hitPoints, 40.f);
    EXPECT_EQ(enemyAgent->target, shooter->object())
        << "hurt below 0.65 of its start, it turns on the shooter";
    EXPECT_FLOAT_EQ(health->hitPoints, 100.f) << "the body in front took the shot";
}

TEST_F(NpcAttackTest, AMeleeStrikeReachesOnlyANearTarget) {
    attack->melee = true;
    attack->meleeReach = 1.5f;
    attack->fireInterval = 0.f;
    EXPECT_TRUE(attack->Fire());
    EXPECT_FLOAT_EQ(health->hitPoints, 100.f) << "10 m away";
    player->transform().setPosition({0.f, 0.f, 1.4f});
    frames(1);
    EXPECT_TRUE(attack->Fire());
    EXPECT_FLOAT_EQ(health->hitPoints, 90.f);
    EXPECT_EQ(attack->bulletsLeft, 30) << "strikes use no rounds";
}

// The player hears each shot from where the shooter stands; a shooter with nowhere to play it from is
// one error line, not one a shot.
TEST_F(NpcAttackTest, EachShotSoundsFromTheShooter) {
    registerAudioTypes(engine.types());
    AudioClips clips;
    clips.add(AudioClip{"RifleShot", 0.3, ""});
    auto backend = std::make_unique<HeadlessAudioBackend>(engine);
    const HeadlessAudioBackend& heard = *backend;
    engine.addSystem(std::make_unique<AudioSystem>(engine, std::move(clips), std::move(backend)));
    attack->fireSound = AudioClipRef("RifleShot");
    attack->burstSize = 2;
    attack->fireInterval = 0.04f;  // the next shot on the next frame
    EXPECT_TRUE(attack->Fire());
    frames(3);
    EXPECT_EQ(errors(), 1u) << "no source yet";

    shooter->gameObject().transform().setPosition({3.f, 0.f, 0.f});
    shooter->gameObject().addComponent<AudioSource>()->playOnAwake = false;
    EXPECT_TRUE(attack->Fire());
    frames(3);
    ASSERT_EQ(heard.played().size(), 2u);
    for (const AudioPlayback& shot : heard.played()) {
        EXPECT_EQ(shot.clip, "RifleShot");
        EXPECT_EQ(shot.object, "Shooter");
        EXPECT_FLOAT_EQ(shot.position.x, 3.f);
    }
    EXPECT_EQ(errors(), 1u);
}

}  // namespace
}  // namespace salvo::testing
