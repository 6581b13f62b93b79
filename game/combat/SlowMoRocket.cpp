/*
 * Runs a rocket strike in two stages: update watches the distance to the target and starts the
 * slow-motion approach, then a collision with the tagged object ends it, sets off the destruction
 * and schedules the closing event.
 */
#include "game/combat/SlowMoRocket.h"

#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "kits/tween/PathMovement.h"

namespace salvo {

void SlowMoRocket::update() {
    if (Vector3::distance(gameObject().transform().position(), Target->transform().position()) <
        SlowMoDistance) {
        engine().clock().setTimeScale(SlowMoScale);
        Cam->setActive(true);
        Cam2->setActive(false);
    }
}

void SlowMoRocket::onCollisionEnter(const ObjectRef& other) {
    if (!other || !other->compareTag(TargetTag)) {
        return;
    }
    gameObject().setActive(false);
    Player->setActive(false);
    jeepstopcollider->setActive(false);
    // Comes before the delayed call below, which counts scaled time: its 5 seconds last 5 real
    // ones at scale 1, but about 16.7 at 0.3.
    engine().clock().setTimeScale(1.0);
    Blast->setActive(true);
    for (const ObjectRef& piece : Meshes) {
        piece->addComponent<Rigidbody>();
    }
    Target->getComponent<PathMovement>()->Pause();
    destroyCam->setActive(true);
    engine().trace("combat.rocketImpact", {{"rocket", gameObject().name()}, {"hit", other->name()}});
    invoke<&SlowMoRocket::CallFunc>(PlayGameDelay);
}

void SlowMoRocket::CallFunc() {
    PlayGame.raise(engine());
}

}  // namespace salvo
