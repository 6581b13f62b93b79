#pragma once
// A gun's muzzle flash or fire effect: each time its object is switched on, its animation controller
// starts again from the state "0", so every shot shows the whole effect.

#include "engine/handle/Ref.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class Animator;

class GunFire : public Behaviour {
  public:
    static constexpr const char* FireState = "0";

    void awake() override;
    void onEnable() override;

    static void describe(TypeBuilder<GunFire>& /*type*/) {}

  private:
    Ref<Animator> anim_;
};

}  // namespace salvo
