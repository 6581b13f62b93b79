#pragma once
// The player's controls as the rest of the kit and the camera read them: the touch input kit's sticks and
// buttons by the names of PlayerControls. It keeps no state of its own (every read goes to the controls of
// this frame), so the walker, the look, the weapons and the camera agree whatever order they run in.
// Disabled, it reads as nobody touching anything.

#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"
#include "kits/input/TouchInput.h"

namespace salvo {

class PlayerInput : public Behaviour {
  public:
    float moveX() const;  // -1 left .. 1 right
    float moveY() const;  // -1 back .. 1 forward
    float lookX() const;
    float lookY() const;
    float scrollWheel() const;
    bool fireHeld() const;
    bool firePressed() const;
    bool aimHeld() const;
    bool cameraTogglePressed() const;
    bool cameraToggleHeld() const;
    bool grenadeHeld() const;
    bool meleePressed() const;
    bool usePressed() const;
    bool jumpPressed() const;
    bool crouchPressed() const;
    bool pronePressed() const;
    bool sprintHeld() const;
    bool leanLeftHeld() const;
    bool leanRightHeld() const;
    bool reloadPressed() const;
    bool nextWeaponPressed() const;

    static void describe(TypeBuilder<PlayerInput>& /*type*/) {}

  private:
    TouchInput touch() const;
};

}  // namespace salvo
