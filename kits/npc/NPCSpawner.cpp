/*
 * Spawns agents from a template on a timed loop and keeps a list of those still alive. SpawnLoop()
 * decides when there is room and SpawnNPC() makes and sets up one agent; an empty result from it
 * ends the loop. SpawnNPC() can also be called directly, and its agents count toward the same
 * limits.
 */
#include "kits/npc/NPCSpawner.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/EngineContext.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "kits/npc/NpcAgent.h"

namespace salvo {

void NPCSpawner::start() {
    startRoutine<&NPCSpawner::SpawnLoop>();
}

Routine NPCSpawner::SpawnLoop() {
    co_await WaitSeconds{startDelay};
    while (!done()) {
        // Handles to destroyed agents would otherwise still fill places under maxActive. When the
        // list is full, the loop just waits another interval.
        std::erase_if(NPCs, [](const Ref<NpcAgent>& agent) { return !agent; });
        if (NPCs.count() < maxActive && !SpawnNPC()) {
            co_return;  // nothing to spawn from: said once in the log
        }
        co_await WaitSeconds{spawnInterval};
    }
}

Ref<NpcAgent> NPCSpawner::SpawnNPC() {
    if (!npcPrefab || spawnPoints.empty()) {
        engine().log().error("NPCSpawner on '" + gameObject().name() +
                             "': no template or no spawn point to spawn from");
        return {};
    }
    const ObjectRef& point = spawnPoints[nextPoint_ % spawnPoints.count()];
    // Moves on before the point is checked, so an empty point isn't tried again by the next call.
    // Three points go 0, 1, 2, 0.
    nextPoint_ = (nextPoint_ + 1) % spawnPoints.count();
    if (!point) {
        engine().log().error("NPCSpawner on '" + gameObject().name() + "': an empty spawn point");
        return {};
    }
    const Transform& at = point->transform();
    const ObjectRef copy = world().instantiate(npcPrefab, at.position(), at.rotation());
    const Ref<NpcAgent> agent = copy->getComponent<NpcAgent>();
    if (!agent) {
        engine().log().error("NPCSpawner on '" + gameObject().name() + "': its template '" +
                             npcPrefab->name() + "' has no agent");
        world().destroy(copy);
        return {};
    }
    // On death the agent is taken off this list only if both of these are set.
    agent->spawner = refAs<NPCSpawner>();
    agent->spawned = true;
    if (huntPlayer) {
        agent->huntPlayer = true;
    }
    agent->setRoute(waypointGroup, firstWaypoint);
    agent->startSpawnNPC();
    agent->GoToPosition(moveTo ? moveTo->transform().position() : at.position(), true);
    NPCs.push_back(agent);
    ++spawnedCount;
    engine().trace("npc.spawned", {{"object", copy->name()}, {"spawner", gameObject().name()}});
    return agent;
}

void NPCSpawner::removeAgent(const Ref<NpcAgent>& agent) {
    std::erase_if(NPCs, [&](const Ref<NpcAgent>& listed) { return !listed || listed == agent; });
}

}  // namespace salvo
