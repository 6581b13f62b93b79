// What the agent's perception pass costs: 1,000 passes (20 agents around the player in a yard of walls,
// 50 passes each) against the bare all-hits rays those passes cast, each through the physics system's
// raycastAll with the same origin, direction, length and layers, in the same run. The ratio of the two is
// the pass's own overhead (the hearing and lean steps, the blind zone, the walk over the hits).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/GameObject.h"
#include "game/GameSetup.h"
#include "game/ai/AI.h"
#include "game/camera/CameraControl.h"
#include "kits/npc/NPCRegistry.h"
#include "kits/player/FPSWalker.h"
#include "kits/player/PlayerHealth.h"

namespace salvo::bench {

// Both benchmarks build the same seeded Yard, whose constructor makes the scene, steps the engine
// once and then sets the agent fields that must hold during the timing. One times aimAtPlayer
// followed by CanSeeTarget for each agent and reads the outcome from the agent's own fields. The
// other runs that pair once per agent before its timed loop, copies the resulting ray out of the
// agent, and times only the replay of those rays. An iteration is 1,000 passes or 1,000 casts, so
// the two times divide directly.
constexpr int AgentCount = 20;
constexpr int PassesEach = 50;  // 1,000 passes an iteration
constexpr int PlayerBodyLayer = 13;
constexpr int AgentLayer = 10;

// agents and physics point into objects that engine holds. They are good only while this Yard
// lives.
struct Yard {
    Engine engine{benchSettings()};
    std::vector<AI*> agents;
    PhysicsSystem* physics = nullptr;

    Yard() {
        setUpEngine(engine);
        World& world = engine.world();
        physics = engine.system<PhysicsSystem>();
        ObjectRef floor = world.createObject("Floor");
        floor->transform().setPosition({0.f, -0.5f, 0.f});
        floor->addComponent<BoxCollider>()->setSize({80.f, 1.f, 80.f});
        // The fixed seed gives both benchmarks the same yard. Every later size and position comes
        // from this one sequence, so an added or reordered draw shifts all that follow. The draws
        // inside braces run left to right by the language's rules.
        std::mt19937 random(20241225u);
        const auto uniform = [&](float low, float high) {
            return std::uniform_real_distribution<float>(low, high)(random);
        };
        for (int i = 0; i < 40; ++i) {
            ObjectRef wall = world.createObject("Wall");
            // Walls are 3 m high and centred at 1.5, so they stand on the floor's top face at y =
            // 0. Nothing keeps them from overlapping each other or an agent.
            wall->transform().setPosition({uniform(-25.f, 25.f), 1.5f, uniform(-25.f, 25.f)});
            wall->addComponent<BoxCollider>()->setSize({uniform(0.5f, 4.f), 3.f, uniform(0.5f, 4.f)});
        }
        // The player: a body capsule and the walker the agents read (its own update is off).
        ObjectRef player = world.createObject("Player");
        player->setLayer(PlayerBodyLayer);
        player->addComponent<CapsuleCollider>()->setHeight(1.8f);
        player->addComponent<FPSWalker>()->setEnabled(false);
        player->addComponent<PlayerHealth>()->setEnabled(false);
        ObjectRef camera = world.createObject("Main Camera");
        Ref<CameraControl> control = camera->addComponent<CameraControl>();
        control->setEnabled(false);
        control->playerObj = player;
        world.createObject("NPC Manager")->addComponent<NPCRegistry>();
        for (int i = 0; i < AgentCount; ++i) {
            // Agents sit 18 degrees apart: i = 5 gives a quarter turn, so x is about 0 and z is
            // the distance. The farthest, at 28, is still well inside the range of 60 set below.
            const float angle = static_cast<float>(i) * 6.2831853f / AgentCount;
            const float distance = uniform(8.f, 28.f);
            ObjectRef object = world.createObject("Agent " + std::to_string(i));
            object->setLayer(AgentLayer);
            object->transform().setPosition({distance * std::cos(angle), 0.f, distance * std::sin(angle)});
            object->transform().lookAt({0.f, 0.f, 0.f});
            Ref<CapsuleCollider> body = object->addComponent<CapsuleCollider>();
            body->setHeight(1.8f);
            // A height of 1.8 centred at 0.9 spans y = 0 to 1.8, which puts the feet at the
            // object's origin.
            body->setCenter({0.f, 0.9f, 0.f});
            AI& ai = *object->addComponent<AI>();
            ai.factionNum = 2;
            ai.attackRange = 60.f;
            agents.push_back(&ai);
        }
        engine.step();
        // Set after the step, so that nothing the step writes to these two fields can undo them.
        for (AI* ai : agents) {
            ai->spawnTime = -10.0;
            ai->attackRangeAmt = 60.f;
        }
    }
    // Called before each pass, so that every pass starts from the same target and eye height
    // whatever the last one left there.
    void aimAtPlayer(AI& ai) const {
        ai.target = ai.playerTransform;
        ai.targetEyeHeight = 0.45f;
    }
};

void BM_PerceptionPasses(benchmark::State& state) {
    Yard yard;
    int visible = 0;
    std::size_t hits = 0;
    for (auto _ : state) {
        for (int pass = 0; pass < PassesEach; ++pass) {
            for (AI* ai : yard.agents) {
                yard.aimAtPlayer(*ai);
                ai->CanSeeTarget();
                visible += ai->targetVisible ? 1 : 0;
                hits += ai->hits.size();
            }
        }
    }
    benchmark::DoNotOptimize(visible);
    // The cast to double comes first, so the division keeps its fraction: 2,500 hits in one
    // iteration give 2.5.
    state.counters["hits per pass"] =
        static_cast<double>(hits) / (static_cast<double>(state.iterations()) * AgentCount * PassesEach);
    state.counters["visible share"] =
        static_cast<double>(visible) / (static_cast<double>(state.iterations()) * AgentCount * PassesEach);
}
// The time shown is per iteration: 2,000 us means 2 us a pass.
BENCHMARK(BM_PerceptionPasses)->Unit(benchmark::kMicrosecond);

void BM_BareAllHitsRays(benchmark::State& state) {
    Yard yard;
    // Kept local because bench_physics.cpp defines a different Ray in the same namespace.
    struct Ray {
        Vector3 origin;
        Vector3 direction;
        float length;
    };
    std::vector<Ray> rays;
    for (AI* ai : yard.agents) {
        yard.aimAtPlayer(*ai);
        ai->CanSeeTarget();
        // Read after CanSeeTarget, once the pass has run for this agent. The origin is worked out
        // again here, so a change to where the pass casts from must be repeated in this line, or
        // the ratio compares different rays.
        rays.push_back({ai->transform().position() + ai->upVec * ai->eyeHeight, ai->targetDirection,
                        ai->targetDistance});
    }
    std::size_t hits = 0;
    for (auto _ : state) {
        for (int pass = 0; pass < PassesEach; ++pass) {
            for (const Ray& ray : rays) {
                hits +=
                    yard.physics->raycastAll(ray.origin, ray.direction, ray.length, AI::SightLayers).size();
            }
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hits per pass"] =
        static_cast<double>(hits) / (static_cast<double>(state.iterations()) * AgentCount * PassesEach);
}
BENCHMARK(BM_BareAllHitsRays)->Unit(benchmark::kMicrosecond);

}  // namespace salvo::bench
