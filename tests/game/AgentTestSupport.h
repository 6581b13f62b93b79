#pragma once
// A small level for the agent's tests: the whole game set-up, a 40 x 40 m floor (a physics box and the
// navigation mesh's walkable geometry) with its top at y = 0, the "NPC Manager" with its registry, and
// the player kit's rig at (0, 0, -10) with the camera controller on its main camera. Agents are placed
// inactive and come into play with start(). Frames are 1/60 s.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavigationGeometry.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/runtime/Engine.h"
#include "game/GameSetup.h"
#include "game/ai/AI.h"
#include "game/camera/CameraControl.h"
#include "kits/npc/CharacterDamage.h"
#include "kits/npc/NPCRegistry.h"
#include "tests/game/GameTestSupport.h"
#include "tests/kits/PlayerRig.h"

namespace salvo::testing {

inline constexpr int AgentLayer = 10;

class AgentTest : public ::testing::Test {
  protected:
    static constexpr double Step = 1.0 / 60.0;

    AgentTest() : engine(settings()) {
        setUpEngine(engine);
        nav = engine.system<NavigationSystem>();
        ObjectRef floor = world.createObject("Floor");
        floor->transform().setPosition({0.f, -0.5f, 0.f});
        floor->addComponent<BoxCollider>()->setSize({40.f, 1.f, 40.f});
        Ref<NavigationGeometry> geometry = floor->addComponent<NavigationGeometry>();
        geometry->size = {40.f, 1.f, 40.f};
        geometry->walkable = true;

        manager = world.createObject(NPCRegistry::ObjectName);
        registry = manager->addComponent<NPCRegistry>();

        rig = PlayerRig::build(world, {0.f, 0.f, -10.f});
        rig.camera->addComponent<Animator>()->states.push_back(AnimatorStateRecord{"Still", 1.f, true, 0});
        camera = rig.camera->addComponent<CameraControl>();
        camera->playerObj = rig.player;
    }
    static EngineSettings settings() {
        EngineSettings s = quietSettings();
        s.step = Step;
        return s;
    }
    void TearDown() override { printLogIfFailed(engine); }

    // An inactive agent at the position, facing +z: navigation agent, body capsule on the agents' layer,
    // animator with the agent's parameters, damage handler, and the AI, which `configure` may set.
    AI& agentAt(const std::string& name, Vector3 position, const std::function<void(AI&)>& configure = {}) {
        ObjectRef object = world.createObject(name);
        object->setActive(false);
        object->setLayer(AgentLayer);
        object->transform().setPosition(position);
        object->addComponent<NavMeshAgent>();
        Ref<CapsuleCollider> body = object->addComponent<CapsuleCollider>();
        body->setHeight(1.8f);
        body->setRadius(0.4f);
        body->setCenter({0.f, 0.9f, 0.f});
        Ref<Animator> animator = object->addComponent<Animator>();
        animator->parameters.push_back({"AnimState", AnimatorParameterType::Int, 0.f});
        animator->parameters.push_back({"Attack", AnimatorParameterType::Trigger, 0.f});
        object->addComponent<CharacterDamage>()->bodyLifetime = -1.f;
        AI& ai = *object->addComponent<AI>();
        if (configure) {
            configure(ai);
        }
        agents.push_back(object);
        return ai;
    }
    // An agent whose set-up starts none of its routines (as though a spawner owned it and had not started
    // it yet), for the tests of the primitives those routines are built from.
    AI& idleAgentAt(const std::string& name, Vector3 position,
                    const std::function<void(AI&)>& configure = {}) {
        return agentAt(name, position, [&](AI& ai) {
            ai.spawned = true;
            if (configure) {
                configure(ai);
            }
        });
    }
    // Builds the navigation mesh, then brings the player and every agent placed so far into play and
    // steps their first frame.
    void start() {
        nav->rebuild();
        rig.activate();
        for (const ObjectRef& agent : agents) {
            if (agent) {
                agent->setActive(true);
            }
        }
        frames(1);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine.step();
        }
    }
    void seconds(double s) { frames(static_cast<int>(std::lround(s / Step))); }
    double now() const { return engine.clock().time(); }
    std::size_t errors() { return engine.log().count(LogLevel::Error); }

    Engine engine;
    World& world = engine.world();
    NavigationSystem* nav = nullptr;
    ObjectRef manager;
    Ref<NPCRegistry> registry;
    PlayerRig rig;
    Ref<CameraControl> camera;
    std::vector<ObjectRef> agents;
};

}  // namespace salvo::testing
