#pragma once
// Every component type the game's scenes may name, registered in one place: the play command's engine and
// the validate command's checks see the same names. setUpEngine also adds every service's system.

#include <string>

#include "kits/remote/RemoteConfig.h"

namespace salvo {

class Engine;
class TypeRegistry;

void registerAllTypes(TypeRegistry& types);
// The engine as the game runs it: all types registered, the engine's and the kits' systems added, and the
// game's own settings (the store page the rating controls open; empty keeps the default).
void setUpEngine(Engine& engine, const RemoteConfigSettings& remote = {}, const std::string& storePage = {});

}  // namespace salvo
