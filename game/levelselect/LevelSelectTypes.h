#pragma once
// Registers the level-selection behaviours under the names the game's scene files use.

namespace salvo {

class TypeRegistry;

void registerLevelSelectTypes(TypeRegistry& types);

}  // namespace salvo
