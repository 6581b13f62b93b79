/*
 * Binds each mission behaviour's class to the string that scene data names it by. The strings are
 * therefore part of the scene format: renaming a class is free, changing its string is not.
 */
#include "game/mission/MissionTypes.h"

#include "engine/scene/TypeBuilder.h"
#include "game/mission/ActiveSwitch.h"
#include "game/mission/AutoDeactivate.h"
#include "game/mission/CustomTrigger.h"
#include "game/mission/EventTrack.h"
#include "game/mission/HelicopterCutscene.h"
#include "game/mission/Hostage.h"
#include "game/mission/MissionTrigger.h"
#include "game/mission/Rotate.h"
#include "game/mission/Spawner.h"

namespace salvo {

// firstComponentOfType resolves names through the type registry too, and gives null for one not
// registered.
void registerMissionTypes(TypeRegistry& types) {
    types.add<MissionTrigger>("MissionTrigger");
    types.add<CustomTrigger>("CustomTrigger");
    types.add<HelicopterCutscene>("HelicopterCutscene");
    types.add<Hostage>("Hostage");
    types.add<AutoDeactivate>("AutoDeactivate");
    types.add<Rotate>("Rotate");
    types.add<Spawner>("Spawner");
    types.add<EventTrack>("EventTrack");
    types.add<ActiveSwitch>("ActiveSwitch");
}

}  // namespace salvo
