#pragma once
// The player's look control settings: how fast dragging turns the view. It takes the stored look
// sensitivity when it starts; the settings sliders write both values while the game runs.

#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class MouseLook : public Behaviour {
  public:
    static constexpr const char* SensitivityKey = "Sensitivity";

    // Both are written (at start and by the settings slider) but read by nothing: this stand-in turns no
    // view. sensitivityAmount is what the look input would be scaled by, kept equal to the sensitivity.
    float sensitivity = 0.f;
    float sensitivityAmount = 0.f;

    void start() override;

    static void describe(TypeBuilder<MouseLook>& type) {
        type.field("sensitivity", &MouseLook::sensitivity)
            .field("sensitivityAmount", &MouseLook::sensitivityAmount);
    }
};

}  // namespace salvo
