#pragma once
// The navigation components the scenes may name: walkable and obstacle boxes, the navigation settings and
// the agents.

namespace salvo {

class TypeRegistry;

void registerNavigationTypes(TypeRegistry& types);

}  // namespace salvo
