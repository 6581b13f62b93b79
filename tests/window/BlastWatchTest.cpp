#include "window/BlastWatch.h"

#include <gtest/gtest.h>

#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/GameSetup.h"
#include "game/combat/explosionForce.h"
#include "tests/game/GameTestSupport.h"

namespace salvo {
namespace {

TEST(BlastWatch, EachExplosionIsOneFireballForItsFirstMomentsOfSceneTime) {
    Engine engine(testing::quietSettings());
    setUpEngine(engine);
    BlastWatch watch;
    const auto explode = [&](Vector3 at) {
        const ObjectRef object = engine.world().createObject("Grenade Blast");
        object->transform().setPosition(at);
        explosionForce& blast = *object->addComponent<explosionForce>();
        blast.radius = 3.f;
        blast.waitTime = 0.5f;
    };
    const auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            engine.step();
            watch.update(engine);
        }
    };
    step(1);
    EXPECT_TRUE(watch.sprites(engine.clock().time()).empty());

    explode({1.f, 2.f, 3.f});
    step(1);
    const double born = engine.clock().time();
    std::vector<BlastSprite> shown = watch.sprites(born);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FLOAT_EQ(shown[0].position.y, 2.f);
    EXPECT_FLOAT_EQ(shown[0].size, 1.f) << "a third of its 3 m radius across";
    EXPECT_FLOAT_EQ(shown[0].alpha, 1.f);
    // A quarter of the way through its 0.6 s: half way to full size, a quarter faded.
    shown = watch.sprites(born + 0.15);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FLOAT_EQ(shown[0].size, 2.f);
    EXPECT_FLOAT_EQ(shown[0].alpha, 0.75f);
    EXPECT_TRUE(watch.sprites(born + BlastWatch::FireballSeconds).empty());
    EXPECT_TRUE(watch.sprites(born - 0.01).empty());

    // Seen again at later steps it is the same blast, aged, not a new one each step.
    step(9);
    shown = watch.sprites(engine.clock().time());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NEAR(shown[0].alpha, 1.f - (9.0 / 60.0) / BlastWatch::FireballSeconds, 1e-4);

    // Long gone from the view, its object removed after its wait; a blast elsewhere is new.
    step(40);
    explode({-4.f, 0.f, 0.f});
    step(1);
    shown = watch.sprites(engine.clock().time());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FLOAT_EQ(shown[0].position.x, -4.f);
    EXPECT_FLOAT_EQ(shown[0].alpha, 1.f);
}

}  // namespace
}  // namespace salvo
