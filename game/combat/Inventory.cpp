/*
 * Carries the armory's choice into the weapons manager at creation, by finding the chosen gun's
 * object in the manager's order.
 */
#include "game/combat/Inventory.h"

#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/level/GameManager.h"
#include "kits/player/WeaponBehaviour.h"
#include "kits/player/WeaponsManager.h"

namespace salvo {

void Inventory::awake() {
    WeaponBehaviour& chosen = *_weapons[GameManager::GunNum];
    const GameObject& gun = chosen.gameObject();
    WeaponsManager& manager = *_playerweapons;
    // Empty slots are skipped but still counted: in an order of empty, knife, chosen gun,
    // currentWeapon becomes 2. Without a match it stays unchanged.
    for (int i = 0; i < static_cast<int>(manager.weaponOrder.size()); ++i) {
        if (manager.weaponOrder[i] && manager.weaponOrder[i].get() == &gun) {
            manager.currentWeapon = i;
        }
    }
    chosen.haveWeapon = true;
    engine().trace("combat.inventory", {{"gun", gun.name()}, {"first", manager.currentWeapon}});
}

}  // namespace salvo
