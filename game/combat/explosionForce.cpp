/*
 * Carries out the whole blast inside start(): the object is turned, its removal booked and its
 * sound played, and one sphere query then supplies the colliders to push and damage. No state is
 * kept for later frames. The "Damage" handlers run inside the loop and can change the scene under
 * it.
 */
#include "game/combat/explosionForce.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace salvo {

void explosionForce::start() {
    Transform& self = gameObject().transform();
    self.setRotation(Quaternion::fromEuler(myrotation));
    world().destroy(gameObject().ref(), waitTime);
    playBlastSound();

    const Vector3 centre = self.position();
    PhysicsSystem& physics = *engine().system<PhysicsSystem>();
    int reached = 0;
    for (const Ref<Component>& collider : physics.overlapSphere(centre, radius)) {
        // A "Damage" handler may have destroyed or switched off a later collider's object meanwhile.
        if (!collider) {
            continue;
        }
        const ObjectRef target = collider->gameObject().ref();
        // Only an object that carries a Rigidbody itself is pushed, but the damage goes out either
        // way. An object with two colliders in reach gets 150 twice, 300 in all.
        if (const Ref<Rigidbody> body = target->getComponent<Rigidbody>()) {
            body->addExplosionForce(power, centre, radius, UpwardsModifier);
        }
        target->sendMessageUpwards("Damage", Value(damage));
        ++reached;
    }
    engine().trace("combat.explosion", {{"object", gameObject().name()}, {"colliders", reached}});
}

void explosionForce::playBlastSound() {
    // The first sound is never chosen: with fewer than two there is nothing to play.
    if (explodeSounds.size() < 2) {
        // The return below leaves only this method, so a blast short of sounds still pushes and
        // damages.
        engine().log().error(gameObject().name() + ": explosionForce needs at least two explodeSounds");
        return;
    }
    Random& random = engine().random();
    const int chosen = random.range(1, static_cast<int>(explodeSounds.size()));
    AudioSource& source = *gameObject().getComponent<AudioSource>();
    source.pitch = 0.9f + 0.1f * random.value();
    source.playOneShot(explodeSounds[chosen]);
}

}  // namespace salvo
