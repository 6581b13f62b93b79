#pragma once
// What follows the player's view (the game's camera controller) hears when the player is moved at once:
// it must jump there too instead of smoothing the way across. The kit declares it; the walker's teleport
// tells the first one in the scene.

#include "engine/math/Vector3.h"

namespace salvo {

class ViewFollower {
  public:
    virtual ~ViewFollower() = default;

    // The player's feet are now at `position`, moved there at once.
    virtual void playerTeleported(Vector3 position) = 0;
};

}  // namespace salvo
