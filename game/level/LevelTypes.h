#pragma once
// Registers the level-play behaviours (level controller, sound cue player ...) under the names the
// game's scene files use.

namespace salvo {

class TypeRegistry;

void registerLevelTypes(TypeRegistry& types);

}  // namespace salvo
