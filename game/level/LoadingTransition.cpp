#include "game/level/LoadingTransition.h"

#include "engine/runtime/Engine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace salvo {

namespace {
// The background load holds at exactly this progress while activation is withheld.
constexpr float LoadedAndWaiting = 0.9f;
}  // namespace

bool advanceLoadingTransition(SceneLoad& load, const ObjectRef& spinner) {
    if (load.isDone()) {
        return false;
    }
    if (spinner) {
        // About the spinner's own backward axis: clockwise as seen by a camera looking along +Z.
        spinner->transform().rotate(Vector3{0.f, 0.f, -1.f}, SpinnerStepDegrees, Space::Self);
    }
    if (load.progress() == LoadedAndWaiting) {
        load.setAllowSceneActivation(true);
    }
    return true;
}

Routine loadingTransition(Behaviour& owner, std::string sceneName, ObjectRef spinner) {
    // The owner's routines die with it, so holding it by reference is safe for the routine's whole life.
    const SceneLoadHandle load = SceneManager::of(owner.engine()).loadSceneAsync(sceneName);
    load->setAllowSceneActivation(false);
    while (advanceLoadingTransition(*load, spinner)) {
        co_await NextFrame{};
    }
}

}  // namespace salvo
