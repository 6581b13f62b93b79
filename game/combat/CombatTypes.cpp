/*
 * Fills the caller's type registry with the combat behaviours, pairing each class with the string
 * by which scenes name it.
 */
#include "game/combat/CombatTypes.h"

#include "engine/scene/TypeBuilder.h"
#include "game/combat/BarrierDestroyer.h"
#include "game/combat/DamageRelay.h"
#include "game/combat/GunFire.h"
#include "game/combat/Inventory.h"
#include "game/combat/RocketMotor.h"
#include "game/combat/SlowMoRocket.h"
#include "game/combat/explosionForce.h"
#include "game/combat/knife.h"
#include "game/combat/meleeWeapon.h"

namespace salvo {

void registerCombatTypes(TypeRegistry& types) {
    // Scenes refer to the string, not the class, so a renamed class must keep its old string here
    // for existing scenes to load.
    types.add<knife>("knife");
    types.add<meleeWeapon>("meleeWeapon");
    types.add<explosionForce>("explosionForce");
    types.add<BarrierDestroyer>("BarrierDestroyer");
    types.add<DamageRelay>("DamageRelay");
    types.add<GunFire>("GunFire");
    types.add<Inventory>("Inventory");
    types.add<SlowMoRocket>("SlowMoRocket");
    types.add<RocketMotor>("RocketMotor");
}

}  // namespace salvo
