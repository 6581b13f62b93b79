// The autoplay player's ears stand between the audio system and its output: every sound still reaches
// the output, and the ones sounding in the world are kept with where they came from, for a while.

#include <gtest/gtest.h>

#include <memory>

#include "autoplay/Ears.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace salvo::testing {
namespace {

EngineSettings quiet() {
    EngineSettings settings;
    settings.echoLog = false;
    return settings;
}

TEST(EarsTest, TheyKeepWhereWorldSoundsCameFromAndPassEverySoundOn) {
    Engine engine(quiet());
    registerAudioTypes(engine.types());
    AudioClips clips;
    clips.add({"Shot", 0.3, ""});
    auto backend = std::make_unique<HeadlessAudioBackend>(engine);
    const HeadlessAudioBackend& output = *backend;
    engine.addSystem(std::make_unique<AudioSystem>(engine, std::move(clips), std::move(backend)));
    const Ears ears(engine);

    ObjectRef shooter = engine.world().createObject("Shooter");
    shooter->transform().setPosition({4.f, 0.f, -2.f});
    const Ref<AudioSource> inWorld = shooter->addComponent<AudioSource>();
    inWorld->spatialBlend = 1.f;
    const Ref<AudioSource> flat = engine.world().createObject("Cues")->addComponent<AudioSource>();
    engine.step();

    flat->playOneShot(AudioClipRef("Shot"));
    inWorld->playOneShot(AudioClipRef("Shot"));
    engine.step();
    const double firstAt = engine.clock().time();
    EXPECT_EQ(output.played().size(), 2u) << "the output still hears everything";
    ASSERT_EQ(ears.heardSince(0.0).size(), 1u) << "a flat sound comes from nowhere";
    EXPECT_EQ(ears.heardSince(0.0)[0].source, inWorld->id());
    EXPECT_FLOAT_EQ(ears.heardSince(0.0)[0].position.x, 4.f);
    EXPECT_DOUBLE_EQ(ears.heardSince(0.0)[0].time, firstAt);

    // Past its memory, a sound is forgotten when the next one comes.
    while (engine.clock().time() < firstAt + Ears::MemorySeconds + 0.1) {
        engine.step();
    }
    inWorld->playOneShot(AudioClipRef("Shot"));
    engine.step();
    EXPECT_EQ(ears.heardSince(0.0).size(), 1u);
    EXPECT_TRUE(ears.heardSince(engine.clock().time() + 0.01).empty());
}

TEST(EarsTest, WithoutSoundTheyHearNothing) {
    Engine engine(quiet());
    const Ears ears(engine);
    engine.step();
    EXPECT_TRUE(ears.heardSince(0.0).empty());
}

}  // namespace
}  // namespace salvo::testing
