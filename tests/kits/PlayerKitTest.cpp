// The player kit: the player's death asks the level controller for a delayed failure and tells the player
// object "Die", once; the look control takes the stored sensitivity when it starts.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/store/PreferenceStore.h"
#include "kits/player/MouseLook.h"
#include "kits/player/PlayerDeathListener.h"
#include "kits/player/PlayerHealth.h"
#include "tests/kits/KitTestSupport.h"

namespace salvo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What the level controller and the player's other components hear, in order, on one shared list.
struct Heard {
    // One list for all listeners, because separate ones would lose the order between the
    // controller's call and "Die".
    std::vector<std::string> calls;
};

// Can be reached in two ways, through the PlayerDeathListener interface or through the named
// operation. Both end in the same recorded line, so the tests do not depend on which one is used.
// heard has to be set before either is called.
class FakeLevelController : public Behaviour, public PlayerDeathListener {
  public:
    Heard* heard = nullptr;
    void DelayLevelFailed(float delay) {
        // std::to_string writes six decimals, "2.000000" for 2, which is why the test builds its
        // expected text with the same function.
        heard->calls.push_back("DelayLevelFailed " + std::to_string(delay));
    }
    void playerDied(float failDelay) override { DelayLevelFailed(failDelay); }
    static void describe(TypeBuilder<FakeLevelController>& type) {
        type.operation<&FakeLevelController::DelayLevelFailed>("DelayLevelFailed");
    }
};

class DeathListener : public Behaviour {
  public:
    Heard* heard = nullptr;
    // The object's name is recorded to show who received the message.
    void Die() { heard->calls.push_back("Die " + gameObject().name()); }
    static void describe(TypeBuilder<DeathListener>& type) { type.operation<&DeathListener::Die>("Die"); }
};

// The fixture creates no level controller. Tests that need one call addController, which leaves
// the case without a controller open to the others.
class PlayerKitTest : public KitTest {
  protected:
    PlayerKitTest() {
        engine.types().add<FakeLevelController>("GamePlay");
        engine.types().add<DeathListener>("DeathListener");
        player = world.createObject("Player");
        health = &*player->addComponent<PlayerHealth>();
        player->addComponent<DeathListener>()->heard = &heard;
    }
    void addController() { world.createObject("Level")->addComponent<FakeLevelController>()->heard = &heard; }

    Heard heard;
    ObjectRef player;
    PlayerHealth* health = nullptr;
};

TEST_F(PlayerKitTest, DeathFailsTheLevelAfterTwoSecondsThenTellsThePlayerToDieOnce) {
    addController();
    // Sent by name, as other components would do it. 60 of 100 points leaves 40, so nothing is
    // reported yet.
    player->sendMessage("Damage", Value(60.f));
    EXPECT_THAT(heard.calls, IsEmpty());
    player->sendMessage("Damage", Value(39.5f));  // 0.5 left: below 1
    EXPECT_THAT(heard.calls, ElementsAre("DelayLevelFailed " + std::to_string(2.f), "Die Player"));
    EXPECT_TRUE(health->dead());

    health->Damage(10.f);
    EXPECT_EQ(heard.calls.size(), 2u);
    // Damage after death still lowers the points, 0.5 - 10 = -9.5, but makes no further calls.
    EXPECT_FLOAT_EQ(health->hitPoints, -9.5f);
    EXPECT_EQ(errors(), 0u);
}

TEST_F(PlayerKitTest, DiesOnlyBelowOneHitPoint) {
    addController();
    struct Case {
        float damage;
        bool dies;
    };
    // The edge lies at 1 point: 99 damage leaves exactly 1 and the player lives, while 99.01
    // leaves 0.99 and kills.
    for (const Case c : {Case{99.f, false}, Case{99.01f, true}, Case{100.f, true}, Case{250.f, true}}) {
        SCOPED_TRACE(c.damage);
        heard.calls.clear();
        // A fresh object for each case starts with full points again.
        ObjectRef other = world.createObject("Other");
        PlayerHealth& h = *other->addComponent<PlayerHealth>();
        h.Damage(c.damage);
        EXPECT_EQ(h.dead(), c.dies);
        EXPECT_EQ(heard.calls.size(), c.dies ? 1u : 0u);  // the controller's call; "Die" goes to "Other"
    }
}

TEST_F(PlayerKitTest, WithoutALevelControllerLogsOneLineAndStillDies) {
    health->Damage(100.f);
    // The missing controller costs one logged line, and the player object is still told to die.
    EXPECT_THAT(heard.calls, ElementsAre("Die Player"));
    EXPECT_EQ(errors(), 1u);
}

TEST_F(PlayerKitTest, InactiveLevelControllerIsNotTheScenes) {
    ObjectRef level = world.createObject("Level");
    level->addComponent<FakeLevelController>()->heard = &heard;
    // An inactive controller counts as none, so the outcome is the same as without one.
    level->setActive(false);
    health->Damage(100.f);
    EXPECT_THAT(heard.calls, ElementsAre("Die Player"));
    EXPECT_EQ(errors(), 1u);
}

TEST_F(PlayerKitTest, DamageThatIsNotANumberIsRefusedWithOneLine) {
    addController();
    // Comparisons with NaN are false, so points turned into NaN would never be below 1 and the
    // player could not die. The value therefore has to be refused before it is subtracted.
    health->Damage(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(health->hitPoints, 100.f);
    EXPECT_EQ(errors(), 1u);
    health->Damage(100.f);  // still dies afterwards
    EXPECT_TRUE(health->dead());
}

TEST_F(PlayerKitTest, MouseLookTakesTheStoredSensitivityWhenItStarts) {
    ObjectRef pivot = world.createObject("Pivot");
    MouseLook& unset = *pivot->addComponent<MouseLook>();
    // Values other than 0, so that the zeros below can only come from the start.
    unset.sensitivity = 5.f;
    unset.sensitivityAmount = 5.f;
    frames(1);
    EXPECT_FLOAT_EQ(unset.sensitivity, 0.f);  // no stored value reads 0
    EXPECT_FLOAT_EQ(unset.sensitivityAmount, 0.f);

    engine.store().setFloat("Sensitivity", 3.5f);
    MouseLook& stored = *world.createObject("Pivot2")->addComponent<MouseLook>();
    EXPECT_FLOAT_EQ(stored.sensitivity, 0.f);  // not before it starts
    frames(1);
    EXPECT_FLOAT_EQ(stored.sensitivity, 3.5f);
    EXPECT_FLOAT_EQ(stored.sensitivityAmount, 3.5f);
    // Changing the stored value now must not reach a look control that has already started.
    engine.store().setFloat("Sensitivity", 1.f);
    frames(1);
    EXPECT_FLOAT_EQ(stored.sensitivity, 3.5f);  // read once, at start
}

}  // namespace
}  // namespace salvo::testing
