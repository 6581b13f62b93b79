// Bodies falling, resting, colliding and being pushed by explosions; trigger entries; ignored pairs;
// scene files with physics components; and runs that repeat bit for bit.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/content/SceneLoader.h"

namespace salvo::testing {
namespace {

constexpr float Step = 1.f / 60.f;
constexpr float G = 9.81f;

// Where a body dropped from rest is after n fixed steps of semi-implicit Euler (velocity first).
float fallenFrom(float height, int steps) {
    return height - G * Step * Step * static_cast<float>(steps * (steps + 1)) / 2.f;
}

class PhysicsSimulationTest : public PhysicsTest {
  protected:
    // A dynamic unit crate with a contact log, active at once.
    GameObject& crate(const std::string& name, Vector3 position) {
        GameObject& object = place(name, position);
        add<BoxCollider>(object);
        add<Rigidbody>(object);
        add<ContactLog>(object);
        object.setActive(true);
        return object;
    }
};

TEST_F(PhysicsSimulationTest, BodyAddedAtRunTimeFallsThenRestsOnTheFloor) {
    add<ContactLog>(floor().gameObject());
    GameObject& crate = place("Crate", {0.f, 10.f, 0.f});
    add<BoxCollider>(crate);
    add<ContactLog>(crate);
    crate.setActive(true);
    engine.run(5);
    EXPECT_EQ(crate.transform().position().y, 10.f);  // static scenery stays put

    crate.addComponent<Rigidbody>();
    engine.run(30);
    EXPECT_NEAR(crate.transform().position().y, fallenFrom(10.f, 30), 1e-3f);
    EXPECT_NEAR(crate.getComponent<Rigidbody>()->velocity().y, -G * Step * 30.f, 1e-3f);
    // Time scale 0: the world stands still.
    engine.clock().setTimeScale(0.0);
    engine.run(10);
    EXPECT_NEAR(crate.transform().position().y, fallenFrom(10.f, 30), 1e-3f);
    engine.clock().setTimeScale(1.0);

    engine.run(300);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(crate.transform().position().x, 0.f, 1e-3f);
    EXPECT_EQ(crate.getComponent<ContactLog>()->collisions, std::vector<std::string>{"Floor"});
    EXPECT_EQ(world.find("Floor")->getComponent<ContactLog>()->collisions, std::vector<std::string>{"Crate"});
    EXPECT_EQ(errors(), 0u);
}

// A ball dropped onto the floor comes back up to about bounciness squared of its drop (its speed off the
// floor is bounciness times its speed onto it); without bounciness it stays down. A value out of range is
// one error line and its nearest end.
TEST_F(PhysicsSimulationTest, ABallBouncesBackUpByItsBounciness) {
    floor();
    struct Case {
        float bounciness;
        float lowestPeak;  // metres above the floor the ball climbs back to after the first contact
        float highestPeak;
        std::size_t errors;
    };
    const Case cases[] = {{0.f, 0.f, 0.02f, 0u}, {0.6f, 0.55f, 0.85f, 0u}, {1.5f, 1.7f, 2.3f, 1u}};
    int n = 0;
    for (const Case& c : cases) {
        GameObject& ball = place("Ball " + std::to_string(n), {3.f * static_cast<float>(n), 2.2f, 0.f});
        ++n;
        add<SphereCollider>(ball).setRadius(0.2f);
        add<Rigidbody>(ball).bounciness = c.bounciness;
        const std::size_t errorsBefore = errors();
        ball.setActive(true);
        // The height of the ball's bottom above the floor each frame; after the lowest point of the first
        // contact, the highest it climbs back to.
        float lowest = 2.f;
        bool landed = false;
        float peak = 0.f;
        for (int frame = 0; frame < 120; ++frame) {
            engine.run(1);
            const float y = ball.transform().position().y - 0.2f;
            if (!landed && y <= lowest) {
                lowest = y;
                continue;
            }
            landed = true;
            peak = std::max(peak, y);
        }
        EXPECT_LT(lowest, 0.05f) << c.bounciness << ": it reached the floor";
        EXPECT_GE(peak, c.lowestPeak) << c.bounciness;
        EXPECT_LE(peak, c.highestPeak) << c.bounciness;
        EXPECT_EQ(errors() - errorsBefore, c.errors) << c.bounciness;
    }
}

TEST_F(PhysicsSimulationTest, IgnoredPairNeverCollides) {
    BoxCollider& ground = floor();
    add<ContactLog>(ground.gameObject());
    GameObject& ghost = crate("Ghost", {0.f, 2.f, 0.f});
    GameObject& solid = crate("Solid", {5.f, 2.f, 0.f});
    physics->ignoreCollision(ghost.getComponent<Collider>(), ground.refAs<Collider>());
    EXPECT_TRUE(physics->collisionIgnored(ground.refAs<Collider>(), ghost.getComponent<Collider>()));
    engine.run(120);
    EXPECT_LT(ghost.transform().position().y, -10.f);
    EXPECT_NEAR(solid.transform().position().y, 0.5f, 0.02f);
    EXPECT_TRUE(ghost.getComponent<ContactLog>()->collisions.empty());
    EXPECT_EQ(ground.gameObject().getComponent<ContactLog>()->collisions, std::vector<std::string>{"Solid"});
}

TEST_F(PhysicsSimulationTest, LayerMatrixKeepsLayersApart) {
    floor().gameObject().setLayer(4);
    GameObject& ghost = crate("Ghost", {0.f, 2.f, 0.f});
    ghost.setLayer(9);
    physics->setLayerCollision(9, 4, false);
    EXPECT_FALSE(physics->layerCollision(4, 9));
    engine.run(120);
    EXPECT_LT(ghost.transform().position().y, -10.f);
}

TEST_F(PhysicsSimulationTest, TriggerReportsEachEntryOnce) {
    GameObject& zone = place("Zone", Vector3::zero());
    add<BoxCollider>(zone).setSize({2.f, 2.f, 2.f});
    zone.getComponent<BoxCollider>()->setTrigger(true);
    ContactLog& zoneLog = add<ContactLog>(zone);
    zone.setActive(true);

    // A kinematic ball moved by code, a static one moved by code, and a kinematic one that ignores the zone.
    const auto mover = [&](const std::string& name, float z, bool body) -> GameObject& {
        GameObject& object = place(name, {-4.f, 0.f, z});
        add<SphereCollider>(object).setRadius(0.25f);
        if (body) {
            add<Rigidbody>(object).isKinematic = true;
        }
        add<ContactLog>(object);
        object.setActive(true);
        return object;
    };
    GameObject& ball = mover("Ball", 0.f, true);
    GameObject& scenery = mover("Scenery", 0.5f, false);
    GameObject& ignoring = mover("Ignoring", -0.5f, true);
    physics->ignoreCollision(ignoring.getComponent<Collider>(), zone.getComponent<Collider>());

    const auto sweep = [&](float from, float to) {
        const int frames = 16;
        for (int i = 0; i <= frames; ++i) {
            const float x = from + (to - from) * static_cast<float>(i) / frames;
            for (GameObject* object : {&ball, &scenery, &ignoring}) {
                Vector3 p = object->transform().position();
                p.x = x;
                object->transform().setPosition(p);
            }
            engine.step();
        }
    };
    sweep(-4.f, 4.f);
    EXPECT_EQ(zoneLog.triggers, std::vector<std::string>{"Ball"});
    EXPECT_EQ(ball.getComponent<ContactLog>()->triggers, std::vector<std::string>{"Zone"});
    EXPECT_TRUE(zoneLog.collisions.empty());
    // Hooks reach disabled behaviours too, as messages do.
    zoneLog.setEnabled(false);
    sweep(4.f, -4.f);
    EXPECT_EQ(zoneLog.triggers, (std::vector<std::string>{"Ball", "Ball"}));
    // Disabled and enabled again while inside: a new entry.
    sweep(-4.f, 0.f);
    ASSERT_EQ(zoneLog.triggers.size(), 3u);
    ball.getComponent<Collider>()->setEnabled(false);
    engine.step();
    ball.getComponent<Collider>()->setEnabled(true);
    engine.step();
    EXPECT_EQ(zoneLog.triggers.size(), 4u);
    EXPECT_TRUE(scenery.getComponent<ContactLog>()->triggers.empty());
    EXPECT_TRUE(ignoring.getComponent<ContactLog>()->triggers.empty());
}

// A hook that throws is one log line; the other objects' hooks still run.
class ThrowingOnContact : public Behaviour {
  public:
    void onCollisionEnter(const ObjectRef&) override { throw ScriptError("boom"); }
    static void describe(TypeBuilder<ThrowingOnContact>&) {}
};

TEST_F(PhysicsSimulationTest, CollisionHookRunsOnBothObjectsBehindTheHookBoundary) {
    engine.types().add<ThrowingOnContact>("ThrowingOnContact");
    GameObject& ground = floor().gameObject();
    ground.addComponent<ThrowingOnContact>();
    add<ContactLog>(ground);
    GameObject& falling = crate("Falling", {0.f, 1.f, 0.f});
    engine.run(60);
    EXPECT_EQ(falling.getComponent<ContactLog>()->collisions, std::vector<std::string>{"Floor"});
    EXPECT_EQ(ground.getComponent<ContactLog>()->collisions, std::vector<std::string>{"Falling"});
    EXPECT_EQ(errors(), 1u);
    EXPECT_TRUE(engine.log().contains(LogLevel::Error, "onCollisionEnter"));
}

TEST_F(PhysicsSimulationTest, ExplosionPushesAwayFromTheShiftedCentreWithLinearFalloff) {
    struct Case {
        Vector3 body;
        float upwards;
        float mass;
        ForceMode mode;
        Vector3 velocity;  // after one physics step
    };
    // power 60, radius 6: at distance 3 the falloff is 1/2. Force mode acts over one 1/60 s step.
    const float r = 0.70710678f;
    const std::vector<Case> cases = {
        {{3.f, 0.f, 0.f}, 0.f, 1.f, ForceMode::Force, {0.5f, 0.f, 0.f}},
        {{3.f, 0.f, 0.f}, 3.f, 1.f, ForceMode::Force, {0.5f * r, 0.5f * r, 0.f}},
        {{0.f, 0.f, -1.5f}, 0.f, 2.f, ForceMode::Force, {0.f, 0.f, -60.f * 0.75f / 2.f * Step}},
        {{3.f, 0.f, 0.f}, 0.f, 2.f, ForceMode::Impulse, {15.f, 0.f, 0.f}},
        {{0.f, 0.f, 0.f}, 0.f, 1.f, ForceMode::VelocityChange, {0.f, 60.f, 0.f}},
        {{7.f, 0.f, 0.f}, 0.f, 1.f, ForceMode::Impulse, {0.f, 0.f, 0.f}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        GameObject& object = place("Body" + std::to_string(i), c.body + Vector3{0.f, 0.f, 100.f * i});
        add<SphereCollider>(object).setRadius(0.1f);
        Rigidbody& body = add<Rigidbody>(object);
        body.mass = c.mass;
        body.useGravity = false;
        object.setActive(true);
        body.addExplosionForce(60.f, Vector3{0.f, 0.f, 100.f * i}, 6.f, c.upwards, c.mode);
        engine.step();
        EXPECT_TRUE(Vector3::approxEqual(body.velocity(), c.velocity, 1e-4f))
            << "case " << i << ": " << body.velocity().x << ", " << body.velocity().y << ", "
            << body.velocity().z;
    }
}

TEST_F(PhysicsSimulationTest, BodyMovedByCodeIsMovedInPhysics) {
    floor();
    GameObject& object = crate("Crate", {0.f, 0.5f, 0.f});
    engine.run(30);
    object.transform().setPosition({10.f, 5.f, 0.f});
    engine.run(2);
    EXPECT_NEAR(object.transform().position().x, 10.f, 1e-4f);
    EXPECT_LT(object.transform().position().y, 5.f);
    engine.run(200);
    EXPECT_NEAR(object.transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsSimulationTest, SceneFileCollidersAndBodiesJoinPhysics) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("salvo-physics-" + std::to_string(::getpid()) + ".json");
    std::ofstream(file) << R"({"objects": [
        {"name": "Ground", "position": [0, -1, 0], "layer": 2,
         "components": [{"type": "BoxCollider", "fields": {"size": [20, 2, 20]}}]},
        {"name": "Zone", "position": [0, 3, 0],
         "components": [{"type": "SphereCollider", "fields": {"radius": 1, "isTrigger": true}},
                        {"type": "ContactLog"}]},
        {"name": "Barrel", "position": [0, 6, 0], "rotation": [0, 0, 90],
         "components": [{"type": "CapsuleCollider", "fields": {"radius": 0.4, "height": 1.2, "direction": 1}},
                        {"type": "Rigidbody", "fields": {"mass": 20, "freezeRotation": true}}]}]})";
    const SceneLoadResult loaded = SceneLoader(engine.settings().contentDir, engine.types()).loadFile(file);
    std::filesystem::remove(file);
    ASSERT_TRUE(loaded.prototype) << (loaded.errors.empty() ? "" : loaded.errors.front().message);
    world.instantiate(*loaded.prototype);
    engine.run(180);
    // Turned on its side by 90 degrees about Z, the capsule lies with its radius above the ground.
    EXPECT_NEAR(world.find("Barrel")->transform().position().y, 0.4f, 0.02f);
    EXPECT_EQ(world.find("Zone")->getComponent<ContactLog>()->triggers, std::vector<std::string>{"Barrel"});
}

// The positions and rotations of a pile of crates after two simulated seconds.
std::vector<float> pileAfterTwoSeconds() {
    Engine engine(testSettings());
    preparePhysics(engine);
    World& world = engine.world();
    GameObject& ground = *world.createObject("Floor");
    ground.transform().setPosition({0.f, -0.5f, 0.f});
    ground.addComponent<BoxCollider>()->setSize({40.f, 1.f, 40.f});
    std::vector<GameObject*> crates;
    for (int i = 0; i < 12; ++i) {
        GameObject& crate = *world.createObject("Crate" + std::to_string(i));
        crate.setActive(false);
        crate.transform().setPosition({0.3f * static_cast<float>(i % 3), 1.f + 1.1f * static_cast<float>(i),
                                       0.2f * static_cast<float>(i % 2)});
        crate.transform().setEulerAngles(
            {0.f, 17.f * static_cast<float>(i), 5.f * static_cast<float>(i % 4)});
        crate.addComponent<BoxCollider>();
        crate.addComponent<Rigidbody>();
        crate.setActive(true);
        crates.push_back(&crate);
    }
    engine.run(120);
    std::vector<float> values;
    for (const GameObject* crate : crates) {
        const Vector3 p = crate->transform().position();
        const Quaternion q = crate->transform().rotation();
        values.insert(values.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return values;
}

TEST(PhysicsDeterminismTest, IdenticalWorldsGiveBitIdenticalPoses) {
    const std::vector<float> first = pileAfterTwoSeconds();
    const std::vector<float> second = pileAfterTwoSeconds();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(first[i]), std::bit_cast<std::uint32_t>(second[i]))
            << "value " << i;
    }
    // The pile did move: the top crate started 13.1 m up.
    EXPECT_LT(first[11 * 7 + 1], 12.f);
}

// A yard of static posts (scenery), a trigger zone, a kinematic paddle sweeping through and crates falling
// among them, one with a child collider that is part of its body. Half-way, posts are destroyed and new
// ones placed while the crates move, so Bullet's own array of collision objects is reordered under them.
// Returns every crate's pose as bits and every hook, in order.
struct YardOutcome {
    std::vector<std::uint32_t> poses;
    std::vector<std::string> hooks;
};

YardOutcome crateYard(PhysicsSystem::Walks walks) {
    Engine engine(testSettings());
    registerPhysicsTypes(engine.types());
    engine.types().add<ContactLog>("ContactLog");
    engine.addSystem(std::make_unique<PhysicsSystem>(engine, walks));
    World& world = engine.world();
    const auto placed = [&](const std::string& name, Vector3 position) -> GameObject& {
        GameObject& object = *world.createObject(name);
        object.setActive(false);
        object.transform().setPosition(position);
        return object;
    };
    GameObject& ground = placed("Floor", {0.f, -0.5f, 0.f});
    ground.addComponent<BoxCollider>()->setSize({40.f, 1.f, 40.f});
    ground.setActive(true);
    std::vector<ObjectRef> posts;
    const auto post = [&](int i) {
        // Seven to a row.
        const int row = i / 7;
        const int column = i % 7;
        GameObject& object =
            placed("Post" + std::to_string(i),
                   {-3.f + 0.9f * static_cast<float>(column), 0.5f, -1.f + 0.8f * static_cast<float>(row)});
        object.addComponent<BoxCollider>()->setSize({0.4f, 1.f, 0.4f});
        object.setActive(true);
        posts.push_back(object.ref());
    };
    for (int i = 0; i < 21; ++i) {
        post(i);
    }
    GameObject& zone = placed("Zone", {0.f, 1.f, 0.f});
    Ref<BoxCollider> zoneBox = zone.addComponent<BoxCollider>();
    zoneBox->setSize({3.f, 2.f, 3.f});
    zoneBox->setTrigger(true);
    ContactLog& zoneLog = *zone.addComponent<ContactLog>();
    zone.setActive(true);
    GameObject& paddle = placed("Paddle", {-6.f, 0.4f, 0.f});
    paddle.addComponent<BoxCollider>()->setSize({0.3f, 0.8f, 3.f});
    paddle.addComponent<Rigidbody>()->isKinematic = true;
    paddle.setActive(true);
    std::vector<GameObject*> crates;
    std::vector<ContactLog*> logs;
    for (int i = 0; i < 10; ++i) {
        GameObject& crate = placed("Crate" + std::to_string(i),
                                   {-2.5f + 0.55f * static_cast<float>(i), 2.f + 0.7f * static_cast<float>(i),
                                    0.3f * static_cast<float>(i % 3) - 0.3f});
        crate.transform().setEulerAngles(
            {0.f, 23.f * static_cast<float>(i), 7.f * static_cast<float>(i % 3)});
        crate.addComponent<BoxCollider>()->setSize({0.5f, 0.5f, 0.5f});
        crate.addComponent<Rigidbody>();
        logs.push_back(crate.addComponent<ContactLog>().get());
        if (i == 4) {
            GameObject& handle = *world.createObject("Handle", crate.ref());
            handle.transform().setLocalPosition({0.f, 0.4f, 0.f});
            handle.addComponent<SphereCollider>();
        }
        crate.setActive(true);
        crates.push_back(&crate);
    }
    for (int frame = 0; frame < 240; ++frame) {
        paddle.transform().setPosition({-6.f + 0.05f * static_cast<float>(frame), 0.4f, 0.f});
        if (frame == 100) {
            for (int i : {0, 5, 9, 13}) {
                world.destroy(posts[static_cast<std::size_t>(i)]);
            }
        }
        if (frame == 110) {
            for (int i = 21; i < 25; ++i) {
                post(i);
            }
        }
        engine.step();
    }
    YardOutcome outcome;
    for (std::size_t i = 0; i < crates.size(); ++i) {
        const Vector3 p = crates[i]->transform().position();
        const Quaternion q = crates[i]->transform().rotation();
        for (float value : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) {
            outcome.poses.push_back(std::bit_cast<std::uint32_t>(value));
        }
        for (const std::string& other : logs[i]->collisions) {
            outcome.hooks.push_back(crates[i]->name() + " hit " + other);
        }
    }
    for (const std::string& other : zoneLog.triggers) {
        outcome.hooks.push_back("Zone entered by " + other);
    }
    return outcome;
}

TEST(PhysicsWalksTest, StepsPastTheSceneryGiveBulletsOwnResultsBitForBit) {
    const YardOutcome own = crateYard(PhysicsSystem::Walks::BulletsOwn);
    const YardOutcome past = crateYard(PhysicsSystem::Walks::PastScenery);
    EXPECT_EQ(past.poses, own.poses);
    EXPECT_EQ(past.hooks, own.hooks);
    // The yard did move: crates hit posts, the floor and each other, and some entered the zone.
    EXPECT_GT(own.hooks.size(), 10u);
    EXPECT_NE(std::find(own.hooks.begin(), own.hooks.end(), "Zone entered by Crate4"), own.hooks.end());
}

}  // namespace
}  // namespace salvo::testing
