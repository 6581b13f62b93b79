#pragma once
// Where the tactical AI kit reports an enemy's death: to the level's wave spawner, which counts the kill.
// The kit declares it and needs nothing of the game; a game behaviour implements it beside Behaviour.
// EnemyHealth reports to the first enabled one on an active object, in creation order.

#include "engine/handle/Ref.h"

namespace salvo {

class EnemyDeathListener {
  public:
    virtual ~EnemyDeathListener() = default;

    // Once per enemy, with the dead enemy's object. The implementation keeps a throw of its own behind the
    // call boundary (Behaviour::callGuarded); the kit lets nothing through.
    virtual void enemyDied(ObjectRef enemy) = 0;
};

}  // namespace salvo
