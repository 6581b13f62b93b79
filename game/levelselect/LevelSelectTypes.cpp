/*
 * Ties each behaviour class to its name string in the type registry, one add call per class.
 */
#include "game/levelselect/LevelSelectTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "game/levelselect/Level_Selection.h"
#include "game/levelselect/MainMenuReturn.h"

namespace salvo {

void registerLevelSelectTypes(TypeRegistry& types) {
    types.add<Level_Selection>("Level_Selection");
    types.add<MainMenuReturn>("MainMenuReturn");
}

}  // namespace salvo
