/*
 * Looks the weapons manager up once at start, then rewrites both texts from its counters in each
 * late update.
 */
#include "kits/player/AmmoDisplay.h"

#include <string>

#include "engine/scene/GameObject.h"
#include "kits/player/WeaponsManager.h"

namespace salvo {

void AmmoDisplay::start() {
    weapons_ = weaponObject->getComponent<WeaponsManager>();
}

void AmmoDisplay::lateUpdate() {
    ammoText->setText(std::to_string(weapons_->currentAmmoDisplay));
    grenadeText->setText(std::to_string(weapons_->grenades));
}

}  // namespace salvo
