/*
 * Registers the engine's, the kits' and the demo's component types in that order, and sets up an
 * engine by registering them before adding its systems.
 */
#include "app/GameTypes.h"

#include "engine/runtime/Engine.h"
#include "engine/runtime/EngineServices.h"
#include "game/demo/DemoTypes.h"
#include "kits/KitTypes.h"
#include "kits/remote/RemoteConfig.h"

namespace salvo {

void registerAllTypes(TypeRegistry& types) {
    registerEngineTypes(types);
    registerKitTypes(types);
    registerDemoTypes(types);
}

void setUpEngine(Engine& engine, const RemoteConfigSettings& remote) {
    registerAllTypes(engine.types());
    addEngineSystems(engine);
    addKitSystems(engine, remote);
}

}  // namespace salvo
