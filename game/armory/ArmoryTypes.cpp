/*
 * Binds each behaviour class to the type name by which scene data refers to it.
 */
#include "game/armory/ArmoryTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "game/armory/GunSelection.h"
#include "game/armory/GunSkins.h"

namespace salvo {

void registerArmoryTypes(TypeRegistry& types) {
    types.add<GunSelection>("GunSelection");
    types.add<GunSkins>("GunSkins");
}

}  // namespace salvo
