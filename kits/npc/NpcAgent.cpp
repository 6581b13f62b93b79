/*
 * Looks up the player's capsule height, 0 without a walker, and the navigation component on the
 * agent's own object.
 */
#include "kits/npc/NpcAgent.h"

#include "engine/navigation/NavMeshAgent.h"
#include "engine/scene/GameObject.h"
#include "kits/player/FPSWalker.h"

namespace salvo {

float NpcAgent::playerCapsuleHeight() const {
    return walker ? walker->capsuleHeight() : 0.f;
}

Ref<NavMeshAgent> NpcAgent::navigationAgent() const {
    return gameObject().getComponent<NavMeshAgent>();
}

}  // namespace salvo
