// A friendly agent answering the player's use action, through the player kit's real use ray: the follow
// toggle and its spacing, the replies, who does not answer, and the joke line after many rapid uses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/physics/SphereCollider.h"
#include "tests/game/AgentTestSupport.h"

namespace salvo::testing {
namespace {

class AICommandsTest : public AgentTest {
  protected:
    // An agent just in front of the player (who stands at z = -10 facing +z), met by the use ray at its
    // head, a child of its object.
    AI& companion(int faction, bool followOnUse) {
        AI& ai = idleAgentAt("Companion", {0.f, 0.f, -8.3f}, [&](AI& a) {
            a.factionNum = faction;
            a.followOnUse = followOnUse;
            a.followFx1 = AudioClipRef("CompanionFollow1");
            a.followFx2 = AudioClipRef("CompanionFollow2");
            a.stayFx1 = AudioClipRef("CompanionStay1");
            a.stayFx2 = AudioClipRef("CompanionStay2");
        });
        ObjectRef head = world.createObject("Head", ai.object());
        head->setLayer(AgentLayer + 1);
        head->transform().setLocalPosition({0.f, 1.6f, -0.8f});
        head->addComponent<SphereCollider>()->setRadius(0.15f);
        return ai;
    }
    void use() {
        rig.health->useOperation = "CommandNPC";
        rig.health->Use();
        frames(1);
    }
    std::vector<std::string> voice() {
        std::vector<std::string> lines;
        for (const AudioPlayback& p : recordedAudio(engine)->played()) {
            lines.push_back(p.clip);
        }
        return lines;
    }
};

TEST_F(AICommandsTest, UsesTogglesFollowingWithARepliesAndTwoUsesCloseTogetherToggleOnce) {
    AI& ai = companion(1, true);
    start();
    seconds(1.0);
    use();
    EXPECT_TRUE(ai.followPlayer);
    EXPECT_TRUE(ai.turning) << "it turns to the player";
    ASSERT_EQ(voice().size(), 1u);
    EXPECT_EQ(voice()[0].rfind("CompanionFollow", 0), 0u) << voice()[0];

    seconds(0.3);
    use();
    EXPECT_TRUE(ai.followPlayer) << "0.3 s after the last accepted use";
    EXPECT_EQ(voice().size(), 1u);

    ai.startPosition = {5.f, 0.f, 5.f};
    seconds(0.3);
    use();
    EXPECT_FALSE(ai.followPlayer);
    EXPECT_TRUE(Vector3::approxEqual(ai.startPosition, ai.transform().position(), 1e-4f))
        << "it guards where it was told to stay";
    ASSERT_EQ(voice().size(), 2u);
    EXPECT_EQ(voice()[1].rfind("CompanionStay", 0), 0u) << voice()[1];
    EXPECT_EQ(errors(), 0u);
}

TEST_F(AICommandsTest, AnEnemyAFriendWithoutFollowOnUseOrADisabledFriendDoesNotAnswer) {
    struct Case {
        const char* name;
        int faction;
        bool followOnUse;
        bool enabled;
    };
    for (const Case& c : {Case{"faction 2", 2, true, true}, Case{"without followOnUse", 1, false, true},
                          Case{"disabled, as its death leaves it", 1, true, false}}) {
        SCOPED_TRACE(c.name);
        AI& ai = companion(c.faction, c.followOnUse);
        ai.jokeFx = AudioClipRef("CompanionJoke");
        ai.orderedMove = true;
        start();
        seconds(1.0);
        ai.setEnabled(c.enabled);
        for (int i = 0; i < 40; ++i) {
            use();
        }
        EXPECT_FALSE(ai.followPlayer);
        EXPECT_TRUE(ai.orderedMove);
        EXPECT_FALSE(ai.turning);
        EXPECT_EQ(ai.jokeCount, 0);
        EXPECT_TRUE(voice().empty());
        world.destroy(ai.object());
        frames(1);
    }
}

TEST_F(AICommandsTest, ThirtyFourRapidUsesPlayTheJokeAndThirtyThreeDoNot) {
    AI& ai = companion(1, true);
    ai.jokeFx = AudioSystem::of(engine)->clip("CompanionJoke");  // with its length: 3 s
    start();
    seconds(1.0);
    const auto jokes = [&] {
        int n = 0;
        for (const std::string& clip : voice()) {
            n += clip == "CompanionJoke" ? 1 : 0;
        }
        return n;
    };
    for (int i = 0; i < 33; ++i) {
        ai.CommandNPC();
        seconds(0.1);
    }
    EXPECT_EQ(jokes(), 0);
    EXPECT_EQ(ai.jokeCount, 33);
    ai.CommandNPC();
    frames(1);
    EXPECT_EQ(jokes(), 1);
    EXPECT_EQ(ai.jokeCount, 0);

    // While the joke plays, the follow toggle goes on but its reply is held back.
    const std::size_t before = voice().size();
    const bool following = ai.followPlayer;
    seconds(0.6);
    ai.CommandNPC();
    frames(1);
    EXPECT_NE(ai.followPlayer, following);
    EXPECT_EQ(voice().size(), before);

    // A pause of half a second starts the count again, without counting that use.
    for (int i = 0; i < 20; ++i) {
        ai.CommandNPC();
        seconds(0.1);
    }
    EXPECT_EQ(ai.jokeCount, 21);
    seconds(0.5);
    ai.CommandNPC();
    EXPECT_EQ(ai.jokeCount, 0);
}

}  // namespace
}  // namespace salvo::testing
