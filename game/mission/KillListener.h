#pragma once
// Who counts the kills the wave spawner reports: the level controller, which shows the count and calls
// some of them out. Declared beside the spawner so that the mission pieces need nothing of the level; the
// spawner takes the first one on an active object, in creation order, when it starts.

namespace salvo {

class KillListener {
  public:
    virtual ~KillListener() = default;

    // One of the spawner's enemies died. The implementation keeps a throw of its own behind the call
    // boundary (Behaviour::callGuarded), so the spawner goes on with the wave.
    virtual void enemyKilled() = 0;
};

}  // namespace salvo
