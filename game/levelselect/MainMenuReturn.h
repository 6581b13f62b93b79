#pragma once
// The main-menu panel of a menu scene that does not hold the main menu itself (the level-selection scene,
// which the main menu's play command loads): when level selection hands back to it, it shows its loading
// panel and takes the player to the scene "MainMenu" through the loading-screen transition.

#include <string>
#include <string_view>
#include <utility>

#include "engine/handle/Ref.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"
#include "game/level/LoadingTransition.h"

namespace salvo {

class MainMenuReturn : public Behaviour {
  public:
    static constexpr std::string_view MainMenuScene = "MainMenu";

    ObjectRef Loading;  // the loading panel shown while the menu scene loads

    void onEnable() override;

    Routine loadingcircles(std::string scene) { return loadingTransition(*this, std::move(scene), {}); }

    static void describe(TypeBuilder<MainMenuReturn>& type) {
        type.field("Loading", &MainMenuReturn::Loading)
            .operation<&MainMenuReturn::loadingcircles>("loadingcircles");
    }
};

}  // namespace salvo
