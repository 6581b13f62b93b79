#pragma once
// The mission-scripting behaviours the scenes may name: "MissionTrigger", "CustomTrigger",
// "HelicopterCutscene", "Hostage", "AutoDeactivate", "Rotate".

namespace salvo {

class TypeRegistry;

void registerMissionTypes(TypeRegistry& types);

}  // namespace salvo
