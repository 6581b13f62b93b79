/*
 * Works out the weapon object's local position anew each frame from the aim state, the turn and
 * the walk bob. PlayerHealth supplies the aim, MouseLook the turn and CameraAnimation the bob;
 * each may be absent and then adds nothing. Only the zoom progress and the two offsets carry over
 * between frames.
 */
#include "kits/player/IronSights.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/math/Smoothing.h"
#include "engine/scene/EngineContext.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "kits/player/CameraAnimation.h"
#include "kits/player/MouseLook.h"
#include "kits/player/PlayerHealth.h"

namespace salvo {

void IronSights::describe(TypeBuilder<IronSights>& type) {
    type.field("hipPosition", &IronSights::hipPosition)
        .field("aimPosition", &IronSights::aimPosition)
        .field("aimSpeed", &IronSights::aimSpeed)
        .field("sideAmount", &IronSights::sideAmount)
        .field("raiseAmount", &IronSights::raiseAmount)
        .field("offsetReturnSpeed", &IronSights::offsetReturnSpeed)
        .field("camPosBobAmt", &IronSights::camPosBobAmt)
        .field("camAngleBobAmt", &IronSights::camAngleBobAmt)
        .field("gunBobAmt", &IronSights::gunBobAmt)
        .field("rollReturnSpeed", &IronSights::rollReturnSpeed)
        .field("swimRollReturnSpeed", &IronSights::swimRollReturnSpeed)
        .field("sprintStrafeRoll", &IronSights::sprintStrafeRoll)
        .field("walkStrafeRoll", &IronSights::walkStrafeRoll)
        .field("lookRoll", &IronSights::lookRoll)
        .field("slowMoLookRoll", &IronSights::slowMoLookRoll)
        .field("swimLookRoll", &IronSights::swimLookRoll)
        .field("weaponObject", &IronSights::weaponObject)
        .field("lookPivot", &IronSights::lookPivot)
        .field("sideOffset", &IronSights::sideOffset)
        .field("raiseOffset", &IronSights::raiseOffset)
        .field("jumpAmt", &IronSights::jumpAmt)
        .field("zoomProgress", &IronSights::zoomProgress);
}

void IronSights::start() {
    player_ = gameObject().getComponent<PlayerHealth>();
    if (lookPivot) {
        look_ = lookPivot->getComponent<MouseLook>();
        bob_ = lookPivot->getComponent<CameraAnimation>();
    }
}

void IronSights::update() {
    const auto dt = static_cast<float>(engine().clock().deltaTime());
    if (!(dt > 0.f)) {
        return;
    }
    const bool aiming = player_ && player_->zoomed;
    // Moves at a steady rate: at 8 per second the full slide takes 0.125 s, and letting go midway
    // turns back from where it stands.
    zoomProgress = moveTowards(zoomProgress, aiming ? 1.f : 0.f, aimSpeed * dt);
    // A turn leaves the gun behind; it catches up over time.
    if (look_) {
        // Not scaled by dt, as horizontalDelta is already one frame's turn: 10 degrees adds -0.1
        // metres.
        sideOffset += -look_->horizontalDelta * sideAmount;
    }
    // The cap keeps a long frame from pushing the offset past zero: 0.25 s would give 1.5, cut to
    // 1. A 0.02 s frame takes back 0.12.
    const float back = std::min(1.f, offsetReturnSpeed * dt);
    sideOffset -= sideOffset * back;
    raiseOffset -= raiseOffset * back;
    // Tested only now, so zoom progress and offsets stay current even without a weapon object.
    if (!weaponObject) {
        return;
    }
    // Aiming steadies the gun: the bob shrinks to a fifth in the sights.
    const float steady = 1.f - 0.8f * zoomProgress;
    const Vector3 bob =
        bob_ ? Vector3{bob_->camPosAnim.x * gunBobAmt.x, bob_->camPosAnim.y * gunBobAmt.y, 0.f} * steady
             : Vector3{};
    // Halfway, the default positions give (0.125, -0.2, 0.35). Setting base plus offsets, not
    // adding to the current position, keeps the bob and lag from piling up.
    const Vector3 base = Vector3::lerp(hipPosition, aimPosition, zoomProgress);
    weaponObject->transform().setLocalPosition(base + bob + Vector3{sideOffset, raiseOffset + jumpAmt, 0.f});
}

}  // namespace salvo
