/*
 * Runs the knife from update(): each frame eases the fields of view and the pose, then turns held
 * controls into a throw, a grip switch or a stab. The blow and the throw are routines that run on
 * beside update(); the throw steers easePose() through the shared retract flag. onstart() has to
 * run before the first update(), because it finds the inventory_ that update() uses untested, and
 * it also loads this knife's figures into the RaycastFire.
 */
#include "game/combat/knife.h"

#include <algorithm>

#include "engine/animation/Animation.h"
#include "engine/core/Random.h"
#include "engine/math/Quaternion.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "kits/input/TouchInput.h"
#include "kits/player/CameraLens.h"
#include "kits/player/FPSWalker.h"
#include "kits/player/PlayerControls.h"
#include "kits/player/RaycastFire.h"
#include "kits/player/WeaponsManager.h"

namespace salvo {

void knife::describe(TypeBuilder<knife>& type) {
    type.field("player", &knife::player)
        .field("rayfirer", &knife::rayfirer)
        .field("grenadethrower", &knife::grenadethrower)
        .field("weaponcamera", &knife::weaponcamera)
        .field("normalposition", &knife::normalposition)
        .field("runposition", &knife::runposition)
        .field("retractPos", &knife::retractPos)
        .field("runXrotation", &knife::runXrotation)
        .field("runYrotation", &knife::runYrotation)
        .field("speed", &knife::speed)
        .field("normalFOV", &knife::normalFOV)
        .field("weaponnormalFOV", &knife::weaponnormalFOV)
        .field("readySource", &knife::readySource)
        .field("attackSource", &knife::attackSource)
        .field("fireSounds", &knife::fireSounds)
        .field("readySound", &knife::readySound)
        .field("fireAnimsA", &knife::fireAnimsA)
        .field("fireAnimsB", &knife::fireAnimsB)
        .field("readytoA", &knife::readytoA)
        .field("hideA", &knife::hideA)
        .field("hideB", &knife::hideB)
        .field("switchA", &knife::switchA)
        .field("switchB", &knife::switchB)
        .field("damage", &knife::damage)
        .field("range", &knife::range)
        .field("force", &knife::force)
        .field("inaccuracy", &knife::inaccuracy)
        .field("isA", &knife::isA)
        .field("retract", &knife::retract)
        .field("wantedrotation", &knife::wantedrotation)
        .operation<&knife::onstart>("onstart")
        .operation<&knife::doRetract>("doRetract")
        .operation<&knife::doNormal>("doNormal")
        .operation<&knife::fire>("fire")
        .operation<&knife::doswitch>("doswitch")
        .operation<&knife::firedelayed>("firedelayed")
        .operation<&knife::setThrowGrenade>("setThrowGrenade");
}

// rayfirer may still be unset here, since onstart() looks again for the RaycastFire.
// playercontrol_ is looked up only here, so player must be set by now: easePose() reads it
// whenever retract is false.
void knife::awake() {
    if (rayfirer) {
        weaponfirer_ = rayfirer->getComponent<RaycastFire>();
    }
    if (player) {
        playercontrol_ = player->getComponent<FPSWalker>();
    }
    myanimation_ = gameObject().getComponent<Animation>();
}

void knife::start() {
    myanimation_->stop();
    onstart();
}

// Puts the knife in its ready state, both at the first start and each time doNormal() brings it
// back. The ready clip it starts also holds off stabs, switches and throws until it ends.
void knife::onstart() {
    readySource->stop();
    attackSource->stop();
    retract = false;
    myanimation_->stop();
    if (!weaponfirer_) {
        weaponfirer_ = rayfirer->getComponent<RaycastFire>();
    }
    // Written on each call, so a change to the knife's own fields reaches the RaycastFire the next
    // time the knife is brought out.
    weaponfirer_->inaccuracy = inaccuracy;
    weaponfirer_->damage = damage;
    weaponfirer_->range = range;
    weaponfirer_->force = force;
    weaponfirer_->projectileCount = 1;
    // The ammo adjustment sits beside the lookup so that it is made when the selector is first
    // found, not each time the knife comes out.
    if (!inventory_) {
        inventory_ = player->getComponentInChildren<WeaponsManager>(true);
        inventory_->AdjustCurrentWeaponAmmo(-1);
    }
    inventory_->ShowAim(false);
    readySource->loop = false;
    readySource->clip = readySound;
    readySource->play();
    myanimation_->play(readytoA);
    // The ready clip is the one for grip A, so the grip goes back to A even if the knife was put
    // away in B. Otherwise the B clips would follow it.
    isA = true;
}

// Uses the clip of the current grip and leaves retract alone, so easePose() does not head for
// retractPos on its account.
void knife::doRetract() {
    myanimation_->play(isA ? hideA : hideB);
}

void knife::doNormal() {
    retract = false;
    onstart();
}

void knife::update() {
    const auto dt = static_cast<float>(engine().clock().deltaTime());
    inventory_->currentAmmoDisplay = 0;
    easeFieldsOfView(dt);

    const TouchInput touch(static_cast<Engine&>(engine()));
    const double sinceLoad = engine().clock().timeSinceSceneLoad();
    // The throw time is stored before the routine starts, so holding the button cannot start a
    // second throw on the next frame. After a throw at 12.0 s the next needs a time above 13.0 s.
    if (touch.buttonHeld(PlayerControls::Grenade) && !myanimation_->isPlaying() &&
        inventory_->grenades >= 1 && sinceLoad > inventory_->lastGrenadeThrowTime + ThrowInterval) {
        inventory_->lastGrenadeThrowTime = sinceLoad;
        startRoutine<&knife::setThrowGrenade>();
    }
    easePose(dt);
    if (touch.buttonHeld(PlayerControls::Aim) || touch.axis(PlayerControls::Aim) > AxisThreshold) {
        doswitch();
    }
    // Tested after Aim: with both held, doswitch() goes first and the clip it starts makes fire()
    // return.
    if (touch.buttonHeld(PlayerControls::Fire) || touch.axis(PlayerControls::Fire) > AxisThreshold) {
        fire();
    }
}

// Closes a share of the remaining gap each frame. With dt 0.02 the share is 0.04, so a lens at 75
// heading for 65 moves to 74.6. The clamp keeps a frame longer than 0.5 s from overshooting. The
// main camera may be absent, the weapon camera may not.
void knife::easeFieldsOfView(float dt) {
    const float t = std::clamp(2.f * dt, 0.f, 1.f);
    if (const ObjectRef main = world().findWithTag(CameraLens::MainCameraTag)) {
        CameraLens& lens = *main->getComponent<CameraLens>();
        lens.fieldOfView += (normalFOV - lens.fieldOfView) * t;
    }
    CameraLens& weaponLens = *weaponcamera->getComponent<CameraLens>();
    weaponLens.fieldOfView += (weaponnormalFOV - weaponLens.fieldOfView) * t;
}

void knife::easePose(float dt) {
    const float step = speed * dt;
    Transform& pose = gameObject().transform();
    // Retracting wins over sprinting and moves twice as fast: with speed 2 and dt 0.02 it covers
    // 0.08 m a frame instead of 0.04. It leaves wantedrotation as it was, so the knife keeps its
    // running or idle tilt while it draws back.
    if (retract) {
        pose.setLocalPosition(Vector3::moveTowards(pose.localPosition(), retractPos, 2.f * step));
    } else if (playercontrol_->sprinting) {
        pose.setLocalPosition(Vector3::moveTowards(pose.localPosition(), runposition, step));
        wantedrotation = {runXrotation, runYrotation, 0.f};
    } else {
        wantedrotation = Vector3::zero();
        pose.setLocalPosition(Vector3::moveTowards(pose.localPosition(), normalposition, step));
    }
    pose.setLocalRotation(Quaternion::slerp(pose.localRotation(), Quaternion::fromEuler(wantedrotation),
                                            std::clamp(3.f * step, 0.f, 1.f)));
}

void knife::fire() {
    if (myanimation_->isPlaying()) {
        return;
    }
    Random& random = engine().random();
    const AudioClipRef& sound = random.pick(std::span<const AudioClipRef>(fireSounds));
    attackSource->pitch = 0.98f + 0.1f * random.value();
    attackSource->clip = sound;
    attackSource->play();
    const List<std::string>& anims = isA ? fireAnimsA : fireAnimsB;
    myanimation_->clip = random.pick(std::span<const std::string>(anims));
    myanimation_->play();
    startRoutine<&knife::firedelayed>(StabDelay);
}

void knife::doswitch() {
    if (myanimation_->isPlaying()) {
        return;
    }
    // The clip is chosen from the grip being left, so isA must flip afterwards. From grip A this
    // plays switchB and leaves isA false.
    myanimation_->clip = isA ? switchB : switchA;
    isA = !isA;
    myanimation_->play();
    readySource->loop = false;
    readySource->volume = 1.f;
    readySource->clip = readySound;
    readySource->play();
}

Routine knife::firedelayed(float waitTime) {
    co_await WaitSeconds{waitTime};
    weaponfirer_->MeleeFire();
}

Routine knife::setThrowGrenade() {
    retract = true;
    grenadethrower->setActive(true);
    grenadethrower->broadcastMessage(ThrowMessage, {}, SendOptions::RequireReceiver);
    // retract stays true through this wait, which keeps easePose() heading for retractPos. The
    // time comes from the clip itself, so a longer throw animation keeps the knife back longer
    // with no change here.
    co_await WaitSeconds{grenadethrower->getComponent<Animation>()->clipLength(ThrowClip)};
    retract = false;
    grenadethrower->setActive(false);
}

}  // namespace salvo
