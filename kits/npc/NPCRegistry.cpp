/*
 * Keeps the list of agents and answers who an agent should go for. The query walks the list for
 * the nearest hostile agent, then weighs the player against it with a reach of his own, and writes
 * the outcome straight into the asking agent. Move orders work on a list handed in by the caller,
 * not on the registry's own.
 */
#include "kits/npc/NPCRegistry.h"

#include <algorithm>
#include <limits>

#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/scene/EngineContext.h"
#include "engine/scene/GameObject.h"
#include "kits/npc/NpcAgent.h"
#include "kits/player/FPSWalker.h"

namespace salvo {

void NPCRegistry::addAgent(const Ref<NpcAgent>& agent) {
    if (agent && !listed(agent)) {
        Npcs.push_back(agent);
    }
}

void NPCRegistry::removeAgent(const Ref<NpcAgent>& agent) {
    // Handles to agents already gone go as well: they can never be a target again.
    std::erase_if(Npcs,
                  [&](const Ref<NpcAgent>& listedAgent) { return !listedAgent || listedAgent == agent; });
}

bool NPCRegistry::listed(const Ref<NpcAgent>& agent) const {
    return std::find(Npcs.begin(), Npcs.end(), agent) != Npcs.end();
}

// The relation isn't mutual for other factions: 3 takes 4 for an enemy, while 4 fights nobody.
bool NPCRegistry::hostile(int seeker, int other) {
    switch (seeker) {
        case 1:
            return other == 2 || other == 3;
        case 2:
            return other == 1 || other == 3;
        case 3:
            return other != 3;
        default:
            return false;
    }
}

// With a reach of 40 and a sneakRangeMod of 0.5, a crouching player is reached at 20 and a prone
// one at 15. Without a walker his stance is unknown and the full reach holds.
float NPCRegistry::playerReach(const NpcAgent& npc, float reach) {
    if (npc.heardPlayer || !npc.walker) {
        return reach;
    }
    if (npc.walker->crouched()) {
        return reach * npc.sneakRangeMod;
    }
    if (npc.walker->prone()) {
        return reach * npc.sneakRangeMod * ProneReachFactor;
    }
    return reach;
}

void NPCRegistry::targetPlayer(NpcAgent& npc) {
    npc.target = npc.playerTransform;
    npc.targetEyeHeight = 0.25f * npc.playerCapsuleHeight();
    // Cleared so that no earlier agent target lingers beside the player.
    npc.TargetAIComponent = {};
}

void NPCRegistry::FindClosestTarget(const ObjectRef& /*npcObj*/, NpcAgent& npc, Vector3 position, float reach,
                                    int faction) {
    float nearest = reach;
    // Without a player object the distance is infinite, so he can't pass the reach test below.
    const float playerDistance = npc.playerObj
                                     ? Vector3::distance(position, npc.playerObj->transform().position())
                                     : std::numeric_limits<float>::infinity();
    const float reachForPlayer = playerReach(npc, reach);

    Ref<NpcAgent> candidate;
    for (const Ref<NpcAgent>& other : Npcs) {
        if (!other || other.get() == &npc) {
            continue;
        }
        const float d = Vector3::distance(position, other->transform().position());
        // The strict comparison keeps the earlier listed of two equally near agents.
        if (d < reach && d < nearest && hostile(faction, other->factionNum)) {
            candidate = other;
            nearest = d;
        }
    }

    // Here nearest is the candidate's distance, or the full reach without one. With a candidate at
    // 15 and a player's reach of 20, a player at 18 loses and one at 10 wins; on a tie the agent
    // is taken.
    const bool playerNearest = faction != 1 && playerDistance < reachForPlayer && playerDistance < nearest;
    if (playerNearest || npc.huntPlayer) {
        targetPlayer(npc);
    } else if (candidate) {
        npc.TargetAIComponent = candidate;
        npc.targetEyeHeight = candidate->eyeHeight;
        npc.target = candidate->object();
        // NPCAttack aims at this point, so it is set to the new target's eyes at once.
        npc.lastVisibleTargetPosition =
            candidate->transform().position() + candidate->transform().up() * candidate->eyeHeight;
    }
}

void NPCRegistry::MoveNpcs(const List<Ref<NpcAgent>>& agents, Vector3 position, bool run) {
    bool answered = false;
    for (const Ref<NpcAgent>& agent : agents) {
        if (!agent) {
            continue;
        }
        agent->GoToPosition(position, run);
        // One reply per order keeps a group from talking all at once.
        if (!answered && agent->vocalFx && (!agent->moveToFx1.empty() || !agent->moveToFx2.empty())) {
            reply(*agent);
            answered = true;
        }
    }
}

void NPCRegistry::reply(NpcAgent& npc) {
    Random& random = engine().random();
    const AudioClipRef& clip = random.value() > 0.5f ? npc.moveToFx1 : npc.moveToFx2;
    // The caller needs just one of the two clips to be set, so the draw may land on the empty one;
    // the order then goes unanswered.
    if (clip.empty()) {
        return;
    }
    npc.vocalFx->pitch = random.range(0.94f, 1.f);
    npc.vocalFx->spatialBlend = 1.f;
    npc.vocalFx->playOneShot(clip);
}

}  // namespace salvo
