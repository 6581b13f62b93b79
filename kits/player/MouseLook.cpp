/*
 * Keeps yaw and pitch as plain angles, adds the look input to them, and builds fresh rotations
 * from angle plus recoil each frame. Yaw goes to the body and pitch to this pivot, so the two
 * never mix in one rotation.
 */
#include "kits/player/MouseLook.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/store/PreferenceStore.h"
#include "kits/player/PlayerInput.h"

namespace salvo {

void MouseLook::start() {
    const float stored = engine().store().getFloat(SensitivityKey, 0.f);
    sensitivity = stored;
    sensitivityAmount = stored;
    if (inputObject) {
        input_ = inputObject->getComponent<PlayerInput>();
    }
    if (body) {
        // Takes up the body's present heading, so the first update doesn't snap it to yaw 0.
        rotationX = body->transform().eulerAngles().y;
    }
}

// Kicks add up, and stay apart from the look angles so that taking them back leaves the player's
// own aim unchanged.
void MouseLook::kick(float up, float sideways) {
    recoilY += up;
    recoilX += sideways;
}

void MouseLook::update() {
    const auto dt = static_cast<float>(engine().clock().deltaTime());
    if (!(dt > 0.f)) {
        horizontalDelta = 0.f;
        return;
    }
    const float lookX = input_ ? input_->lookX() : 0.f;
    const float lookY = input_ ? input_->lookY() : 0.f;
    horizontalDelta = lookX * sensitivityAmount;
    rotationX += horizontalDelta;
    // Only the look is limited: at 80 degrees a kick of 5 still shows 85 until it fades.
    rotationY = std::clamp(rotationY + lookY * sensitivityAmount, minimumY, maximumY);
    // The kick is taken back a fraction at a time.
    const float back = std::min(1.f, recoilReturnSpeed * dt);
    recoilX -= recoilX * back;
    recoilY -= recoilY * back;
    xQuaternion = Quaternion::angleAxis(rotationX + recoilX, Vector3::up());
    if (thirdPerson) {
        // The camera turns the view. The body faces where the camera looks, except while the camera
        // orbits an idle player.
        if (body && !idleOrbit) {
            body->transform().setRotation(xQuaternion);
        }
        return;
    }
    // Negated because rotationY counts up as positive, while a positive turn about right tips the
    // view down.
    yQuaternion = Quaternion::angleAxis(-(rotationY + recoilY), Vector3::right());
    if (body) {
        body->transform().setRotation(xQuaternion);
    }
    transform().setLocalRotation(originalRotation * yQuaternion);
}

}  // namespace salvo
