#pragma once
// Registers the armory's behaviours (gun selection, gun skins) under the names the game's scene files use.

namespace salvo {

class TypeRegistry;

void registerArmoryTypes(TypeRegistry& types);

}  // namespace salvo
