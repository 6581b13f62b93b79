#pragma once
// The check a menu makes before it starts a scene behind its loading panel. The loading-screen transition
// does not check its scene: for a scene the build lacks, the load fails and the transition waits for ever,
// leaving the player on a loading panel that never goes. The menu asks first and, for such a scene, hides
// its loading panel again and stays where it is.

#include <string_view>

namespace salvo {

class Behaviour;

// Whether the build list has `scene`; otherwise false, with one error line naming the owner's object and
// the scene.
bool sceneInBuild(Behaviour& owner, std::string_view scene);

}  // namespace salvo
