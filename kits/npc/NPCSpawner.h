#pragma once
// Brings agents into play from a template at the level's spawn points: one every `spawnInterval` seconds
// (the first `startDelay` seconds after the spawner starts), the spawn points taken in turn, while fewer
// than `maxActive` of its agents live, until `totalSpawns` have come (0: no end). Each copy is set up as
// the spawner's own (`spawned`, the hunt, the route and where on it to begin, running to it, never
// standing watch at once), started from its spawning routine and sent running to `moveTo` (its spawn
// point when unset). The spawner keeps the list of its living agents; their damage handlers take them off
// it on death.

#include "engine/handle/List.h"
#include "engine/handle/Ref.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"
#include "kits/npc/NpcAgent.h"
#include "kits/npc/WaypointGroup.h"

namespace salvo {

class NPCSpawner : public Behaviour {
  public:
    ObjectRef npcPrefab;  // the agent's template ("template:Name" in a scene file)
    List<ObjectRef> spawnPoints;
    float startDelay = 0.f;     // seconds
    float spawnInterval = 2.f;  // seconds
    int maxActive = 4;
    int totalSpawns = 0;  // 0: no end
    bool huntPlayer = false;
    Ref<WaypointGroup> waypointGroup;
    int firstWaypoint = 1;  // 1-based
    ObjectRef moveTo;

    // The spawner's living agents, in spawn order (state of the run, not designer data).
    List<Ref<NpcAgent>> NPCs;
    int spawnedCount = 0;

    void start() override;
    // Brings one agent into play now at the next spawn point; empty when there is nothing to spawn from.
    Ref<NpcAgent> SpawnNPC();
    Routine SpawnLoop();
    // An agent of this spawner died.
    void removeAgent(const Ref<NpcAgent>& agent);

    static void describe(TypeBuilder<NPCSpawner>& type) {
        type.field("npcPrefab", &NPCSpawner::npcPrefab)
            .field("spawnPoints", &NPCSpawner::spawnPoints)
            .field("startDelay", &NPCSpawner::startDelay)
            .field("spawnInterval", &NPCSpawner::spawnInterval)
            .field("maxActive", &NPCSpawner::maxActive)
            .field("totalSpawns", &NPCSpawner::totalSpawns)
            .field("huntPlayer", &NPCSpawner::huntPlayer)
            .field("waypointGroup", &NPCSpawner::waypointGroup)
            .field("firstWaypoint", &NPCSpawner::firstWaypoint)
            .field("moveTo", &NPCSpawner::moveTo)
            .field("spawnedCount", &NPCSpawner::spawnedCount)
            .operation<&NPCSpawner::SpawnNPC>("SpawnNPC")
            .operation<&NPCSpawner::SpawnLoop>("SpawnLoop");
    }

  private:
    bool done() const { return totalSpawns > 0 && spawnedCount >= totalSpawns; }

    int nextPoint_ = 0;
};

}  // namespace salvo
