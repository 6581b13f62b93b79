#pragma once
// Registers the close-combat and set-piece behaviours ("knife", "meleeWeapon", "explosionForce",
// "BarrierDestroyer", "GunFire", "Inventory", "SlowMoRocket") so scenes can name them.

namespace salvo {

class TypeRegistry;

void registerCombatTypes(TypeRegistry& types);

}  // namespace salvo
