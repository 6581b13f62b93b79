#include "game/level/LevelTypes.h"

#include "engine/reflect/TypeRegistry.h"

namespace salvo {

void registerLevelTypes(TypeRegistry& types) {
    // The stored keys, the shared state, the purse and the loading transition are helpers, not scene
    // types; the level's behaviours are added here as they arrive.
    static_cast<void>(types);
}

}  // namespace salvo
