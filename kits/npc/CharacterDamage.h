#pragma once
// An enemy's hit points. Hits reach it through the "Damage" message or from its body parts; when the hit
// points reach 0 or below it raises the designer's OnDeath event once (a level wires it to the wave
// spawner's death report, with the enemy as argument). The body is removed a while after death.
//
// On an agent (an NpcAgent on the same object) each hit also does what the agent relies on: while it
// lives, the hit reaction ("animjurk" on the animator of the object's first child, for half a second)
// and the hit pause (the agent's stopzombieanim, and againrunzombieanim when the reaction ends); the
// first hard hit from an attacker turns the agent on him; the time of the hit goes to attackedTime. On
// death the agent leaves its registry (and its spawner's list), its navigation agent stops and its
// routines end.

#include "engine/events/DesignerEvent.h"
#include "engine/handle/Ref.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class NpcAgent;

// One hit as the damage handler takes it.
struct DamageHit {
    float amount = 0.f;
    ObjectRef attacker;  // who dealt it: the player, an agent's object; empty when unknown
    bool explosion = false;
};

class CharacterDamage : public Behaviour {
  public:
    // Seconds (scaled) the hit reaction lasts.
    static constexpr double HitReactionTime = 0.5;
    // An agent is turned on its attacker once its hit points before a hit are below this part of their
    // starting value.
    static constexpr float TurnOnAttackerBelow = 0.65f;

    float hitPoints = 100.f;
    // Seconds (scaled) the dead body stays before it is destroyed; below 0 it stays for good.
    float bodyLifetime = 3.f;
    DesignerEvent OnDeath;

    void awake() override;

    void Damage(float amount);
    void hit(const DamageHit& hit);
    bool dead() const { return dead_; }
    // The hit points it had when it first came into play.
    float startingHitPoints() const { return startingHitPoints_; }

    // Ends the hit reaction (delayed by HitReactionTime after each hit; the first due ends it).
    void EndHitReaction();

    static void describe(TypeBuilder<CharacterDamage>& type) {
        type.field("hitPoints", &CharacterDamage::hitPoints)
            .field("bodyLifetime", &CharacterDamage::bodyLifetime)
            .field("OnDeath", &CharacterDamage::OnDeath)
            .operation<&CharacterDamage::Damage>("Damage")
            .operation<&CharacterDamage::EndHitReaction>("EndHitReaction");
    }

  private:
    void reactToHit(NpcAgent& agent, const DamageHit& hit);
    void turnOnAttacker(NpcAgent& agent, const ObjectRef& attacker) const;
    void setHitReaction(int value) const;
    void agentDied(NpcAgent& agent) const;

    bool dead_ = false;
    float startingHitPoints_ = 100.f;
};

}  // namespace salvo
