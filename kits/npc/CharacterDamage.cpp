/*
 * Takes hits off an enemy's hit points and carries out its death. Both entry points end in hit(),
 * which lets an agent on the same object react first, then subtracts the amount, then tests for
 * death. Once dead_ is set, further hits change nothing. An object without an agent goes the same
 * way, with the agent steps left out.
 */
#include "kits/npc/CharacterDamage.h"

#include <cmath>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Clock.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "kits/npc/NPCRegistry.h"
#include "kits/npc/NPCSpawner.h"
#include "kits/npc/NpcAgent.h"
#include "kits/player/PlayerHealth.h"

namespace salvo {

namespace {

constexpr const char* HitReactionParameter = "animjurk";

}  // namespace

void CharacterDamage::awake() {
    // The turn-on-attacker threshold is a share of this value, so it must be taken before the
    // first hit lowers hitPoints.
    startingHitPoints_ = hitPoints;
}

void CharacterDamage::Damage(float amount) {
    // A hit from the message names no attacker, so it can never turn the agent on anyone.
    hit(DamageHit{amount, {}, false});
}

void CharacterDamage::hit(const DamageHit& hit) {
    // A NaN would stick in hitPoints and make the death test below false for good.
    if (!std::isfinite(hit.amount)) {
        engine().log().error("CharacterDamage on '" + gameObject().name() +
                             "': ignored a damage amount that is not a number");
        return;
    }
    // A dead enemy takes no more hits, so its death is reported once.
    if (dead_) {
        return;
    }
    const Ref<NpcAgent> agent = gameObject().getComponent<NpcAgent>();
    if (agent) {
        // Must come before the subtraction, since the reaction judges the hit points before this
        // hit. Starting from 100, a hit of 40 is judged at 100 and turns nobody; the next one is
        // judged at 60, below 65, and can.
        reactToHit(*agent, hit);
    }
    hitPoints -= hit.amount;
    engine().trace("npc.damage",
                   {{"object", gameObject().name()}, {"amount", hit.amount}, {"hitPoints", hitPoints}});
    if (agent) {
        agent->attackedTime = engine().clock().time();
    }
    if (hitPoints <= 0.f) {
        // Set before anything is told of the death, so damage dealt by an OnDeath listener returns
        // early above.
        dead_ = true;
        engine().trace("npc.died", {{"object", gameObject().name()}});
        if (agent) {
            agentDied(*agent);
        }
        OnDeath.raise(engine());
        if (bodyLifetime >= 0.f) {
            world().destroy(object(), bodyLifetime);
        }
    }
}

void CharacterDamage::reactToHit(NpcAgent& agent, const DamageHit& hit) {
    setHitReaction(1);
    invoke<&CharacterDamage::EndHitReaction>(HitReactionTime);
    agent.stopzombieanim();
    if (!agent.damaged && !agent.huntPlayer && hitPoints < TurnOnAttackerBelow * startingHitPoints_ &&
        hit.attacker && !hit.explosion) {
        turnOnAttacker(agent, hit.attacker);
        // Set even when turnOnAttacker leaves the target alone, as for an attacker of the agent's
        // own faction, so just one hit is ever considered.
        agent.damaged = true;
    }
}

void CharacterDamage::turnOnAttacker(NpcAgent& agent, const ObjectRef& attacker) const {
    if (attacker->getComponent<PlayerHealth>()) {
        if (!agent.ignoreFriendlyFire) {
            agent.target = agent.playerTransform;
            agent.targetEyeHeight = 0.25f * agent.playerCapsuleHeight();
            agent.playerAttacked = true;
            agent.TargetAIComponent = {};
        }
        return;
    }
    const Ref<NpcAgent> other = attacker->getComponent<NpcAgent>();
    if (other && other->factionNum != agent.factionNum) {
        agent.target = attacker;
        agent.TargetAIComponent = other;
        agent.targetEyeHeight = other->eyeHeight;
    }
}

void CharacterDamage::EndHitReaction() {
    setHitReaction(0);
    if (const Ref<NpcAgent> agent = gameObject().getComponent<NpcAgent>()) {
        agent->againrunzombieanim();
    }
}

void CharacterDamage::setHitReaction(int value) const {
    if (gameObject().childCount() == 0) {
        return;
    }
    const ObjectRef model = gameObject().child(0);
    if (const Ref<Animator> animator = model ? model->getComponent<Animator>() : Ref<Animator>()) {
        animator->setInteger(HitReactionParameter, value);
    }
}

void CharacterDamage::agentDied(NpcAgent& agent) const {
    if (agent.registry) {
        // Leaving both lists first keeps the closest-target query and the spawner's count from
        // seeing a dead agent.
        agent.registry->removeAgent(agent.refAs<NpcAgent>());
    }
    if (agent.spawned && agent.spawner) {
        agent.spawner->removeAgent(agent.refAs<NpcAgent>());
    }
    if (const Ref<NavMeshAgent> navigation = agent.navigationAgent();
        navigation && navigation->isActiveAndEnabled()) {
        navigation->setStopped(true);
    }
    agent.stopAllRoutines();
    // Other agents take a disabled agent for a target that has gone.
    agent.setEnabled(false);
}

}  // namespace salvo
