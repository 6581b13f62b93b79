#pragma once
// The loading-screen scene transition: loads a scene in the background while the current one keeps
// running its loading panel, turns an optional spinner, and lets the new scene replace the current one as
// soon as it has loaded. The level controller, the main menu, level selection and gun selection each
// expose it as their routine operation "loadingcircles".

#include <string>

#include "engine/content/SceneManager.h"
#include "engine/handle/Ref.h"
#include "engine/routine/Routine.h"

namespace salvo {

class Behaviour;

// How far the spinner turns each frame, in degrees, whatever the frame's duration.
inline constexpr float SpinnerStepDegrees = 10.f;

// The routine, to be started on `owner` (which it outlives only until the new scene replaces the owner's).
// It waits frame by frame only, so it also advances at time scale 0. An empty `spinner` means the owner
// has none. The scene name is not checked: a name outside the build fails the load, and the current scene
// keeps running.
//
//     Routine loadingcircles(std::string scene) {
//         return loadingTransition(*this, std::move(scene), loadingcircle);
//     }
Routine loadingTransition(Behaviour& owner, std::string sceneName, ObjectRef spinner = {});

// One frame of the transition: false once the load is done (the routine ends); otherwise turns the
// spinner, if any, and gives permission to activate once the load holds at exactly 0.9.
bool advanceLoadingTransition(SceneLoad& load, const ObjectRef& spinner);

}  // namespace salvo
