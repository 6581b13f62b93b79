#pragma once
// A rescued hostage that follows the player on the navigation mesh: it walks after the player while they
// are more than FollowDistance away and stands idle once near, for as long as it is active.

#include "engine/animation/Animator.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class Hostage : public Behaviour {
  public:
    static constexpr float FollowDistance = 4.f;  // metres; at exactly this distance it stands

    // Takes its own animator and agent, and the player to follow.
    void start() override;
    void update() override;

    static void describe(TypeBuilder<Hostage>&) {}

  private:
    Ref<Animator> anim;
    // The scene's player: the object of the player kit's player component (the first one in the scene).
    ObjectRef Player;
    [[maybe_unused]] bool follow = false;  // declared with the hostage's state; nothing sets or reads it yet
    Ref<NavMeshAgent> agent;
};

}  // namespace salvo
