/*
 * Steers a navigation agent by its distance to the player and keeps the animator's idle flag in
 * step. The references are looked up once at start, and update relies on them every frame.
 */
#include "game/mission/Hostage.h"

#include "engine/math/Vector3.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "kits/player/PlayerHealth.h"

namespace salvo {

void Hostage::start() {
    anim = gameObject().getComponent<Animator>();
    anim.setLabel("Hostage.anim");
    agent = gameObject().getComponent<NavMeshAgent>();
    agent.setLabel("Hostage.agent");
    if (const Ref<PlayerHealth> player = world().findObjectOfType<PlayerHealth>()) {
        Player = player->object();
    }
    Player.setLabel("Hostage.Player (the player kit's player component)");
}

void Hostage::update() {
    const Vector3 own = transform().position();
    const Vector3 player = Player->transform().position();
    if (Vector3::distance(own, player) > FollowDistance) {
        agent->setDestination(player);
        anim->setBool("idle", false);
    } else {
        // Its own position as destination ends the walk; otherwise the agent would keep heading
        // for the last player position it was given.
        agent->setDestination(own);
        anim->setBool("idle", true);
    }
}

}  // namespace salvo
