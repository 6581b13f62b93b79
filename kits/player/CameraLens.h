#pragma once
// A camera's lens: its vertical field of view in degrees. The main camera and the weapon camera carry one;
// the weapons in hand ease it (the knife brings both back to its own), and a view that draws the scene
// reads it.

#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class CameraLens : public Behaviour {
  public:
    static constexpr const char* MainCameraTag = "MainCamera";

    float fieldOfView = 60.f;  // degrees, vertical

    static void describe(TypeBuilder<CameraLens>& type) {
        type.field("fieldOfView", &CameraLens::fieldOfView);
    }
};

}  // namespace salvo
