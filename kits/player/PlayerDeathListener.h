#pragma once
// Where the player kit reports the player's death: to the level controller, which fails the level a
// moment later. The kit declares it and needs nothing of the game; a game behaviour implements it beside
// Behaviour. PlayerHealth reports to the first one on an active object, in creation order.

namespace salvo {

class PlayerDeathListener {
  public:
    virtual ~PlayerDeathListener() = default;

    // Once per death: the level is to fail `failDelay` seconds (scaled) later. The implementation keeps a
    // throw of its own behind the call boundary (Behaviour::callGuarded); the kit lets nothing through.
    virtual void playerDied(float failDelay) = 0;
};

}  // namespace salvo
