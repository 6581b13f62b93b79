/*
 * Enabling the panel starts the loading transition, but only once the build-list check passes;
 * otherwise the loading panel is hidden again.
 */
#include "game/levelselect/MainMenuReturn.h"

#include "engine/scene/GameObject.h"
#include "game/levelselect/SceneInBuild.h"

namespace salvo {

void MainMenuReturn::onEnable() {
    Loading->setActive(true);
    if (!sceneInBuild(*this, MainMenuScene)) {
        Loading->setActive(false);
        return;
    }
    startRoutine<&MainMenuReturn::loadingcircles>(std::string(MainMenuScene));
}

}  // namespace salvo
