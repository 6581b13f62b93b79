/*
 * Connects the kits to an engine in two separate ways. Components are registered by name, for
 * scenes to create as often as they like; systems are built here, one of each, and handed over to
 * the engine. Kit code then finds a system by its type, as BodyPartDamage does with HeadshotRelay.
 */
#include "kits/KitTypes.h"

#include <memory>

#include "engine/runtime/Engine.h"
#include "engine/scene/TypeBuilder.h"
#include "kits/fader/ScreenFader.h"
#include "kits/npc/BodyPartDamage.h"
#include "kits/npc/CharacterDamage.h"
#include "kits/npc/HeadshotRelay.h"
#include "kits/npc/MoveTrigger.h"
#include "kits/npc/NPCAttack.h"
#include "kits/npc/NPCRegistry.h"
#include "kits/npc/NPCSpawner.h"
#include "kits/npc/WaypointGroup.h"
#include "kits/player/AmmoDisplay.h"
#include "kits/player/CameraAnimation.h"
#include "kits/player/CameraLens.h"
#include "kits/player/FPSWalker.h"
#include "kits/player/GrenadeFuse.h"
#include "kits/player/GrenadeThrower.h"
#include "kits/player/GunSway.h"
#include "kits/player/IronSights.h"
#include "kits/player/MouseLook.h"
#include "kits/player/PlayerCharacter.h"
#include "kits/player/PlayerHealth.h"
#include "kits/player/PlayerInput.h"
#include "kits/player/RaycastFire.h"
#include "kits/player/WeaponBehaviour.h"
#include "kits/player/WeaponsManager.h"
#include "kits/player/WorldRecenter.h"
#include "kits/remote/RemoteConfig.h"
#include "kits/tacticalai/EnemyHealth.h"
#include "kits/tween/PathMovement.h"
#include "kits/tween/TweenAnimation.h"
#include "kits/tween/TweenRunner.h"

namespace salvo {

// The template argument picks the class and the string is what scene data says, so a component
// left out here cannot be named by a scene even though its class is built in.
void registerKitTypes(TypeRegistry& types) {
    types.add<TweenAnimation>("TweenAnimation");
    types.add<PathMovement>("PathMovement");
    types.add<PlayerHealth>("PlayerHealth");
    types.add<MouseLook>("MouseLook");
    types.add<PlayerInput>("PlayerInput");
    types.add<FPSWalker>("FPSWalker");
    types.add<WeaponBehaviour>("WeaponBehaviour");
    types.add<WeaponsManager>("WeaponsManager");
    types.add<RaycastFire>("RaycastFire");
    types.add<GrenadeThrower>("GrenadeThrower");
    types.add<GrenadeFuse>("GrenadeFuse");
    types.add<CameraLens>("CameraLens");
    types.add<AmmoDisplay>("AmmoDisplay");
    types.add<IronSights>("IronSights");
    types.add<CameraAnimation>("CameraAnimation");
    types.add<GunSway>("GunSway");
    types.add<PlayerCharacter>("PlayerCharacter");
    types.add<WorldRecenter>("WorldRecenter");
    // BodyPartDamage looks for a CharacterDamage on its own object or a parent and drops the hit
    // with an error line when there is none, so scenes with hit zones need both names.
    types.add<CharacterDamage>("CharacterDamage");
    types.add<BodyPartDamage>("BodyPartDamage");
    types.add<NPCRegistry>("NPCRegistry");
    types.add<WaypointGroup>("WaypointGroup");
    types.add<NPCAttack>("NPCAttack");
    types.add<NPCSpawner>("NPCSpawner");
    types.add<MoveTrigger>("MoveTrigger");
    types.add<EnemyHealth>("EnemyHealth");
}

void addKitSystems(Engine& engine, const RemoteConfigSettings& remote) {
    engine.addSystem(std::make_unique<RemoteConfig>(engine, remote));
    engine.addSystem(std::make_unique<TweenRunner>(engine));
    // No time mode is passed, so the fader takes its default, real seconds, and fades keep running
    // at time scale 0.
    engine.addSystem(std::make_unique<ScreenFader>(engine));
    // Needs no engine. Without it a head shot still plays its sound and effect, but BodyPartDamage
    // logs that nobody counts it.
    engine.addSystem(std::make_unique<HeadshotRelay>());
}

}  // namespace salvo
