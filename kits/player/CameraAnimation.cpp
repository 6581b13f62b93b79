/*
 * Advances a bob phase by the walker's horizontal speed and eases a separate weight toward 1 or 0,
 * then multiplies the swing by that weight; without a walker the weight settles to 0.
 */
#include "kits/player/CameraAnimation.h"

#include <cmath>
#include <numbers>

#include "engine/core/Clock.h"
#include "engine/math/Smoothing.h"
#include "engine/scene/EngineContext.h"
#include "engine/scene/GameObject.h"
#include "kits/player/FPSWalker.h"

namespace salvo {

void CameraAnimation::start() {
    if (walkerObject) {
        walker_ = walkerObject->getComponent<FPSWalker>();
    }
}

void CameraAnimation::update() {
    const auto dt = static_cast<float>(engine().clock().deltaTime());
    if (!(dt > 0.f)) {
        return;
    }
    const bool walking = walker_ && walker_->moving && walker_->grounded;
    const float speed = walker_ ? Vector3{walker_->velocity.x, 0.f, walker_->velocity.z}.magnitude() : 0.f;
    weight = moveTowards(weight, walking ? 1.f : 0.f, settleSpeed * dt);
    if (walking) {
        // At 4 m/s and a 0.02 s frame the phase gains 4 * 0.02 * 2.4 = 0.192 radians. Wrapping at
        // a full turn leaves the sines and cosines below unbroken.
        phase = std::fmod(phase + speed * dt * bobPerMetre, 2.f * std::numbers::pi_v<float>);
    }
    // Sideways once per two steps, up and down once per step.
    camPosAnim = Vector3{std::sin(phase), -std::abs(std::cos(phase)), 0.f} * weight;
    camAngleAnim = Vector3{std::cos(2.f * phase), std::sin(phase), std::sin(phase)} * weight;
}

}  // namespace salvo
