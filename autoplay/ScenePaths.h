#pragma once
// Finding an object the way the menu route names it: "Parent/Child" is an object named Child whose parent
// is named Parent (as many parents as written), a bare name any object of that name; the first in scene
// order, among active objects or, for the check when a scene loads, among all.

#include <string>
#include <string_view>

#include "engine/handle/Ref.h"

namespace salvo {

class World;

ObjectRef findByPath(const World& world, std::string_view path, bool includeInactive);

}  // namespace salvo

namespace salvo {

// The active object at that path (as World::find finds it) when it holds a button a person could press
// now: enabled and interactable, on an object shown on screen.
bool buttonShowing(const World& world, std::string_view path);
// The text shown by the active object at that path; empty when none is shown.
std::string textShown(const World& world, std::string_view path);

}  // namespace salvo
