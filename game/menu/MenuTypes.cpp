/*
 * Binds the two menu behaviour classes to the type names the registry knows them by.
 */
#include "game/menu/MenuTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "game/menu/MainMenus.h"
#include "game/menu/RemoteConfigScript.h"

namespace salvo {

void registerMenuTypes(TypeRegistry& types) {
    types.add<MainMenus>("MainMenus");
    types.add<RemoteConfigScript>("RemoteConfigScript");
}

}  // namespace salvo
