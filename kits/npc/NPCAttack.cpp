/*
 * Turns a fire call into shots or strikes. Fire() checks the reload and the fire interval, then
 * starts Burst(), which takes the attacks one by one and starts Reload() when the magazine runs
 * out. Shots and strikes choose what they hit in their own way, but both hand it to deliver(),
 * which finds the one receiver of the damage. The routines and Fire() work together through
 * lastShotTime, reloading and bulletsLeft.
 */
#include "kits/npc/NPCAttack.h"

#include <optional>

#include "engine/audio/AudioSource.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/EngineContext.h"
#include "engine/scene/GameObject.h"
#include "kits/npc/BodyPartDamage.h"
#include "kits/npc/CharacterDamage.h"
#include "kits/npc/NpcAgent.h"
#include "kits/player/FPSWalker.h"

namespace salvo {

bool NPCAttack::Fire() {
    npc_ = gameObject().getComponent<NpcAgent>();
    if (!npc_) {
        engine().log().error("NPCAttack on '" + gameObject().name() + "': no agent on its object to aim for");
        return false;
    }
    const double now = engine().clock().time();
    // With an interval of 0.1 and a last shot at 5.0, calls are refused until 5.1.
    if (reloading || now < lastShotTime + fireInterval) {
        return false;
    }
    startRoutine<&NPCAttack::Burst>();
    return true;
}

Routine NPCAttack::Burst() {
    for (int shot = 0; shot < burstSize; ++shot) {
        if (shot > 0) {
            co_await WaitSeconds{fireInterval};
            // The wait gives the agent or its target time to die or a reload time to start, so
            // both are checked again before npc_ is used. The first shot skips this.
            if (!npc_ || !targetValid(*npc_) || reloading) {
                co_return;
            }
        }
        lastShotTime = engine().clock().time();
        ++shotsFired;
        if (melee) {
            strike(*npc_);
        } else {
            shoot(*npc_);
            sound();
            // Only shots use bullets. With 2 left and a burst of 3, the second shot starts the
            // reload and the third is dropped.
            if (--bulletsLeft <= 0) {
                startRoutine<&NPCAttack::Reload>();
                co_return;
            }
        }
    }
}

Routine NPCAttack::Reload() {
    reloading = true;
    co_await WaitSeconds{reloadTime};
    bulletsLeft = magazineSize;
    reloading = false;
}

bool NPCAttack::targetValid(const NpcAgent& npc) const {
    if (!npc.target) {
        return false;
    }
    const bool player = npc.target == npc.playerTransform;
    const bool leanPoint = npc.walker && npc.target == npc.walker->leanPoint;
    // Death disables an agent, so a killed target fails here and ends the burst.
    const bool agent = npc.TargetAIComponent && npc.TargetAIComponent->enabled();
    return player || leanPoint || agent;
}

void NPCAttack::sound() {
    if (fireSound.empty()) {
        return;
    }
    if (const Ref<AudioSource> source = gameObject().getComponentInParent<AudioSource>()) {
        source->playOneShot(fireSound);
    } else if (!reportedSilent_) {
        reportedSilent_ = true;
        engine().log().error("NPCAttack on '" + gameObject().name() +
                             "': no AudioSource to play the fire sound");
    }
}

void NPCAttack::shoot(const NpcAgent& npc) {
    PhysicsSystem* physics = engine().system<PhysicsSystem>();
    const Vector3 eye = npc.transform().position() + npc.transform().up() * npc.eyeHeight;
    const Vector3 toAim = npc.lastVisibleTargetPosition - eye;
    // A zero vector has no direction to normalise.
    if (physics == nullptr || toAim.sqrMagnitude() == 0.f) {
        return;
    }
    Random& random = engine().random();
    const float yaw = random.range(-spread, spread);
    const float pitch = random.range(-spread, spread);
    const Quaternion aim = Quaternion::lookRotation(toAim.normalized());
    // The spread turns the forward vector first and the aim then carries it into the world, so the
    // stray is measured from the line of aim, whichever way the agent faces.
    const Vector3 direction = aim * (Quaternion::euler({pitch, yaw, 0.f}) * Vector3::forward());
    // The nearest hit that is not the shooter itself.
    std::optional<RaycastHit> nearest;
    // The ray starts inside the shooter's own body, so all hits are taken and its own are skipped.
    // Comparing distances avoids relying on the order of the results.
    for (const RaycastHit& hit :
         physics->raycastAll(eye, direction, range, static_cast<LayerMask>(hitMask))) {
        if (hit.object && !hit.object->isSelfOrBelow(npc.gameObject()) &&
            (!nearest || hit.distance < nearest->distance)) {
            nearest = hit;
        }
    }
    if (nearest) {
        deliver(*nearest->object, eye);
    }
}

void NPCAttack::strike(const NpcAgent& npc) {
    // The validity test comes first because it also ensures that there is a target to measure to.
    if (!targetValid(npc) ||
        Vector3::distance(npc.transform().position(), npc.target->transform().position()) > meleeReach) {
        return;
    }
    deliver(*npc.target, npc.transform().position());
}

void NPCAttack::deliver(GameObject& hitObject, Vector3 from) const {
    // Goes from the most specific receiver to the most general and stops at the first, so one
    // attack is never counted twice.
    if (const Ref<BodyPartDamage> part = hitObject.getComponent<BodyPartDamage>()) {
        part->hit(BodyPartHit{damage, from, false, false}, object());
        return;
    }
    if (const Ref<CharacterDamage> handler = hitObject.getComponentInParent<CharacterDamage>()) {
        handler->hit(DamageHit{damage, object(), false});
        return;
    }
    hitObject.sendMessageUpwards("Damage", Value(damage));
}

}  // namespace salvo
