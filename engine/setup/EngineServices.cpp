/*
 * Fills a caller's type registry and gives an engine its systems, in two independent steps that
 * share no state and never call each other.
 */
#include "engine/setup/EngineServices.h"

#include <memory>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/AnimationTypes.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/VirtualInput.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/navigation/NavigationTypes.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/AssetSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/UiTypes.h"

namespace salvo {

void registerEngineTypes(TypeRegistry& types) {
    registerPhysicsTypes(types);
    registerNavigationTypes(types);
    registerAnimationTypes(types);
    registerAudioTypes(types);
    registerRenderTypes(types);
    registerUiTypes(types);
}

// Each system is built and its ownership passed on before the next is built, so PhysicsSystem's
// constructor runs after the addSystem calls for VirtualInput and AssetSystem; moving a line
// changes what a constructor can rely on.
void addEngineSystems(Engine& engine) {
    // The one system built without a reference to the engine.
    engine.addSystem(std::make_unique<VirtualInput>());
    engine.addSystem(std::make_unique<AssetSystem>(engine));
    engine.addSystem(std::make_unique<PhysicsSystem>(engine));
    engine.addSystem(std::make_unique<NavigationSystem>(engine));
    engine.addSystem(std::make_unique<AnimationSystem>(engine));
    engine.addSystem(std::make_unique<AudioSystem>(engine));
}

}  // namespace salvo
