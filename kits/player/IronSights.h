#pragma once
// The gun's place in the view: it slides the weapon object between the hip and the sights as the player
// aims, bobs it with the walk, lets it lag behind a turn (the side and raise offsets) and dips it on a
// landing (the jump amount, which the camera writes). It also holds the bob and roll amounts the camera
// applies to the first-person view. It sits on the player.

#include "engine/handle/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class CameraAnimation;
class MouseLook;
class PlayerHealth;

class IronSights : public Behaviour {
  public:
    Vector3 hipPosition{0.25f, -0.25f, 0.4f};  // weapon object's local position, from the hip
    Vector3 aimPosition{0.f, -0.15f, 0.3f};    // and in the sights
    float aimSpeed = 8.f;                      // of the slide between them, per second
    float sideAmount = 0.01f;                  // lag per degree of turn, metres
    float raiseAmount = 0.01f;
    float offsetReturnSpeed = 6.f;             // per second
    Vector3 camPosBobAmt{0.03f, 0.04f, 0.f};   // x sideways, y up, metres per unit of the bob
    Vector3 camAngleBobAmt{0.4f, 0.4f, 0.3f};  // degrees per unit of the bob, for x, y, z
    Vector3 gunBobAmt{0.01f, 0.015f, 0.f};     // the gun's own bob, metres
    float rollReturnSpeed = 4.f;
    float swimRollReturnSpeed = 2.f;
    float sprintStrafeRoll = 2.f;  // degrees per unit of sideways input, applied over time
    float walkStrafeRoll = 1.f;
    float lookRoll = 0.02f;
    float slowMoLookRoll = 0.01f;
    float swimLookRoll = 0.02f;
    ObjectRef weaponObject;  // moved
    ObjectRef lookPivot;     // carries the MouseLook and the CameraAnimation

    // State: the lag behind a turn (written to 0 by the camera in third person) and the landing dip.
    float sideOffset = 0.f;
    float raiseOffset = 0.f;
    float jumpAmt = 0.f;
    float zoomProgress = 0.f;  // 0 at the hip .. 1 in the sights

    void start() override;
    void update() override;

    static void describe(TypeBuilder<IronSights>& type);

  private:
    Ref<PlayerHealth> player_;
    Ref<MouseLook> look_;
    Ref<CameraAnimation> bob_;
};

}  // namespace salvo
