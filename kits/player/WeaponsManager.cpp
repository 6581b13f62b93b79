/*
 * Turns the player's buttons into calls on the weapon in hand. Each update handles a switch first,
 * then looks up the current gun, settles its reload and melee state, and passes it a trigger built
 * from the buttons and the camera. currentWeapon and lastWeaponSwitchTime tie the switching code
 * to the firing code: the first chooses the gun, the second holds its fire until it is ready.
 */
#include "kits/player/WeaponsManager.h"

#include <algorithm>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "kits/player/MouseLook.h"
#include "kits/player/PlayerHealth.h"
#include "kits/player/PlayerInput.h"
#include "kits/player/WeaponBehaviour.h"

namespace salvo {

// Empty for a bad index, an empty slot or a weapon without a WeaponBehaviour, so callers must test
// the result.
Ref<WeaponBehaviour> WeaponsManager::currentWeaponBehaviour() const {
    if (currentWeapon < 0 || currentWeapon >= static_cast<int>(weaponOrder.size()) ||
        !weaponOrder[currentWeapon]) {
        return {};
    }
    return weaponOrder[currentWeapon]->getComponent<WeaponBehaviour>();
}

void WeaponsManager::start() {
    if (playerObj) {
        input_ = playerObj->getComponent<PlayerInput>();
        player_ = playerObj->getComponent<PlayerHealth>();
    }
    if (lookObject) {
        look_ = lookObject->getComponent<MouseLook>();
    }
    // No switchTime is added here, so the first gun waits only for its own readyTime.
    lastWeaponSwitchTime = engine().clock().time();
    showOnly(currentWeapon);
}

void WeaponsManager::showOnly(int index) {
    for (int i = 0; i < static_cast<int>(weaponOrder.size()); ++i) {
        if (weaponOrder[i]) {
            weaponOrder[i]->setActive(i == index);
        }
    }
}

void WeaponsManager::SelectWeapon(int index) {
    if (index < 0 || index >= static_cast<int>(weaponOrder.size())) {
        engine().log().error("WeaponsManager: no weapon " + std::to_string(index) + " of " +
                             std::to_string(weaponOrder.size()));
        return;
    }
    // Choosing the weapon already in hand must not restart its ready time or cancel its reload.
    if (index == currentWeapon) {
        return;
    }
    if (const Ref<WeaponBehaviour> putAway = currentWeaponBehaviour()) {
        putAway->reloading = false;  // a reload is given up when the gun is put away
        putAway->finishMelee(true);  // and so is a strike
    }
    tell(currentWeapon, putAwayOperation);  // while it is still out to hear it
    currentWeapon = index;
    // The new gun's own ready time starts once the hands are free.
    lastWeaponSwitchTime = engine().clock().time() + switchTime;
    showOnly(index);
    tell(index, takeOutOperation);
    const ObjectRef& weapon = weaponOrder[index];
    engine().trace("player.weaponSwitch",
                   {{"weapon", weapon ? weapon->name() : std::string()}, {"index", index}});
}

void WeaponsManager::tell(int index, const std::string& operation) {
    if (!operation.empty() && index >= 0 && index < static_cast<int>(weaponOrder.size()) &&
        weaponOrder[index]) {
        weaponOrder[index]->sendMessage(operation);
    }
}

void WeaponsManager::AdjustCurrentWeaponAmmo(int amount) {
    if (const Ref<WeaponBehaviour> gun = currentWeaponBehaviour()) {
        gun->reserveAmmo = std::max(0, gun->reserveAmmo + amount);
    }
}

void WeaponsManager::NextWeapon() {
    const int count = static_cast<int>(weaponOrder.size());
    // The next gun the player carries; with none other, the one in hand stays.
    for (int step = 1; step < count; ++step) {
        const int index = (currentWeapon + step) % count;
        const ObjectRef& weapon = weaponOrder[index];
        const Ref<WeaponBehaviour> gun =
            weapon ? weapon->getComponent<WeaponBehaviour>() : Ref<WeaponBehaviour>();
        // A weapon without a WeaponBehaviour has no haveWeapon flag to check and is accepted.
        if (!gun || gun->haveWeapon) {
            SelectWeapon(index);
            return;
        }
    }
}

void WeaponsManager::update() {
    // With no time passing, as in a pause, buttons are ignored and no gun state moves.
    if (!(engine().clock().deltaTime() > 0.0) || !input_) {
        return;
    }
    if (input_->nextWeaponPressed()) {
        NextWeapon();
    }
    const Ref<WeaponBehaviour> gun = currentWeaponBehaviour();
    if (!gun) {
        return;
    }
    // Written only for guns, after the return above, so another kind of weapon can keep its own
    // number on the display. It is read before the pull, so a shot shows on the next frame.
    currentAmmoDisplay = gun->bulletsLeft;
    if (input_->reloadPressed()) {
        gun->Reload();
    }
    // Must precede the ready test, which reads the meleeSwingDelay this call refreshes.
    gun->finishMelee();
    const double now = engine().clock().time();
    bool ready = now >= lastWeaponSwitchTime + gun->readyTime && gun->meleeSwingDelay <= 0.f;
    const bool dead = player_ && player_->dead();
    // Melee stands last because it starts the strike as it is evaluated; every other condition has
    // to hold first.
    if (ready && !dead && !gun->reloading && input_->meleePressed() && gun->Melee()) {
        ready = false;  // the strike holds the gun from this frame on
    }
    WeaponBehaviour::Trigger trigger;
    // A gun that is not ready sees the trigger as let go, which also resets its burst count.
    trigger.held = ready && !dead && input_->fireHeld();
    trigger.pressed = trigger.held && input_->firePressed();
    trigger.aiming = player_ && player_->zoomed;
    if (aimCamera) {
        trigger.origin = aimCamera->transform().position();
        trigger.direction = aimCamera->transform().forward();
    }
    trigger.shooter = playerObj ? playerObj.get() : &gameObject();
    // The pull is made even when the player is dead or the gun is not ready, since it also
    // finishes reloads. Only a shot that was fired kicks the view.
    if (gun->pull(trigger) && look_) {
        look_->kick(gun->recoilUp, engine().random().range(-gun->recoilSide, gun->recoilSide));
    }
}

}  // namespace salvo
