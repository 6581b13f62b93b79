#pragma once
// Registers the components of our kits (the tween kit's designer-placed animations) so scenes can name
// them, and adds the kits' systems to an engine: the tween runner, the screen fader and the remote
// configuration (the touch input kit reads the engine's own VirtualInput).

#include "kits/remote/RemoteConfig.h"

namespace salvo {

class Engine;
class TypeRegistry;

// Registers "TweenAnimation" and "PathMovement".
void registerKitTypes(TypeRegistry& types);
void addKitSystems(Engine& engine, const RemoteConfigSettings& remote = {});

}  // namespace salvo
