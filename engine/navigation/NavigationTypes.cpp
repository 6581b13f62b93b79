/*
 * Ties the three navigation component types to the strings the type registry knows them by;
 * changing a string here changes the registered name.
 */
#include "engine/navigation/NavigationTypes.h"

#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavigationGeometry.h"
#include "engine/navigation/NavigationSettings.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

void registerNavigationTypes(TypeRegistry& types) {
    types.add<NavigationGeometry>("NavigationGeometry");
    types.add<NavigationSettings>("NavigationSettings");
    types.add<NavMeshAgent>("NavMeshAgent");
}

}  // namespace salvo
