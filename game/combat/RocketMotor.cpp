/*
 * Launches a rigid body each time its object is enabled.
 */
#include "game/combat/RocketMotor.h"

#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"

namespace salvo {

void RocketMotor::onEnable() {
    if (const Ref<Rigidbody> body = gameObject().getComponent<Rigidbody>()) {
        // Sets the velocity outright instead of adding to it, so a relaunch doesn't build on
        // earlier speed.
        body->setVelocity(gameObject().transform().forward() * speed);
    } else {
        engine().log().error("RocketMotor on '" + gameObject().name() + "': no Rigidbody to fly");
    }
}

}  // namespace salvo
