/*
 * Looks a scene name up in the engine's build list and logs a failed lookup against the asking
 * object.
 */
#include "game/levelselect/SceneInBuild.h"

#include <fmt/format.h>

#include "engine/content/SceneManager.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"

namespace salvo {

// Failure is already logged here, so a caller only has to undo what it showed.
bool sceneInBuild(Behaviour& owner, std::string_view scene) {
    if (SceneManager::of(owner.engine()).buildList().indexOf(scene)) {
        return true;
    }
    owner.engine().log().error(fmt::format("{}: scene '{}' is not in the build list; staying on this panel",
                                           owner.gameObject().name(), scene));
    return false;
}

}  // namespace salvo
