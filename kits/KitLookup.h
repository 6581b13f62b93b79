#pragma once
// How our kits reach the game's behaviours without knowing their classes: by the name the game registers
// its type under, taking the first such component on an active object of the scene.

#include <string_view>

namespace salvo {

class Component;
class EngineContext;

// The first component of the named type (or of a type derived from it) on an active scene object, in
// creation order; with enabledOnly, only a behaviour that is enabled counts. Null when there is none or
// the name is not registered.
Component* firstComponentOfType(EngineContext& engine, std::string_view typeName, bool enabledOnly = false);

}  // namespace salvo
