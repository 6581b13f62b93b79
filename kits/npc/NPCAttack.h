#pragma once
// An agent's weapon: each fire call starts one attack at the agent's aim point (lastVisibleTargetPosition):
// a shot or a melee strike at once and, for a burst, further shots at the fire interval while the agent's
// target is still valid (the player, his lean point, or an enabled agent). Shots are physics rays from
// the agent's eye point, spread by the engine's seeded random numbers, that skip the shooter; what they
// hit takes the damage: a body part as the shooter's hit, another agent's damage handler with the shooter
// as attacker, anything else (the player's hit points) through the "Damage" message on it and its
// parents. A strike reaches the target only within meleeReach. An empty magazine starts a reload; no
// attack starts while reloading or before the fire interval since the last shot has passed. Each shot
// sounds `fireSound` (when set) through the AudioSource on the agent or a parent, where the player hears
// where it came from.

#include "engine/audio/AudioClip.h"
#include "engine/handle/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class NpcAgent;

class NPCAttack : public Behaviour {
  public:
    float damage = 10.f;
    float range = 100.f;        // metres a shot flies
    float spread = 2.f;         // degrees: the most a shot strays from the aim, up or sideways
    float fireInterval = 0.1f;  // seconds between shots
    int burstSize = 1;          // shots per fire call
    int magazineSize = 30;
    int bulletsLeft = 30;
    float reloadTime = 2.f;   // seconds
    bool melee = false;       // strikes instead of shots
    float meleeReach = 1.5f;  // metres from the agent to its target
    int hitMask = -1;         // layer bits; -1 is every layer
    AudioClipRef fireSound;   // each shot's report; none is silent

    // State.
    bool reloading = false;
    double lastShotTime = -1000.0;  // scaled seconds
    int shotsFired = 0;             // in the agent's life, for tests and the debug picture

    // The fire operation. False when it did not start (reloading, or inside the fire interval).
    bool Fire();

    static void describe(TypeBuilder<NPCAttack>& type) {
        type.field("damage", &NPCAttack::damage)
            .field("range", &NPCAttack::range)
            .field("spread", &NPCAttack::spread)
            .field("fireInterval", &NPCAttack::fireInterval)
            .field("burstSize", &NPCAttack::burstSize)
            .field("magazineSize", &NPCAttack::magazineSize)
            .field("bulletsLeft", &NPCAttack::bulletsLeft)
            .field("reloadTime", &NPCAttack::reloadTime)
            .field("melee", &NPCAttack::melee)
            .field("meleeReach", &NPCAttack::meleeReach)
            .field("hitMask", &NPCAttack::hitMask)
            .field("fireSound", &NPCAttack::fireSound)
            .field("reloading", &NPCAttack::reloading)
            .field("shotsFired", &NPCAttack::shotsFired)
            .operation<&NPCAttack::Fire>("Fire")
            .operation<&NPCAttack::Burst>("Burst")
            .operation<&NPCAttack::Reload>("Reload");
    }

    Routine Burst();
    Routine Reload();

  private:
    bool targetValid(const NpcAgent& npc) const;
    void shoot(const NpcAgent& npc);
    void strike(const NpcAgent& npc);
    void deliver(GameObject& hitObject, Vector3 from) const;
    void sound();

    Ref<NpcAgent> npc_;
    bool reportedSilent_ = false;  // a fire sound without a source to play it is said once
};

}  // namespace salvo
