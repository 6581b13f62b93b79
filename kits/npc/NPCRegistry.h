#pragma once
// The level's NPC registry, on the scene object "NPC Manager": the list of the level's agents (each adds
// itself on its first frame, its damage handler takes it out on death), the closest-target query that
// gives an idle agent the nearest hostile agent or the player as its target, and move orders.

#include "engine/handle/List.h"
#include "engine/handle/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class NpcAgent;

class NPCRegistry : public Behaviour {
  public:
    // The scene object the agents look for.
    static constexpr const char* ObjectName = "NPC Manager";
    // A prone player is reached at this part of a crouching one's reach.
    static constexpr float ProneReachFactor = 0.75f;

    // In registration order; the query walks it in this order.
    List<Ref<NpcAgent>> Npcs;

    // Adds the agent at the end, unless it is listed already.
    void addAgent(const Ref<NpcAgent>& agent);
    void removeAgent(const Ref<NpcAgent>& agent);
    bool listed(const Ref<NpcAgent>& agent) const;

    // Whether an agent of faction `seeker` takes one of faction `other` for an enemy: 1 fights 2 and 3,
    // 2 fights 1 and 3, 3 fights every faction but its own; any other faction fights nobody.
    static bool hostile(int seeker, int other);
    // How far the agent reaches for the player: `reach` once it heard him, else shortened while he
    // crouches (by its sneakRangeMod) and more while he lies prone.
    static float playerReach(const NpcAgent& npc, float reach);

    // Gives the asking agent (on npcObj, at `position`, of faction `faction`) the nearest hostile agent
    // closer than `reach`, the first of equally near ones, or the player when he is nearer and within his
    // reach (never to a faction-1 agent unless it hunts; always to a hunting one). Nothing changes when
    // neither is found.
    void FindClosestTarget(const ObjectRef& npcObj, NpcAgent& npc, Vector3 position, float reach,
                           int faction);

    // Sends each agent to the position (GoToPosition), running or walking; the first agent with a move-to
    // reply answers.
    void MoveNpcs(const List<Ref<NpcAgent>>& agents, Vector3 position, bool run);

    static void describe(TypeBuilder<NPCRegistry>& /*type*/) {}

  private:
    static void targetPlayer(NpcAgent& npc);
    void reply(NpcAgent& npc);
};

}  // namespace salvo
