/*
 * Prepares an engine for the game: types first, then engine systems, kit systems and the game's
 * settings, and last the head shot listener. The listener step needs the HeadshotRelay system to
 * be present already, so it cannot move above the calls that add systems.
 */
#include "game/GameSetup.h"

#include <memory>

#include "engine/runtime/Engine.h"
#include "engine/setup/EngineServices.h"
#include "game/ai/AITypes.h"
#include "game/armory/ArmoryTypes.h"
#include "game/camera/CameraTypes.h"
#include "game/combat/CombatTypes.h"
#include "game/demo/DemoTypes.h"
#include "game/frontend/FrontendTypes.h"
#include "game/level/GameManager.h"
#include "game/level/GameSettings.h"
#include "game/level/LevelTypes.h"
#include "game/level/SoundTypes.h"
#include "game/levelselect/LevelSelectTypes.h"
#include "game/menu/MenuTypes.h"
#include "game/mission/MissionTypes.h"
#include "kits/KitTypes.h"
#include "kits/npc/HeadshotRelay.h"
#include "kits/remote/RemoteConfig.h"

namespace salvo {

// The one list of type groups, used both for an engine's own registry and for a registry without
// an engine; a new group added here reaches both.
void registerAllTypes(TypeRegistry& types) {
    registerEngineTypes(types);
    registerKitTypes(types);
    registerDemoTypes(types);
    registerFrontendTypes(types);
    registerLevelTypes(types);
    registerSoundTypes(types);
    registerMissionTypes(types);
    registerMenuTypes(types);
    registerLevelSelectTypes(types);
    registerArmoryTypes(types);
    registerCameraTypes(types);
    registerAITypes(types);
    registerCombatTypes(types);
}

// Call once per engine, before loading scenes, whose components are looked up by registered name.
void setUpEngine(Engine& engine, const RemoteConfigSettings& remote, const std::string& storePage) {
    registerAllTypes(engine.types());
    addEngineSystems(engine);
    addKitSystems(engine, remote);
    GameSettings& settings = engine.addSystem(std::make_unique<GameSettings>());
    // An empty storePage leaves the default address in GameSettings untouched.
    if (!storePage.empty()) {
        settings.storePageUrl = storePage;
    }
    // The NPC kit's body parts count head shots into the level's shared count.
    engine.system<HeadshotRelay>()->setListener([] { ++GameManager::Headshots; });
}

}  // namespace salvo
