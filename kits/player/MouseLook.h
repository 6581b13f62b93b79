#pragma once
// The player's look control: dragging the look stick turns the player's body left and right (yaw, on the
// object named `body`) and this object, the look pivot, up and down (pitch, within minimumY .. maximumY),
// at the stored look sensitivity. Weapons kick the view up and sideways through the recoil, which the look
// takes back over time. In third person the camera takes over: it reads the rotations and recoil and
// writes them back, sets `thirdPerson` and `idleOrbit`, and disables the look while it hands the view
// back; the look then turns only the body, and not while the camera orbits an idle player.
//
// It takes the stored look sensitivity when it starts; the settings sliders write both values while the
// game runs.

#include "engine/handle/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class PlayerInput;

class MouseLook : public Behaviour {
  public:
    static constexpr const char* SensitivityKey = "Sensitivity";

    float sensitivity = 0.f;        // degrees of turn per unit of the look axes per frame
    float sensitivityAmount = 0.f;  // what the look input is scaled by now, kept equal to the sensitivity
    float minimumY = -80.f;         // pitch limits, degrees, + up
    float maximumY = 80.f;
    float recoilReturnSpeed = 8.f;  // fraction of the recoil taken back per second
    ObjectRef body;                 // turned by the yaw; the player
    ObjectRef inputObject;          // carries the PlayerInput; the player

    // Written by the camera and by the weapons.
    float rotationX = 0.f;        // yaw, degrees
    float rotationY = 0.f;        // pitch, degrees, + up
    float horizontalDelta = 0.f;  // yaw turned this frame, degrees
    float recoilX = 0.f;          // sideways kick, degrees
    float recoilY = 0.f;          // upward kick, degrees
    double movedTime = 0.0;       // scaled time the camera last moved the view at once
    bool thirdPerson = false;
    bool idleOrbit = false;
    Quaternion xQuaternion = Quaternion::identity();  // the yaw and pitch turns last applied
    Quaternion yQuaternion = Quaternion::identity();
    Quaternion originalRotation = Quaternion::identity();  // the pivot's rotation the pitch applies to

    // A weapon's kick, degrees.
    void kick(float up, float sideways);

    void start() override;
    void update() override;

    static void describe(TypeBuilder<MouseLook>& type) {
        type.field("sensitivity", &MouseLook::sensitivity)
            .field("sensitivityAmount", &MouseLook::sensitivityAmount)
            .field("minimumY", &MouseLook::minimumY)
            .field("maximumY", &MouseLook::maximumY)
            .field("recoilReturnSpeed", &MouseLook::recoilReturnSpeed)
            .field("body", &MouseLook::body)
            .field("inputObject", &MouseLook::inputObject)
            .field("rotationX", &MouseLook::rotationX)
            .field("rotationY", &MouseLook::rotationY)
            .field("horizontalDelta", &MouseLook::horizontalDelta)
            .field("recoilX", &MouseLook::recoilX)
            .field("recoilY", &MouseLook::recoilY)
            .field("thirdPerson", &MouseLook::thirdPerson)
            .field("idleOrbit", &MouseLook::idleOrbit);
    }

  private:
    Ref<PlayerInput> input_;
};

}  // namespace salvo
