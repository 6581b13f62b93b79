#pragma once
// The walk's rhythm for the camera and the gun: while the walker moves on the ground a bob phase runs with
// the distance walked, and the camera position (x sideways, y up) and angle (x, y, z) animations swing
// with it, from -1 to 1; standing still they settle back to 0. The camera and the iron sights scale them
// by their bob amounts. It sits on the look pivot.

#include "engine/handle/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class FPSWalker;

class CameraAnimation : public Behaviour {
  public:
    float bobPerMetre = 2.4f;  // radians of the bob phase per metre walked
    float settleSpeed = 6.f;   // per second, of the swing growing and fading
    ObjectRef walkerObject;    // the player

    Vector3 camPosAnim;    // x, y used
    Vector3 camAngleAnim;  // x, y, z
    float phase = 0.f;
    float weight = 0.f;  // 0 still .. 1 walking

    void start() override;
    void update() override;

    static void describe(TypeBuilder<CameraAnimation>& type) {
        type.field("bobPerMetre", &CameraAnimation::bobPerMetre)
            .field("settleSpeed", &CameraAnimation::settleSpeed)
            .field("walkerObject", &CameraAnimation::walkerObject)
            .field("camPosAnim", &CameraAnimation::camPosAnim)
            .field("camAngleAnim", &CameraAnimation::camAngleAnim)
            .field("phase", &CameraAnimation::phase)
            .field("weight", &CameraAnimation::weight);
    }

  private:
    Ref<FPSWalker> walker_;
};

}  // namespace salvo
