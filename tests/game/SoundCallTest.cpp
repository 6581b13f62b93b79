/*
 * Checks which scene's cue player the static SoundCall::instance handle points to as scenes come
 * and go, and that cues played through it reach the audio. A test loads a scene, steps the engine
 * so that the new player can take the handle over, plays clips and steps again before reading the
 * recorded playbacks. The handle is shared by the whole process, so each test begins by checking
 * that the previous engine left it empty.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/content/SceneManager.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/GameSetup.h"
#include "game/level/SoundCall.h"
#include "tests/game/GameTestSupport.h"

namespace salvo::testing {
namespace {

using ::testing::ElementsAre;

class SoundCallTest : public ::testing::Test {
  protected:
    SoundCallTest() : engine(quietSettings("sound")) {
        setUpEngine(engine);
        heard = recordedAudio(engine);
    }
    // Every test starts after another engine was torn down: its cue player must not linger as a handle
    // into a freed world (the sanitizer build would catch the read).
    void SetUp() override { EXPECT_FALSE(SoundCall::instance); }
    void TearDown() override { printLogIfFailed(engine); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine.step();
        }
    }
    std::string sharedName() const {
        return SoundCall::instance ? SoundCall::instance->gameObject().name() : std::string("<none>");
    }
    // Lists everything heard since the engine started, so later checks in a test repeat the
    // earlier cues.
    std::vector<std::string> heardClips() const {
        std::vector<std::string> clips;
        for (const AudioPlayback& p : heard->played()) {
            clips.push_back(p.object + ":" + p.clip);
        }
        return clips;
    }

    Engine engine;
    HeadlessAudioBackend* heard = nullptr;
};

TEST_F(SoundCallTest, TheFirstCuePlayerBecomesSharedOnItsFirstFrame) {
    ASSERT_TRUE(engine.scenes().loadSceneNow("Menu"));
    EXPECT_FALSE(SoundCall::instance) << "taken over on the first frame, not at load";
    frames(1);
    EXPECT_EQ(sharedName(), "MenuCues");
}

TEST_F(SoundCallTest, EachNewScenesCuePlayerTakesOverOnItsFirstFrameAndTheSharedOneSurvives) {
    ASSERT_TRUE(engine.scenes().loadSceneNow("Menu"));
    frames(1);
    ASSERT_EQ(sharedName(), "MenuCues");
    // Being kept alive is what lets this object outlast the scene switch that follows.
    EXPECT_TRUE(SoundCall::instance->gameObject().keptAlive());

    ASSERT_TRUE(engine.scenes().loadScene("Level"));
    frames(1);  // the switch happens at the end of this frame
    EXPECT_EQ(engine.scenes().activeSceneName(), "Level");
    EXPECT_EQ(sharedName(), "MenuCues") << "the new one has not had its first frame yet";
    frames(1);
    EXPECT_EQ(sharedName(), "LevelCues");
    // The replaced player is kept, not destroyed, but cues go through the new one with its own clips.
    EXPECT_TRUE(engine.world().find("MenuCues"));
    SoundCall& cues = *SoundCall::instance;
    cues.PlaySound(cues.PickSound);
    frames(1);
    EXPECT_THAT(heardClips(), ElementsAre("LevelCues:LevelPick"));
    EXPECT_FLOAT_EQ(heard->played().at(0).volume, 0.8f);
    EXPECT_TRUE(heard->played().at(0).oneShot);

    // A scene without a cue player keeps the shared one.
    ASSERT_TRUE(engine.scenes().loadScene("Plain"));
    // The first frame ends with the switch, the second is the new scene's first, when a player
    // there would take over.
    frames(2);
    EXPECT_EQ(engine.scenes().activeSceneName(), "Plain");
    EXPECT_EQ(sharedName(), "LevelCues");
    SoundCall::instance->PlaySound(SoundCall::instance->ClickSound.at(0));
    frames(1);
    EXPECT_THAT(heardClips(), ElementsAre("LevelCues:LevelPick", "LevelCues:Click"));

    // Back to a scene with its own player: that one wins again.
    ASSERT_TRUE(engine.scenes().loadScene("Menu"));
    frames(2);
    EXPECT_EQ(sharedName(), "MenuCues");
    // Both menu players are named MenuCues, so the name alone cannot tell the new one from the
    // old; the handles are compared instead.
    EXPECT_NE(SoundCall::instance, engine.world().findObjectsOfType<SoundCall>().front())
        << "the first menu's player is still around but is not the shared one";
    EXPECT_EQ(engine.log().count(LogLevel::Error), 0u);
}

TEST_F(SoundCallTest, TwoCuesInOneFrameBothSound) {
    ASSERT_TRUE(engine.scenes().loadSceneNow("Level"));
    frames(1);
    SoundCall& cues = *SoundCall::instance;
    cues.PlaySound(cues.WinSound);
    cues.PlaySound(cues.ClickSound.at(0));
    frames(1);
    EXPECT_THAT(heardClips(), ElementsAre("LevelCues:Win", "LevelCues:Click"));
    // An equal frame number shows that the second cue did not wait for the first to end.
    EXPECT_EQ(heard->played().at(0).frame, heard->played().at(1).frame);
}

TEST_F(SoundCallTest, ACuePlayedDuringTheAudioPauseIsHeardWhenItEnds) {
    ASSERT_TRUE(engine.scenes().loadSceneNow("Level"));
    frames(1);
    AudioSystem& audio = *AudioSystem::of(engine);
    audio.setPaused(true);
    SoundCall& cues = *SoundCall::instance;
    cues.PlaySound(cues.PickSound);
    // Long enough that a cue let through during the pause would show up in the list, which must
    // still be empty.
    frames(30);
    EXPECT_TRUE(heard->played().empty());
    audio.setPaused(false);
    frames(1);
    EXPECT_THAT(heardClips(), ElementsAre("LevelCues:LevelPick"));
}

TEST_F(SoundCallTest, ADestroyedSharedPlayerReadsEmpty) {
    ASSERT_TRUE(engine.scenes().loadSceneNow("Level"));
    frames(1);
    ASSERT_TRUE(SoundCall::instance);
    // The object is kept across scenes but not against an explicit destroy; one frame later the
    // handle must read empty, not point at freed memory.
    engine.world().destroy(SoundCall::instance->object());
    frames(1);
    EXPECT_FALSE(SoundCall::instance);
}

}  // namespace
}  // namespace salvo::testing
