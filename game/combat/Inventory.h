#pragma once
// Arms the player for a level: when it is created (as the level loads), the gun chosen in the armory
// (GameManager::GunNum, an index into `_weapons`) becomes a gun the player carries and the first one the
// weapons manager takes out. When that gun stands more than once in the manager's weapon order, the last
// place wins.

#include "engine/handle/List.h"
#include "engine/handle/Ref.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"
#include "kits/player/WeaponBehaviour.h"
#include "kits/player/WeaponsManager.h"

namespace salvo {

class Inventory : public Behaviour {
  public:
    Ref<WeaponsManager> _playerweapons;
    List<Ref<WeaponBehaviour>> _weapons;  // indexed like the armory's gun numbers

    void awake() override;

    static void describe(TypeBuilder<Inventory>& type) {
        type.field("_playerweapons", &Inventory::_playerweapons).field("_weapons", &Inventory::_weapons);
    }
};

}  // namespace salvo
