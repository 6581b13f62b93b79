/*
 * Turns the look input into a limited target tilt and eases the kept angles toward it each frame.
 * With no input the target is 0, which swings the gun back.
 */
#include "kits/player/GunSway.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Smoothing.h"
#include "engine/scene/EngineContext.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "kits/player/PlayerInput.h"

namespace salvo {

void GunSway::start() {
    if (inputObject) {
        input_ = inputObject->getComponent<PlayerInput>();
    }
}

void GunSway::update() {
    const auto dt = static_cast<float>(engine().clock().deltaTime());
    if (!(dt > 0.f)) {
        return;
    }
    const float side = input_ ? std::clamp(-input_->lookX() * swayAmount, -maxSway, maxSway) : 0.f;
    const float raise = input_ ? std::clamp(-input_->lookY() * swayAmount, -maxSway, maxSway) : 0.f;
    // A look of 5 asks for -10 degrees, held to -6; a 0.02 s frame covers 0.12 of the way, so 0
    // becomes -0.72.
    localSide = lerp(localSide, side, swaySpeed * dt);
    localRaise = lerp(localRaise, raise, swaySpeed * dt);
    transform().setLocalRotation(Quaternion::fromEuler(localRaise, localSide, 0.f));
}

}  // namespace salvo
