#pragma once
// An object that switches itself off a moment after it is switched on (a hint, a flash, a marker): each
// time it is enabled it deactivates its object DelaySeconds of scaled time later.

#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class AutoDeactivate : public Behaviour {
  public:
    static constexpr double DelaySeconds = 2.0;  // scaled

    void onEnable() override;
    void Deactivate();

    static void describe(TypeBuilder<AutoDeactivate>& type) {
        type.operation<&AutoDeactivate::Deactivate>("Deactivate");
    }
};

}  // namespace salvo
