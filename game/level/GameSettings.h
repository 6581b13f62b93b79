#pragma once
// The game's own settings that are not the level designer's: where the rating controls send the player.
// One per engine, added by the app with the values it was started with; behaviours read it there.

#include <string>
#include <string_view>

#include "engine/core/EngineSystem.h"

namespace salvo {

class GameSettings : public EngineSystem {
  public:
    static constexpr std::string_view DefaultStorePage =
        "https://play.google.com/store/apps/details?id=com.salvo.game";

    // The store page the rating controls open (http or https).
    std::string storePageUrl = std::string(DefaultStorePage);
};

}  // namespace salvo
