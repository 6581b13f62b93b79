/*
 * Shows the loading panel, then starts a routine that simply hands back the one made by
 * loadingTransition, with this object as its owner.
 */
#include "game/demo/DemoLoader.h"

#include <utility>

#include "engine/scene/GameObject.h"
#include "game/level/LoadingTransition.h"

namespace salvo {

void DemoLoader::ChangeScene(std::string sceneName) {
    Loading->setActive(true);
    startRoutine<&DemoLoader::loadingcircles>(std::move(sceneName));
}

Routine DemoLoader::loadingcircles(std::string sceneName) {
    return loadingTransition(*this, std::move(sceneName), loadingcircle);
}

}  // namespace salvo
