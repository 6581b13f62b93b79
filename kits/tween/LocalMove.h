#pragma once
// The tween kit's local move: slides a scene object's local position to a target over a duration (a text
// sliding to a random nearby spot, a panel coming in), optionally snapping to whole units on every step.

#include <functional>

#include "engine/handle/Ref.h"
#include "engine/math/Vector3.h"
#include "kits/tween/Tween.h"

namespace salvo {

// A tween bound to the object (destroying the object stops it silently), with the kit's default ease.
// The start is the object's local position when the tween takes its first step, so a move started right
// after another one starts where that one left the object. With snapping every written position, the
// last one included, is rounded to whole numbers (a target of 2.6 ends on 3). Start it with
// TweenRunner::start; change ease, loops or callbacks on the returned value first if needed.
Tween localMove(const ObjectRef& object, Vector3 to, double duration, bool snapping = false,
                std::function<void()> onComplete = {});

}  // namespace salvo
