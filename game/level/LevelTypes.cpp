#include "game/level/LevelTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "game/level/GamePlay.h"

namespace salvo {

void registerLevelTypes(TypeRegistry& types) {
    // The stored keys, the shared state, the purse and the loading transition are helpers, not scene
    // types; the level's behaviours are added here as they arrive.
    types.add<GamePlay>("GamePlay");
}

}  // namespace salvo
