#pragma once
// The blasts of a running scene as the view shows them: each explosion (explosionForce) that appears is a
// fireball at its place, growing from a third of its radius across to its full radius and fading out over
// FireballSeconds of scene time, so that it runs slow in a slowed scene and stands still while the game is
// paused. The explosion's object itself lasts longer (it waits to be removed); only its first moments are
// shown.

#include <vector>

#include "engine/handle/Ids.h"
#include "engine/math/Vector3.h"
#include "window/SceneView.h"

namespace salvo {

class Engine;

class BlastWatch {
  public:
    static constexpr double FireballSeconds = 0.6;  // scaled seconds

    // After each step: notes the explosions that appeared in it.
    void update(Engine& engine);
    // The fireballs at scene time `now` (scaled seconds of the engine's clock).
    std::vector<BlastSprite> sprites(double now) const;

  private:
    struct Blast {
        ComponentId explosion;
        Vector3 position;
        float radius = 0.f;   // metres
        double bornAt = 0.0;  // scaled seconds
    };
    std::vector<Blast> blasts_;  // the explosions still in the scene, shown or not
};

}  // namespace salvo
